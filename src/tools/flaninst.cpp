#include "tools/flaninst.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>

#include "door/base/door_error.h"
#include "door/base/error_texts.h"
#include "door/setup/settings_file.h"
#include "gamefiles/colour_scheme.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/history.h"
#include "gamefiles/passwords.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/roster_lock.h"
#include "gamefiles/vouchers.h"
#include "gamefiles/standing.h"
#include "gamefiles/steps.h"
#include "gamefiles/sysop_changes.h"
#include "env/env.h"
#include "env/file_view.h"
#include "env/paths.h"
#include "tools/boards_admin.h"
#include "tools/check.h"
#include "tools/default_files.h"
#include "tools/flaninst_options.h"
#include "tools/game.h"
#include "tools/port_names.h"
#include "tools/remove_player.h"
#include "tools/standings_tool.h"

namespace flan::tools {

namespace {

// Standard input ended before the sysop answered.
struct NoAnswer {};

// The end of input throws instead of returning an empty line, because an empty line means "keep
// it" or "no" to the callers, and their loops would otherwise never end. A last line without a
// newline still counts as an answer.
std::string ReadAnswer(ToolStreams io) {
  std::string line;
  if (!std::getline(io.in, line)) throw NoAnswer{};
  // Input with DOS line ends leaves a carriage return here, which would make "Y\r" no answer at
  // all.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Y or N; an empty answer is N.
bool Confirm(ToolStreams io, const std::string& question, bool yes) {
  // With --yes the question is not even printed, so it also works without any input.
  if (yes) return true;
  for (;;) {
    io.out << question << " (Y/N) [N]: " << std::flush;
    std::string answer = ReadAnswer(io);
    if (answer.empty() || answer == "n" || answer == "N") return false;
    if (answer == "y" || answer == "Y") return true;
    io.out << "Answer Y or N.\n";
  }
}

// One question per setting, the current value in brackets; Enter keeps it.
void AskSettings(ToolStreams io, ConfigValues& values, const DirectoryCheck& is_directory) {
  io.out << "Press Enter to keep the value in brackets.\n";
  for (const SettingInfo& s : kSettings) {
    for (;;) {
      io.out << s.question << " [" << values.value[s.id] << "]: " << std::flush;
      std::string answer = ReadAnswer(io);
      // Enter does not skip the check: a kept value that is no longer good is refused, and the
      // question comes back until the answer passes.
      if (answer.empty()) answer = values.value[s.id];
      std::optional<std::string> problem = CheckValue(s.id, answer, values.value[kBulletin], is_directory);
      if (!problem) {
        values.value[s.id] = answer;
        break;
      }
      io.out << *problem << "\n";
    }
  }
}

// Applies the options' values; every value that ends up in the file is
// checked, so a kept value that is no longer good is refused too.
std::optional<std::string> ApplySettings(const Options& o, ConfigValues& values, const DirectoryCheck& is_directory) {
  // All options are stored before any is checked, because CheckValue also looks at the bulletin
  // setting, which may itself have come from an option. On a problem `values` stays changed, so
  // the caller must not write it.
  for (const SettingInfo& s : kSettings)
    if (o.set[s.id]) values.value[s.id] = *o.set[s.id];
  for (const SettingInfo& s : kSettings) {
    std::optional<std::string> problem = CheckValue(s.id, values.value[s.id], values.value[kBulletin], is_directory);
    if (problem) {
      std::string given = o.set[s.id] ? " " + *o.set[s.id] : " (kept from the file)";
      return std::string(s.option) + given + ": " + *problem;
    }
  }
  return std::nullopt;
}

// Writes `name` in the game directory unless the door finds it there.
void WriteWhenMissing(ToolStreams io, Files& files, RosterLock& lock, const std::string& name, std::string_view text,
                      const char* what) {
  if (files.Read(SysopFilePath(files, name))) return;
  lock.ReplaceSysopFile(name, text);
  io.out << "Wrote " << name << " (" << what << ").\n";
}

// Sets `key` to `value` in the settings file beside the configuration file
// at `config_path`, keeping its other lines; under the roster lock, as
// flan.cfg is written. Only its owner may change it, as only the sysop
// changes flan.cfg: the doors of every node just read it.
void WriteMoreSetting(ToolStreams io, Files& files, const std::string& config_path, const char* key,
                      const std::string& value) {
  const std::string path = files.Resolve(SettingsFilePath(config_path));
  const std::optional<std::string> old = ReadSettingsText(files, path);
  const std::string text =
      WithSetting(old.value_or("# Flanbash's settings beyond flan.cfg, one \"key = value\" a line (flaninst(6)).\n"),
                  key, value);
  if (old && *old == text) {
    io.out << path << " is unchanged.\n";
    return;
  }
  files.RemoveTemporaries(path);
  files.ReplaceSettings(path, text);
  io.out << "Wrote " << path << " (" << key << " = " << value << ").\n";
}

// The standings directory to write into flanbash.conf: --standings-dir's
// value, or the answer to its question when flan.cfg's were asked and it
// differs from the file's; nullopt for none (a bad option value is told).
std::optional<std::string> StandingsAnswer(const Options& o, ToolStreams io, Files& files, const std::string& config,
                                           const DirectoryCheck& is_directory) {
  if (o.standings_dir) {
    std::string value = *o.standings_dir;
    if (std::optional<std::string> problem = CheckStandingsDir(value, is_directory)) {
      io.err << "flaninst: --standings-dir " << *o.standings_dir << ": " << *problem << "\nNothing was written.\n";
      return std::nullopt;
    }
    return value;
  }
  if (o.AnySetting() || o.yes) return std::nullopt;
  const std::string current = StandingsDirSetting(files, config);
  for (;;) {
    io.out << "Score bulletins' directory (off = none) [" << current << "]: " << std::flush;
    std::string answer = ReadAnswer(io);
    if (answer.empty()) answer = current;
    std::optional<std::string> problem = CheckStandingsDir(answer, is_directory);
    if (!problem) return answer == current ? std::nullopt : std::optional<std::string>(answer);
    io.out << *problem << "\n";
  }
}

// The first link on the way from `path` to the file it names that belongs
// to neither this user nor root: another user could point it anywhere,
// at a file of this user's or root's. nullopt when there is none.
std::optional<std::pair<std::string, unsigned>> ForeignLink(FileView& view, std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    const FileFacts facts = view.Look(path);
    if (facts.kind != FileKind::kLink) return std::nullopt;
    if (facts.owner != view.UserId() && facts.owner != 0) return std::pair(path, facts.owner);
    std::optional<std::string> held = view.ReadLink(path);
    if (!held) return std::nullopt;
    path = held->starts_with("/") || DirectoryOf(path) == "." ? *held : DirectoryOf(path) + "/" + *held;
  }
  return std::nullopt;
}

// The file a write of the configuration at `path` goes to: the file itself,
// or the one a symbolic link names (the door reads that one; the link,
// shared by several nodes perhaps, stays). nullopt, with the reason told,
// when the link names nothing or another user's link is on the way.
std::optional<std::string> ConfigTarget(ToolStreams io, FileView& view, const std::string& path) {
  if (view.Look(path).kind != FileKind::kLink) return path;
  if (std::optional<std::pair<std::string, unsigned>> foreign = ForeignLink(view, path)) {
    io.err << "flaninst: " << path << " is a symbolic link";
    if (foreign->first != path) io.err << " by way of " << foreign->first;
    io.err << ", which belongs to user " << foreign->second;
    if (std::optional<std::string> name = view.UserName(foreign->second)) io.err << " (" << *name << ")";
    io.err << ": another user may point it at any file, so flaninst writes nothing through it. Remove it and run"
           << " flaninst again (or make the link yourself).\nNothing was written.\n";
    return std::nullopt;
  }
  std::optional<std::string> target = view.LinkTarget(path);
  if (!target)
    io.err << "flaninst: " << path << " is a symbolic link to a file that is not there; create that file"
           << " or remove the link.\nNothing was written.\n";
  return target;
}

// What of the old flan.cfg the door cannot read, and what takes its place.
std::string GapsText(const std::string& path, const KeptValues& kept) {
  const DoorError& first = kept.gaps.front().error;
  std::string text = path + " cannot be read whole by the door (calls end with error " +
                     std::to_string(first.number) + " at step " + std::to_string(first.step) + "): ";
  for (size_t i = 0; i < kept.gaps.size(); ++i) {
    const ConfigGap& gap = kept.gaps[i];
    const std::string& usual = ValueOfPart(kept.values, gap.part);
    text += (i == 0 ? "" : ", ") + std::string(gap.part <= 9 ? "line " : "item ") + std::to_string(gap.part) +
            (gap.written.empty() ? " (missing)" : " (\"" + gap.written + "\")") + " becomes " +
            (usual.empty() ? "empty" : usual);
  }
  return text + "; every other setting is kept from the file.\n";
}

// Said of a configuration file written where there was none: the sysop
// sees where it goes, should this be the wrong directory.
std::string NewFileWords(FileView& view) { return " (a new file in " + view.CurrentDirectory() + ")"; }

int Install(const Options& o, ToolStreams io, Files& files, FileView& view, const DirectoryCheck& is_directory) {
  const std::string path = files.Resolve(o.config);
  const std::optional<std::string> target = ConfigTarget(io, view, path);
  if (!target) return kNotDone;
  std::optional<std::string> old_text = files.Read(path, Links::kFollow);
  ConfigValues values = DefaultValues();
  if (old_text) {
    const KeptValues kept = ValuesKeptFromConfig(*old_text);
    values = kept.values;
    if (!kept.gaps.empty()) io.out << GapsText(path, kept);
  }
  if (o.AnySetting() || o.yes) {
    if (std::optional<std::string> problem = ApplySettings(o, values, is_directory)) {
      io.err << "flaninst: " << *problem << "\nNothing was written.\n";
      return kBadUsage;
    }
  } else {
    io.out << "Flanbash settings for " << path << (old_text ? "" : NewFileWords(view)) << ".\n";
    AskSettings(io, values, is_directory);
  }
  const std::optional<std::string> standings = StandingsAnswer(o, io, files, path, is_directory);
  if (o.standings_dir && !standings) return kBadUsage;

  const std::string text = ConfigText(values);
  const bool unchanged = old_text && *old_text == text;
  // A link is named with the file its write goes to.
  const std::string named = *target == path ? path : path + " (the file its link names, " + *target + ")";
  if (unchanged) {
    io.out << path << " is unchanged.\n";
  } else if (old_text) {
    io.out << named << " exists and would be replaced.\n";
    if (!Confirm(io, "Replace " + named + "?", o.yes)) {
      io.out << "Nothing was written.\n";
      return kNotDone;
    }
  }
  // Taken only once the answers are in: calls' saves wait for it.
  RosterLock lock(files);
  if (!unchanged) {
    // The settings say where every node's call writes: only their owner
    // may change them, whatever the game directory's group may write.
    files.RemoveTemporaries(*target);
    files.ReplaceSettings(*target, text);
    io.out << "Wrote " << named << (old_text ? "" : NewFileWords(view)) << ".\n";
  }
  if (o.doorsys_handle) WriteMoreSetting(io, files, path, kDoorSysHandleKey, *o.doorsys_handle);
  if (standings) WriteMoreSetting(io, files, path, kStandingsDirKey, *standings);
  WriteWhenMissing(io, files, lock, kColourFile, DefaultColourScheme(), "the usual colour scheme");
  WriteWhenMissing(io, files, lock, kHallOfFameFile, EmptyHallOfFame(), "an empty hall of fame");
  return kDone;
}

// A directory holds no game when none of the files a set-up game directory
// has is there: a cron line with the wrong cd, or a sysop in the wrong
// directory, is told so, not "no game yet" or "not won".
bool HoldsNoGame(const Options& o, Files& files, FileView& view) {
  std::vector<std::string> where = {files.Resolve(ConfigPathForTail(o.config)), kRosterFile, kRosterIdentityFile,
                                    kPasswordFile, kVoucherFile, SysopFilePath(files, kColourFile),
                                    SysopFilePath(files, kHallOfFameFile)};
  for (int slot = 1; slot <= kRosterSlots; ++slot) where.push_back(HistoryFileName(slot));
  for (const std::string& path : where)
    if (view.Look(path).kind != FileKind::kMissing) return false;
  return true;
}

int Show(ToolStreams io, Files& files) {
  std::optional<RosterRows> rows = ReadRosterRows(files);
  if (!rows) {
    io.out << "No game yet: there is no " << kRosterFile << "; the next call starts one.\n";
    return kDone;
  }
  io.out << RosterReport(*rows, FindCallsOnNow(files), [&](const std::string& name) { return BoardOfPlayer(files, name); })
         << PortReport(files) << BoardReport(files);
  return kDone;
}

// Month, day and year, each cut to two digits, so the text is eight characters long and fits the
// buffer.
std::string DateToday(Clock& clock) {
  LocalTime t = clock.Now();
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", t.month % 100, t.day % 100, t.year % 100);
  return date;
}

std::string MasterText(const GameMaster& m) {
  return m.name + " (" + std::to_string(static_cast<long long>(m.points)) + " points, " +
         (m.won ? "the winner" : "the leader; nobody reached 500") + ")";
}

int NewGame(const Options& o, ToolStreams io, Files& files, Clock& clock) {
  NewGameRequest request{DateToday(clock), o.clear_history, o.if_won};
  auto waiting = [&] {
    io.out << "Waiting for calls that are saving the roster (" << kRosterLockFile << ")...\n" << std::flush;
  };
  auto not_won = [&] {
    io.out << "The game is not won: nothing was done (--if-won).\n";
    return kNotWon;
  };
  std::optional<RosterRows> rows = ReadRosterRows(files);
  // A cron job's question: a game only ends once someone has won it.
  if (o.if_won && (!rows || WinnerSlot(*rows) == 0)) return not_won();
  if (!rows) {
    io.out << "There is no " << kRosterFile << ": the next call starts a new game anyway.\n";
    if (o.clear_history && Confirm(io, "Remove the history files?", o.yes)) {
      ClearHistories(files, waiting);
      io.out << "Removed the history files FLAN1.HST to FLAN20.HST.\n";
    }
    return kDone;
  }
  std::optional<GameMaster> master = MasterOf(*rows);
  std::string question = master ? "Record " + MasterText(*master) + " in " + kHallOfFameFile +
                                      ", remove " + kRosterFile + " and start a new game?"
                                : std::string("Nobody has points; remove ") + kRosterFile + " and start a new game?";
  if (o.clear_history) question += " The history files go too.";
  if (!Confirm(io, question, o.yes)) {
    io.out << "Nothing was changed.\n";
    return kNotDone;
  }

  const NewGameDone done = StartNewGame(files, request, waiting);
  // Under the lock the roster may have gone meanwhile (another new game).
  if (o.if_won && !done.started) return not_won();
  if (!done.had_roster) io.out << kRosterFile << " was removed meanwhile: nothing to record.\n";
  if (done.recorded)
    io.out << "Recorded " << MasterText(*done.recorded) << " on " << request.date << " at the top of "
           << kHallOfFameFile << ".\n";
  if (done.started) io.out << "Removed " << kRosterFile << ": the next call starts a new game.\n";
  if (done.histories_cleared) io.out << "Removed the history files FLAN1.HST to FLAN20.HST.\n";
  return kDone;
}

}  // namespace

int RunFlaninst(const std::vector<std::string>& args, ToolStreams io, Files& files, FileView& view, Clock& clock,
                const DirectoryCheck& is_directory) {
  Options o;
  try {
    o = ParseOptions(args);
  } catch (const UsageError& e) {
    io.err << "flaninst: " << e.message << " (flaninst --help lists the options)\nNothing was written.\n";
    return kBadUsage;
  }
  if (o.help) {
    io.out << UsageText();
    return kDone;
  }
  try {
    if (o.check) return CheckNode(o.config, io, files, view, is_directory);
    if (o.write_standings) return WriteStandingsNow(*o.write_standings, o.config, io, files, clock);
    if ((o.show || o.remove || o.forget || o.unport || o.new_game || o.board.verb != BoardOptions::Verb::kNone) &&
        HoldsNoGame(o, files, view)) {
      io.err << "flaninst: " << view.CurrentDirectory() << " holds no game: there is no "
             << ConfigPathForTail(o.config) << " in it, nor any other file of a game (" << kRosterFile << ", "
             << kColourFile << ", " << kHallOfFameFile << "...). Run flaninst in the game directory (cd there first)."
             << "\nNothing was changed.\n";
      return kNotDone;
    }
    if (o.show) return Show(io, files);
    const Confirmation confirm = [&](const std::string& question) { return Confirm(io, question, o.yes); };
    if (o.remove) return RemovePlayers(*o.remove, io, files, confirm);
    if (o.forget) return ForgetPortPassword(*o.forget, io, files, view, confirm);
    if (o.unport) return RemovePortName(*o.unport, io, files, view, confirm);
    if (o.board.verb != BoardOptions::Verb::kNone) return RunBoardVerb(o.board, io, files, view, confirm);
    if (o.new_game) return NewGame(o, io, files, clock);
    return Install(o, io, files, view, is_directory);
  } catch (const NoAnswer&) {
    io.out << "\n";
    io.err << "flaninst: no answer (end of input); nothing more was written.\n";
  } catch (const FileError& e) {
    if (e.errno_value == ETIMEDOUT)
      io.err << "flaninst: " << e.path << " stayed locked for " << kLockWaitSeconds
             << " seconds (a call is saving, or a stopped one holds it); nothing more was changed.\n";
    else
      io.err << "flaninst: " << e.path << ": " << std::strerror(e.errno_value) << "\n";
  } catch (const DoorError& e) {
    // A game file the door would fail on too, with the door's words for it.
    io.err << "flaninst: " << FailureWords(e);
    if (e.number == kFileAlreadyOpen) io.err << "; a call is saving, or a stopped one holds the lock";
    io.err << ". Nothing more was changed; look at it (flaninst --check) and run this again.\n";
  }
  return kNotDone;
}

}  // namespace flan::tools
