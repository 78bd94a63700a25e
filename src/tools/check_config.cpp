/*
 * Checks the configuration a call starts from and reports each finding as it goes.
 * ConfigCheck::Run reads flan.cfg, then the settings file beside it, then tests the settings one
 * by one, and looks at the drop file once the drop directory's own setting has passed. What was
 * read comes back as a ConfigRead, whose empty optionals tell how far the reading got.
 * CheckSettingsFile and CheckTrust report from that record, without opening the files again, and
 * do nothing when its config is empty.
 */
#include "tools/check_config.h"

#include <algorithm>
#include <vector>

#include "door/base/error_texts.h"
#include "door/base/items.h"
#include "door/setup/drop_file.h"
#include "env/env.h"
#include "env/file_view.h"
#include "env/paths.h"
#include "tools/trust_check.h"

namespace flan::tools {

namespace {

// Holds references to what CheckConfiguration was given, so it must not outlive that call, which
// makes it for a single Run. Each step fills read_ further, and an early return leaves the later
// members at their defaults.
class ConfigCheck {
 public:
  ConfigCheck(NodeReport& report, Files& files, FileView& view, const DirectoryCheck& is_directory)
      : report_(report), files_(files), view_(view), is_directory_(is_directory) {}

  ConfigRead Run(const std::string& config_name) {
    ReadConfiguration(config_name);
    return read_;
  }

 private:
  // Three early returns leave read_.config empty: a file the door refuses, a missing one, and one
  // whose first gap lies in parts up to 9. The fault is reported here at once, so the functions
  // that get the record can stay silent.
  void ReadConfiguration(const std::string& config_name) {
    const std::string path = ConfigPathForTail(config_name);
    read_.config_path = files_.Resolve(path);
    std::optional<std::string> text;
    try {
      text = ReadConfigText(files_, path);
    } catch (const DoorError& e) {
      report_.Fix(report_.Full(read_.config_path), "the door refuses it: " + FailureWords(e),
                  "put a plain file there (run flaninst)");
      return;
    }
    if (!text) {
      // Nothing was opened, so the report names the file as the command tail gave it.
      read_.config_path = config_name;
      report_.Fix(report_.Full(read_.config_path),
                  std::string("the door cannot open it and says \"") + kMissingConfigText + "\"",
                  "run flaninst in the game directory " + report_.Full(".") +
                      std::string(config_name == "flan.cfg" ? "" : " with --config " + config_name));
      return;
    }
    // An item the door cannot read is named with its text, and the lines
    // and items that read are still checked, as is the rest of the node.
    DoorConfig config;
    const std::vector<ConfigGap> gaps = ReadDoorConfig(*text, config);
    // A first gap at part 3 ends the check here; a first gap at part 11 lets it go on, and
    // CheckSettings reports that gap beside the setting it belongs to.
    if (!gaps.empty() && gaps.front().part <= 9) {
      report_.Fix(report_.Full(read_.config_path), "calls end with " + FailureWords(gaps.front().error),
                  "run flaninst, which asks for every setting and writes the file whole");
      return;
    }
    read_.config = config;
    // Left empty when the bulletin is switched off, which makes the checks of its directory and
    // its place drop out.
    if (!BulletinSwitchedOff(config))
      read_.bulletin_path = ConfiguredPath(files_, config.BulletinDir, config.BulletinFile);
    const ConfigValues values = ValuesKeptFromConfig(*text).values;
    if (gaps.empty()) report_.Ok(report_.Full(read_.config_path), "read as the door reads it");
    ReadMoreSettings();
    CheckSettings(values, gaps);
  }

  // The settings file beside flan.cfg, read before the drop file is, which
  // it may tell how to read.
  void ReadMoreSettings() {
    read_.settings_path = files_.Resolve(SettingsFilePath(read_.config_path));
    try {
      read_.settings_text = ReadSettingsText(files_, read_.settings_path);
      if (read_.settings_text) read_.more = ParseSettingsFile(*read_.settings_text).settings;
    } catch (const DoorError& e) {
      // Kept and not reported, so that CheckSettingsFile can print it in its turn. read_.more then
      // stays at its defaults, and the drop file is read with those.
      read_.settings_failure = e;
    }
  }

  // Reports the settings in the order of kSettings. kWhere is indexed by the setting's id, not by
  // the loop's position, so its texts must keep the order of the ids, and a new id needs a text
  // here too: a slot left out would be a null pointer given to std::string.
  void CheckSettings(const ConfigValues& values, const std::vector<ConfigGap>& gaps) {
    static constexpr const char* kWhere[kSettingCount] = {"line 1", "line 2",  "line 3",  "line 4", "line 5",
                                                          "line 8", "item 10", "item 11", "item 12"};
    for (const SettingInfo& s : kSettings) {
      std::string value = values.value[s.id];
      const std::string subject = std::string(kWhere[s.id]) + ", " + s.question;
      // An item the door cannot read: its text as written, and the failure.
      const int part = s.id == kRange ? 10 : s.id == kMinPlayers ? 11 : s.id == kRate ? 12 : 0;
      // part is 0 for the settings that stand on lines, whose gaps ReadConfiguration has dealt
      // with. For kMinPlayers it is 11: a gap of part 11 is shown with its text as written, and
      // CheckValue is passed over, since the door got no value to judge.
      const auto gap = std::find_if(gaps.begin(), gaps.end(), [&](const ConfigGap& g) { return g.part == part; });
      if (part != 0 && gap != gaps.end()) {
        report_.Fix(subject, "\"" + gap->written + "\": calls end with " + FailureWords(gap->error),
                    std::string("flaninst ") + s.option + " VALUE");
        continue;
      }
      std::optional<std::string> problem = CheckValue(s.id, value, values.value[kBulletin], is_directory_);
      if (problem) {
        std::string said = *problem;
        // The text goes on inside the report's own line, so its full stop is cut. The test for an
        // empty text comes first, because back() on an empty string is undefined.
        if (!said.empty() && said.back() == '.') said.pop_back();
        report_.Fix(
            subject, "\"" + values.value[s.id] + "\": " + said,
            std::string("flaninst ") + s.option + " VALUE" + (s.id == kDropDir ? ", or create the directory" : ""));
        continue;
      }
      report_.Ok(subject, "\"" + values.value[s.id] + "\"");
      // Reached only when CheckValue accepted the drop directory, so the drop file is not looked
      // for in a place already reported.
      if (s.id == kDropDir) CheckDropFile();
    }
  }

  // Goes through a call's start in order: may the directory be read, which file is there, does it
  // parse, is there time left. The first step that fails ends it; finding no file ends it too, but
  // as an Ok. read_.config is filled by now, for ReadConfiguration sets it before it calls
  // CheckSettings.
  void CheckDropFile() {
    // The setting may name a directory or a drop file itself. To a directory a file name is added,
    // so that DirectoryOf cuts off that name and not the last directory: /bbs/node1 becomes
    // /bbs/node1/dorinfo1.def and gives /bbs/node1 back.
    const std::string& where = read_.config->DropFileDir;
    // The directory the door looks in, found as the door finds it.
    const std::string dir =
        DirectoryOf(ConfiguredPath(files_, where, DropFileKindOf(where) == DropFileKind::kNone ? "dorinfo1.def" : ""));
    // Asked before the search, so that a directory closed to this user gets a mend of its own.
    if (!view_.MayUse(dir, false)) {
      report_.Fix("drop file",
                  "this user cannot read the directory " + report_.Full(dir) + ", where the door looks for it",
                  "give the door's user read access to it (the BBS's drop-file settings, or " +
                      report_.ByOwner(dir, "chmod a+rx " + report_.Full(dir)) + ")");
      return;
    }
    DropFileFound found;
    try {
      found = FindDropFile(files_, where);
    } catch (const DoorError& e) {
      report_.Fix("drop file", "calls end with " + FailureWords(e),
                  "let the BBS write a plain file this user can read");
      return;
    }
    if (!found.lines) {
      report_.Ok("drop file", "none in " + report_.Full(dir) + " now (the BBS writes one for each call)");
      return;
    }
    // Only a setting that names a directory leaves the door a choice between kinds; one that names
    // a file leaves nothing to compare.
    if (DropFileKindOf(where) == DropFileKind::kNone) CheckSeveralDropFiles(dir, found.path);
    DropFileFacts facts;
    try {
      facts = ReadDropFile(found.kind, *found.lines, read_.more);
    } catch (const DoorError& e) {
      report_.Fix("drop file " + report_.Full(found.path), "calls end with " + FailureWords(e),
                  "set the BBS to write this drop file for native doors (docs/sysop-setup.md)");
      return;
    }
    // The order decides: a local session wins over any handle, and a handle over the port's name.
    // The name counts as a device only when it begins with a slash, so "/dev/ttyS0" is told as a
    // serial device and "COM1" as the standard streams, with the name in brackets.
    std::string line;
    if (facts.LocalSession) {
      line = "a local session";
    } else if (facts.Kind == Handover::kSocketHandle) {
      line = "the caller's telnet socket, descriptor " + std::to_string(facts.Handle);
    } else if (facts.Kind == Handover::kSerialHandle) {
      line = "the serial device on descriptor " + std::to_string(facts.Handle);
    } else if (!facts.PortName.empty() && facts.PortName[0] == '/') {
      line = "the serial device " + facts.PortName;
    } else {
      line = facts.PortName.empty() ? "the standard streams" : "the standard streams (" + facts.PortName + ")";
    }
    const std::string graphics = facts.GraphicsMode == "COLOR"  ? "colour"
                                 : facts.GraphicsMode == "MONO" ? "mono"
                                                                : "graphics not told";
    // With a minute or less (or no number at all) the first line ends the
    // call.
    if (SecondsAllowed(facts.MinutesText) < 1) {
      report_.Fix("drop file " + report_.Full(found.path),
                  "minutes left \"" + facts.MinutesText +
                      "\": the door keeps one minute back, so a call with it "
                      "ends at once with \"TIME LIMIT EXCEEDED!\"",
                  "let the BBS write the caller's minutes left in the drop file (docs/sysop-setup.md)");
      return;
    }
    report_.Ok("drop file " + report_.Full(found.path), "caller \"" + CallerNameOf(facts) + "\" on " + line +
                                                            ", minutes left \"" + facts.MinutesText + "\", " +
                                                            graphics);
  }

  // A drop-file directory holding files of more than one drop-file name: a
  // BBS that now writes another kind leaves an old file behind, which the
  // door, taking the kinds in its order, may go on reading.
  void CheckSeveralDropFiles(const std::string& dir, const std::string& read) {
    std::vector<std::string> names;
    for (const std::string& name : view_.Names(dir)) {
      const FileKind kind = view_.Look(dir + "/" + name).kind;
      if (DropFileKindOf(name) != DropFileKind::kNone && (kind == FileKind::kRegular || kind == FileKind::kLink))
        names.push_back(name);
    }
    if (names.size() < 2) return;
    const std::string read_name = NameOf(read);
    const long long read_time = view_.Look(read).modified;
    std::string listed, newer;
    // Starts at the time of the file the door reads, and only a strictly later time replaces it,
    // so files of the same age are no fault. With that file at 100 and two others at 130 and 160,
    // newer ends as the one at 160 and the age told is 60 seconds.
    long long newest = read_time;
    for (const std::string& name : names) {
      listed += (listed.empty() ? "" : ", ") + name;
      const long long time = view_.Look(dir + "/" + name).modified;
      if (name != read_name && time > newest) {
        newest = time;
        newer = name;
      }
    }
    const std::string subject = "drop files in " + report_.Full(dir);
    if (newer.empty()) {
      report_.Ok(subject, std::to_string(names.size()) + " there (" + listed + "); the door reads " + read_name +
                              ", the newest");
      return;
    }
    report_.Fix(subject,
                std::to_string(names.size()) + " there (" + listed + "): the door reads " + read_name +
                    ", which is older than " + newer + " by " + AgeWords(newest - read_time) +
                    ", so a BBS that now writes " + newer + " for each call leaves the door reading an old caller",
                "remove the one the BBS no longer writes (rm " + report_.Full(read) +
                    "), or name the one it writes with "
                    "flanbash -D or on flan.cfg line 2");
  }

  // Takes a larger unit only from two of it on, and rounds down: 119 gives "119 seconds", 120 "2
  // minutes", 7199 "119 minutes" and 172799 "47 hours".
  static std::string AgeWords(long long seconds) {
    auto count = [](long long n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); };
    if (seconds >= 2 * 86400) return count(seconds / 86400, "day");
    if (seconds >= 2 * 3600) return count(seconds / 3600, "hour");
    if (seconds >= 2 * 60) return count(seconds / 60, "minute");
    return count(seconds, "second");
  }

  NodeReport& report_;
  Files& files_;
  FileView& view_;
  const DirectoryCheck& is_directory_;
  ConfigRead read_;
};

}  // namespace

// Both lambdas hold the report by reference, so the words must not be kept longer than the report
// lives.
TrustWords WordsOf(NodeReport& report) {
  return {[&report](const std::string& path) { return report.Full(path); },
          [&report](unsigned uid) { return report.UserWords(uid); }};
}

// Whether the trust checks take the game directory for shared by a group:
// files of another group, or the set-group-ID bit on it.
bool SharedForTrust(NodeReport& report, FileView& view) {
  // The flag tells of files whose group is not this user's own, and CheckDirectories must have set
  // it by now. The bit on the directory catches the other case, where the shared group is also
  // this user's group.
  return report.sharing.group || (view.Look(".").mode & 02000) != 0;
}

// A note on `path`, a file of the sysop's settings, when another user than
// its owner may change it (`consequence`: what that user could then do).
void NoteOthersMayChange(NodeReport& report, FileView& view, const std::string& path,
                         const std::string& consequence) {
  // Note has no argument for a mend, as Fix has, so the mend is joined to the text.
  if (std::optional<TrustFinding> found =
          SettingsOthersMayChange(view, path, SharedForTrust(report, view), WordsOf(report), consequence))
    report.Note(report.Full(path), found->problem + ". Mend: " + found->mend + ".");
}

ConfigRead CheckConfiguration(NodeReport& report, Files& files, FileView& view, const DirectoryCheck& is_directory,
                              const std::string& config_name) {
  return ConfigCheck(report, files, view, is_directory).Run(config_name);
}

// Like flan.cfg the settings file holds the sysop's settings, which the
// doors only read, and which every node's call trusts no other user to have
// changed.
void CheckSettingsFile(NodeReport& report, FileView& view, const ConfigRead& read) {
  // Without a config the settings file was never looked for: settings_path is still its default,
  // and a line about it would tell nothing true of this node.
  if (!read.config) return;
  const std::string shown = report.Full(read.settings_path);
  if (read.settings_failure) {
    report.Fix(shown, "calls end with " + FailureWords(*read.settings_failure),
               "make it a plain file every node's user can read (" +
                   report.ByOwner(read.settings_path, "chmod a+r " + shown) + ")");
    return;
  }
  // Taken from more, which holds the defaults when there is no file, so the line for a missing
  // file can still say how DOOR.SYS is read.
  const std::string door_sys = read.more.DoorSysHandle ? "yes (DOOR.SYS's name from line 36, the handle)"
                                                       : "no (DOOR.SYS's name from line 10, the real name)";
  if (!read.settings_text) {
    report.Ok(shown, std::string("none: every setting keeps its usual value, ") + kDoorSysHandleKey + " " + door_sys);
    return;
  }
  // Parsed a second time for the faults, since ReadMoreSettings keeps only the settings.
  const SettingsRead parsed = ParseSettingsFile(*read.settings_text);
  for (const SettingsFault& fault : parsed.faults)
    report.Fix(shown + " line " + std::to_string(fault.line),
               "\"" + fault.text + "\": " + fault.problem + ": the door goes on as if the line were not there",
               std::string("write it as ") + kDoorSysHandleKey +
                   " = yes (or no), with flaninst --doorsys-handle, or "
                   "remove the line");
  if (parsed.faults.empty())
    report.Ok(shown, std::string("read as the door reads it: ") + kDoorSysHandleKey + " " + door_sys);
  // Comes after faulty lines as well, for who may change the file is a question apart from what it
  // holds.
  NoteOthersMayChange(report, view, read.settings_path, "can change how every node's call reads its drop file");
}

// A flan.cfg that others may change is a Note, while a bulletin place the door refuses is a Fix.
// Past the first test an empty bulletin_path can only mean that the bulletin is switched off.
void CheckTrust(NodeReport& report, FileView& view, const ConfigRead& read) {
  if (!read.config) return;
  NoteOthersMayChange(report, view, read.config_path);
  if (!read.bulletin_path) return;
  if (std::optional<TrustFinding> found = BulletinPlaceRefused(view, *read.bulletin_path, WordsOf(report)))
    report.Fix("hero bulletin " + report.Full(*read.bulletin_path), found->problem, found->mend);
}

}  // namespace flan::tools
