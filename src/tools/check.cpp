#include "tools/check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "door/setup/config.h"
#include "door/setup/drop_file.h"
#include "door/setup/settings_file.h"
#include "door/base/error_log.h"
#include "door/base/error_texts.h"
#include "door/base/items.h"
#include "door/base/text.h"
#include "env/env.h"
#include "env/file_view.h"
#include "env/paths.h"
#include "gamefiles/call_hold.h"
#include "gamefiles/colour_scheme.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/hero_bulletin.h"
#include "gamefiles/names.h"
#include "gamefiles/history.h"
#include "gamefiles/roster.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/standing.h"
#include "gamefiles/steps.h"
#include "tools/check_looks.h"
#include "tools/check_report.h"
#include "tools/port_names.h"
#include "tools/trust_check.h"

namespace flan::tools {

namespace {

std::string Octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

class NodeCheck {
 public:
  NodeCheck(ToolStreams io, Files& files, FileView& view, const DirectoryCheck& is_directory)
      : io_(io), files_(files), view_(view), is_directory_(is_directory), report_(io.out) {}

  int Run(const std::string& config) {
    CheckConfiguration(config);
    CheckDirectories();
    CheckSettingsFile();
    CheckGameFiles();
    CheckPortNames();
    CheckLeftovers();
    ExplainErrorLog();
    if (report_.faults() == 0) {
      io_.out << "All " << report_.checks() << " checks hold.\n";
      return kDone;
    }
    io_.out << report_.faults() << " of " << report_.checks() << " checks found something to mend.\n";
    return kNotDone;
  }

 private:
  void CheckConfiguration(const std::string& config_name) {
    const std::string path = ConfigPathForTail(config_name);
    config_path_ = files_.Resolve(path);
    std::optional<std::string> text;
    try {
      text = ReadConfigText(files_, path);
    } catch (const DoorError& e) {
      report_.Fix(Full(config_path_), "the door refuses it: " + FailureWords(e), "put a plain file there (run flaninst)");
      return;
    }
    if (!text) {
      config_path_ = config_name;
      report_.Fix(Full(config_path_),
                  std::string("the door cannot open it and says \"") + kMissingConfigText + "\"",
                  "run flaninst in the game directory " + Full(".") +
                      std::string(config_name == "flan.cfg" ? "" : " with --config " + config_name));
      return;
    }
    // An item the door cannot read is named with its text, and the lines
    // and items that read are still checked, as is the rest of the node.
    DoorConfig config;
    const std::vector<ConfigGap> gaps = ReadDoorConfig(*text, config);
    if (!gaps.empty() && gaps.front().part <= 9) {
      report_.Fix(Full(config_path_), "calls end with " + FailureWords(gaps.front().error),
                  "run flaninst, which asks for every setting and writes the file whole");
      return;
    }
    config_ = config;
    values_ = ValuesKeptFromConfig(*text).values;
    if (gaps.empty()) report_.Ok(Full(config_path_), "read as the door reads it");
    ReadMoreSettings();
    CheckSettings(gaps);
  }

  // The settings file beside flan.cfg, read before the drop file is, which
  // it may tell how to read.
  void ReadMoreSettings() {
    settings_path_ = files_.Resolve(SettingsFilePath(config_path_));
    try {
      settings_text_ = ReadSettingsText(files_, settings_path_);
      if (settings_text_) more_ = ParseSettingsFile(*settings_text_).settings;
    } catch (const DoorError& e) {
      settings_failure_ = e;
    }
  }

  void CheckSettings(const std::vector<ConfigGap>& gaps) {
    static constexpr const char* kWhere[kSettingCount] = {"line 1",  "line 2",  "line 3",  "line 4", "line 5",
                                                          "line 8",  "item 10", "item 11", "item 12"};
    for (const SettingInfo& s : kSettings) {
      std::string value = values_->value[s.id];
      const std::string subject = std::string(kWhere[s.id]) + ", " + s.question;
      // An item the door cannot read: its text as written, and the failure.
      const int part = s.id == kRange ? 10 : s.id == kMinPlayers ? 11 : s.id == kRate ? 12 : 0;
      const auto gap = std::find_if(gaps.begin(), gaps.end(), [&](const ConfigGap& g) { return g.part == part; });
      if (part != 0 && gap != gaps.end()) {
        report_.Fix(subject, "\"" + gap->written + "\": calls end with " + FailureWords(gap->error),
                    std::string("flaninst ") + s.option + " VALUE");
        continue;
      }
      std::optional<std::string> problem = CheckValue(s.id, value, values_->value[kBulletin], is_directory_);
      if (problem) {
        std::string said = *problem;
        if (!said.empty() && said.back() == '.') said.pop_back();
        report_.Fix(subject, "\"" + values_->value[s.id] + "\": " + said,
                    std::string("flaninst ") + s.option + " VALUE" +
                        (s.id == kDropDir ? ", or create the directory" : ""));
        continue;
      }
      report_.Ok(subject, "\"" + values_->value[s.id] + "\"");
      if (s.id == kDropDir) CheckDropFile();
    }
  }

  // `path` from the root, as every line names a file: the sysop may run
  // the check, and its mends, from anywhere.
  std::string Full(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    const std::string here = view_.CurrentDirectory();
    if (path.empty() || path == ".") return here;
    const std::string rest = path.starts_with("./") ? path.substr(2) : path;
    return here == "/" ? "/" + rest : here + "/" + rest;
  }

  // "user 1001 (jane)": a user by id, and by name where the system gives it.
  std::string UserWords(unsigned uid) {
    std::string words = "user " + std::to_string(uid);
    if (std::optional<std::string> name = view_.UserName(uid)) words += " (" + *name + ")";
    return words;
  }

  // `command` on `path` as a mend this user can carry out: as it is when
  // this user owns the file or is root; else for the one who can, the
  // file's owner or root.
  std::string ByOwner(const std::string& path, const std::string& command) {
    const FileFacts facts = view_.Look(path);
    const unsigned me = view_.UserId();
    if (me == 0 || facts.kind == FileKind::kMissing || facts.owner == me) return command;
    if (facts.owner == 0) return "it belongs to " + UserWords(0) + ": as root, " + command;
    return "it belongs to " + UserWords(facts.owner) + ": as that user or as root, " + command;
  }

  // A file the nodes write that belongs to another group than the game's
  // (a node user's own, made where the directory lacked the set-group-ID
  // bit, or root's): the other nodes cannot write it whatever its mode.
  // Returns false when it reported one.
  bool ReportForeignGroup(const std::string& path, const FileFacts& facts, const std::string& failure) {
    const unsigned game = GameGroup();
    // Where the game directory itself is not shared right yet, its own
    // line comes first: every file made there until then has this fault.
    if (facts.group == game || !game_directory_shared_) return true;
    report_.Fix(Full(path),
                "it belongs to the group " + GroupWords(facts.group) + ", not the game's group " + GroupWords(game) +
                    ": the other nodes' calls that write it end with " + failure,
                ByOwner(path, "chgrp " + GroupWords(game) + " " + Full(path)));
    return false;
  }

  // A mend that lets this user write `path`, a file or a directory (or do
  // what `bits` say): its own bits when this user owns it, else the shared
  // group's. A file of another group than the game's is given to the
  // game's group first; a user not in that group is told to join it, never
  // to join root's group or another user's own.
  std::string WriteMend(const std::string& path, bool directory, const std::string& bits = "w") {
    const FileFacts facts = view_.Look(path);
    if (facts.kind == FileKind::kMissing || facts.owner == view_.UserId()) return "chmod u+" + bits + " " + Full(path);
    const unsigned game = GameGroup();
    std::string command = "chmod g+" + bits + (directory ? "s " : " ") + Full(path);
    if (facts.group != game) command = "chgrp " + GroupWords(game) + " " + Full(path) + " && " + command;
    std::string mend = ByOwner(path, command);
    if (!view_.InGroup(view_.UserId(), game)) {
      const std::string user = view_.UserName(view_.UserId()).value_or(std::to_string(view_.UserId()));
      mend += ", and add this user to the group " + GroupWords(game) + " (as root, adduser " + user + " " +
              GroupWords(game) + "; the shared group of docs/sysop-setup.md)";
    }
    return mend;
  }

  // The mend of a directory its group (the other nodes' users) cannot
  // write in: with the set-group-ID bit every file a door or flaninst
  // creates there is the group's, whatever the umask.
  std::string GroupDirectoryMend(const std::string& dir) {
    const unsigned game = GameGroup();
    const std::string chgrp = view_.Look(dir).group == game ? "" : "chgrp " + GroupWords(game) + " " + Full(dir) + " && ";
    return ByOwner(dir, chgrp + "chmod g+ws " + Full(dir));
  }

  // The files `missing` of kind `what`, still to be created in the game
  // directory: a fault when this user, or in the several-nodes set-up
  // another node's user, cannot create them there; `consequence` says what
  // then fails. Returns whether it reported one.
  bool ReportUncreatable(const std::string& what, const std::vector<std::string>& missing,
                         const std::string& consequence) {
    if (missing.empty()) return false;
    const FileFacts dir = view_.Look(".");
    std::string who, mend;
    if (!view_.MayUse(".", true)) {
      who = "this user cannot";
      mend = "give this user write access to the game directory: " + WriteMend(".", true);
    } else if (shared_group_ && (dir.mode & 020) == 0) {
      who = "the other nodes' users (its group " + GroupWords(dir.group) + ") cannot";
      mend = GroupDirectoryMend(".");
    } else {
      return false;
    }
    report_.Fix(what, std::to_string(missing.size()) + " not there yet (" + missing.front() +
                          (missing.size() > 1 ? "..." : "") + "), and " + who + " create them in the game directory " +
                          Full(".") + ": " + consequence,
                mend);
    return true;
  }

  void CheckDropFile() {
    const std::string& where = config_->DropFileDir;
    // The directory the door looks in, found as the door finds it.
    const std::string dir = DirectoryOf(
        ConfiguredPath(files_, where, DropFileKindOf(where) == DropFileKind::kNone ? "dorinfo1.def" : ""));
    if (!view_.MayUse(dir, false)) {
      report_.Fix("drop file", "this user cannot read the directory " + Full(dir) + ", where the door looks for it",
                  "give the door's user read access to it (the BBS's drop-file settings, or " +
                      ByOwner(dir, "chmod a+rx " + Full(dir)) + ")");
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
      report_.Ok("drop file", "none in " + Full(dir) + " now (the BBS writes one for each call)");
      return;
    }
    if (DropFileKindOf(where) == DropFileKind::kNone) CheckSeveralDropFiles(dir, found.path);
    DropFileFacts facts;
    try {
      facts = ReadDropFile(found.kind, *found.lines, more_);
    } catch (const DoorError& e) {
      report_.Fix("drop file " + Full(found.path), "calls end with " + FailureWords(e),
                  "set the BBS to write this drop file for native doors (docs/sysop-setup.md)");
      return;
    }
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
      report_.Fix("drop file " + Full(found.path),
                  "minutes left \"" + facts.MinutesText + "\": the door keeps one minute back, so a call with it "
                  "ends at once with \"TIME LIMIT EXCEEDED!\"",
                  "let the BBS write the caller's minutes left in the drop file (docs/sysop-setup.md)");
      return;
    }
    report_.Ok("drop file " + Full(found.path), "caller \"" + CallerNameOf(facts) + "\" on " + line + ", minutes left \"" +
                                              facts.MinutesText + "\", " + graphics);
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
    long long newest = read_time;
    for (const std::string& name : names) {
      listed += (listed.empty() ? "" : ", ") + name;
      const long long time = view_.Look(dir + "/" + name).modified;
      if (name != read_name && time > newest) {
        newest = time;
        newer = name;
      }
    }
    const std::string subject = "drop files in " + Full(dir);
    if (newer.empty()) {
      report_.Ok(subject, std::to_string(names.size()) + " there (" + listed + "); the door reads " + read_name +
                              ", the newest");
      return;
    }
    report_.Fix(subject,
                std::to_string(names.size()) + " there (" + listed + "): the door reads " + read_name +
                    ", which is older than " + newer + " by " + AgeWords(newest - read_time) +
                    ", so a BBS that now writes " + newer + " for each call leaves the door reading an old caller",
                "remove the one the BBS no longer writes (rm " + Full(read) + "), or name the one it writes with "
                "flanbash -D or on flan.cfg line 2");
  }

  static std::string AgeWords(long long seconds) {
    auto count = [](long long n, const char* unit) {
      return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    if (seconds >= 2 * 86400) return count(seconds / 86400, "day");
    if (seconds >= 2 * 3600) return count(seconds / 3600, "hour");
    if (seconds >= 2 * 60) return count(seconds / 60, "minute");
    return count(seconds, "second");
  }

  // A game file's path as the door finds it: kolor.txt and hiscores.txt by
  // their names or in another case, the files the game writes by their
  // exact names.
  std::string DoorPath(const std::string& name) {
    return name == kColourFile || name == kHallOfFameFile ? SysopFilePath(files_, name) : name;
  }

  // A directory the door writes in: the game directory, the bulletin's.
  void CheckWritable(const std::string& subject, const std::string& dir) {
    if (view_.Look(dir).kind == FileKind::kMissing) return;  // the settings' lines said so
    if (!view_.MayUse(dir, true)) {
      report_.Fix(subject + " " + Full(dir), "this user cannot write in it: saves there end with " + ErrorWords(kPermissionDenied),
                  WriteMend(dir, true));
      return;
    }
    if (shared_group_) {
      const FileFacts facts = view_.Look(dir);
      if ((facts.mode & 020) == 0) {
        report_.Fix(subject + " " + Full(dir),
                    "its group " + GroupWords(facts.group) + " (the other nodes' users) cannot write in it (mode " +
                        Octal(facts.mode) + "): their saves end with " + ErrorWords(kPermissionDenied),
                    GroupDirectoryMend(dir));
        return;
      }
      // Without the set-group-ID bit a file a node creates there gets that
      // node user's own group, and the next node cannot write it: seen
      // here before the first such file is.
      if ((facts.mode & 02000) == 0 && (dir == "." || facts.group != view_.UserGroup())) {
        report_.Fix(subject + " " + Full(dir),
                    "shared by its group " + GroupWords(facts.group) + ", but without the set-group-ID bit (mode " +
                        Octal(facts.mode) + "): a file a node's door or flaninst creates there gets that user's own "
                        "group, which the other nodes' users cannot write, and their calls end with " +
                        ErrorWords(kPermissionDenied),
                    GroupDirectoryMend(dir));
        return;
      }
      if (dir == ".") game_directory_shared_ = true;
      report_.Ok(subject + " " + Full(dir), "writable by this user and by its group");
      return;
    }
    report_.Ok(subject + " " + Full(dir), "writable by this user");
  }

  void CheckDirectories() {
    // The several-nodes set-up: files that belong to a group other than
    // this user's, which every node's user must be able to write through.
    const unsigned mine = view_.UserGroup();
    for (const char* name : {".", kRosterFile, kColourFile, kHallOfFameFile}) {
      const FileFacts facts = view_.Look(name == std::string(".") ? name : DoorPath(name));
      if (facts.kind != FileKind::kMissing && facts.group != mine) shared_group_ = true;
    }
    CheckWritable("game directory", ".");
    if (bulletin_dir()) CheckWritable("bulletin directory", *bulletin_dir());
    // A full file system fails every save, and flan.err with it.
    CheckRoom(report_, view_, "game directory " + Full("."), ".", Full("."));
    if (bulletin_dir() && view_.Look(*bulletin_dir()).kind != FileKind::kMissing) {
      const std::optional<FreeRoom> game = view_.Room("."), bulletin = view_.Room(*bulletin_dir());
      if (!game || !bulletin || game->system != bulletin->system)
        CheckRoom(report_, view_, "bulletin directory " + Full(*bulletin_dir()), *bulletin_dir(), Full(*bulletin_dir()));
    }
    CheckTrust();
  }

  // The group the nodes share the game in: the game directory's, unless
  // that is root's own (a directory nobody shared yet), where it is the
  // package's group flanbash where there is one, else this user's own.
  unsigned GameGroup() {
    const FileFacts dir = view_.Look(".");
    if (dir.kind != FileKind::kMissing && dir.group != 0) return dir.group;
    if (std::optional<unsigned> flanbash = view_.GroupNamed("flanbash")) return *flanbash;
    return view_.UserGroup();
  }

  // A group by name where the system gives one, else by number.
  std::string GroupWords(unsigned gid) { return view_.GroupName(gid).value_or(std::to_string(gid)); }

  // The settings file beside flan.cfg: what the door takes from it, each
  // line it ignores, and, where the nodes share the game through a group,
  // whether a node's user could change it: like flan.cfg it holds the
  // sysop's settings, which the doors only read.
  void CheckSettingsFile() {
    if (!config_) return;
    const std::string shown = Full(settings_path_);
    if (settings_failure_) {
      report_.Fix(shown, "calls end with " + FailureWords(*settings_failure_),
                  "make it a plain file every node's user can read (" + ByOwner(settings_path_, "chmod a+r " + shown) + ")");
      return;
    }
    const std::string door_sys = more_.DoorSysHandle ? "yes (DOOR.SYS's name from line 36, the handle)"
                                                     : "no (DOOR.SYS's name from line 10, the real name)";
    if (!settings_text_) {
      report_.Ok(shown, std::string("none: every setting keeps its usual value, ") + kDoorSysHandleKey + " " + door_sys);
      return;
    }
    const SettingsRead read = ParseSettingsFile(*settings_text_);
    for (const SettingsFault& fault : read.faults)
      report_.Fix(shown + " line " + std::to_string(fault.line),
                  "\"" + fault.text + "\": " + fault.problem + ": the door goes on as if the line were not there",
                  std::string("write it as ") + kDoorSysHandleKey + " = yes (or no), with flaninst --doorsys-handle, or "
                  "remove the line");
    if (read.faults.empty()) report_.Ok(shown, std::string("read as the door reads it: ") + kDoorSysHandleKey + " " + door_sys);
    // Like flan.cfg it holds what every node's call trusts no other user to
    // have changed.
    const TrustWords words{[this](const std::string& path) { return Full(path); },
                           [this](unsigned uid) { return UserWords(uid); }};
    const bool shared = shared_group_ || (view_.Look(".").mode & 02000) != 0;
    if (std::optional<TrustFinding> found = SettingsOthersMayChange(
            view_, settings_path_, shared, words, "can change how every node's call reads its drop file"))
      report_.Note(shown, found->problem + ". Mend: " + found->mend + ".");
  }

  // flan.cfg and the bulletin's place, which every node's call trusts no
  // other user to have changed (tools/trust_check.h).
  void CheckTrust() {
    if (!config_) return;
    const TrustWords words{[this](const std::string& path) { return Full(path); },
                           [this](unsigned uid) { return UserWords(uid); }};
    const bool shared = shared_group_ || (view_.Look(".").mode & 02000) != 0;
    if (std::optional<TrustFinding> found = SettingsOthersMayChange(view_, config_path_, shared, words))
      report_.Note(Full(config_path_), found->problem + ". Mend: " + found->mend + ".");
    if (!bulletin_dir()) return;
    const std::string path = ConfiguredPath(files_, config_->BulletinDir, config_->BulletinFile);
    if (std::optional<TrustFinding> found = BulletinPlaceRefused(view_, path, words))
      report_.Fix("hero bulletin " + Full(path), found->problem, found->mend);
  }

  // The bulletin's directory as the door finds it, when the bulletin is
  // written and the configuration could be read.
  std::optional<std::string> bulletin_dir() {
    if (!config_ || BulletinSwitchedOff(*config_)) return std::nullopt;
    return DirectoryOf(ConfiguredPath(files_, config_->BulletinDir, config_->BulletinFile));
  }

  // A file the door reads (and perhaps appends to). Returns its text when
  // it is there and the door could read it.
  std::optional<std::string> CheckFile(const std::string& name, int step, bool required, bool appended) {
    const std::string path = DoorPath(name);
    const FileFacts facts = view_.Look(path);
    const std::string refused = "the door refuses it: calls end with ";
    switch (facts.kind) {
      case FileKind::kMissing:
        if (required)
          report_.Fix(Full(path), "missing: calls end with " + FailureWords({kFileNotFound, step}),
                      name == kColourFile || name == kHallOfFameFile
                          ? "run flaninst, which writes the usual one when it is missing"
                          : "put it back");
        return std::nullopt;
      case FileKind::kLink:
        report_.Fix(Full(path), "a symbolic link: " + refused + FailureWords({kBadFileMode, step}),
                    "put the file itself in its place (cp --remove-destination \"$(readlink -f " + Full(path) + ")\" " + Full(path) +
                        ")");
        return std::nullopt;
      case FileKind::kOther:
        report_.Fix(Full(path), "a FIFO, device or socket: " + refused + FailureWords({kBadFileMode, step}),
                    "remove it and put the plain file in its place");
        return std::nullopt;
      case FileKind::kDirectory:
        report_.Fix(Full(path), "a directory: " + refused + FailureWords({kBadFileName, step}),
                    "move the directory away and put the file in its place");
        return std::nullopt;
      case FileKind::kRegular:
        break;
    }
    if (facts.size > kLargestFileRead) {
      report_.Fix(Full(path), std::to_string(facts.size) + " bytes, beyond what the door reads: calls end with " +
                            FailureWords({kFileTooLong, step}),
                  "look at what filled it, then cut it down or remove it");
      return std::nullopt;
    }
    if (!view_.MayUse(path, false)) {
      report_.Fix(Full(path), "this user cannot read it: calls end with " + FailureWords({kPermissionDenied, step}),
                  ByOwner(path, "chmod a+r " + Full(path)) + " (or the shared group of docs/sysop-setup.md)");
      return std::nullopt;
    }
    if (appended && !view_.MayUse(path, true)) {
      report_.Fix(Full(path), "this user cannot write it: calls that add to it end with " + ErrorWords(kPermissionDenied),
                  WriteMend(path, false));
      return std::nullopt;
    }
    if (appended && shared_group_ && (facts.mode & 020) == 0) {
      report_.Fix(Full(path), "its group cannot write it (mode " + Octal(facts.mode) + "): the other nodes' calls end with " +
                            ErrorWords(kPermissionDenied),
                  ByOwner(path, "chmod g+w " + Full(path)));
      return std::nullopt;
    }
    if (appended && shared_group_ && !ReportForeignGroup(path, facts, ErrorWords(kPermissionDenied))) return std::nullopt;
    try {
      return files_.Read(path);
    } catch (const FileError& e) {
      report_.Fix(Full(path), "calls end with " + FailureWords({ErrorNumberForErrno(e.errno_value), step}),
                  "make it a plain file this user can read");
      return std::nullopt;
    }
  }

  void CheckParsed(const std::string& name, int step, bool required, const std::function<std::string(std::string_view)>& parse,
                   const std::string& missing_note = "",
                   const std::string& mend = "mend the file as docs/gamefiles.md describes it, or put the sample back") {
    const std::string path = DoorPath(name);
    std::optional<std::string> text = CheckFile(name, step, required, false);
    if (!text) {
      if (!required && view_.Look(path).kind == FileKind::kMissing) report_.Ok(Full(path), missing_note);
      return;
    }
    try {
      report_.Ok(Full(path), parse(*text));
    } catch (const DoorError& e) {
      report_.Fix(Full(path), "calls end with " + FailureWords(e), mend);
    }
  }

  // The port's files (tools/port_names.h).
  void CheckPortNames() {
    for (const PortFinding& f : CheckPortFiles(files_, view_)) {
      if (f.kind == PortFinding::Kind::kOk) report_.Ok(Full(f.file), f.detail);
      if (f.kind == PortFinding::Kind::kFix) report_.Fix(Full(f.file), f.detail, f.mend);
      if (f.kind == PortFinding::Kind::kNote) report_.Note(Full(f.file), f.detail);
    }
  }

  void CheckGameFiles() {
    CheckParsed(kColourFile, kStepColourRead, true, [](std::string_view text) {
      ParseColourScheme(text);
      return std::string("24 colour numbers, read as the door reads them");
    });
    CheckParsed(kHallOfFameFile, kStepFameRead, true, [](std::string_view text) {
      const HallOfFame fame = ParseHallOfFame(text);
      int games = 0;
      for (int k = 1; k <= kFameEntries; ++k) games += Trimmed(fame[k].FameName).empty() ? 0 : 1;
      // A new hall of fame holds ten empty places: say how many hold a game.
      const std::string recorded = games == 0   ? std::string("no past game recorded yet")
                                   : games == 1 ? std::string("1 past game recorded")
                                                : std::to_string(games) + " past games recorded";
      return recorded + " (room for " + std::to_string(kFameEntries) + "), read as the door reads them";
    });
    CheckRoster();
    CheckParsed(
        kRosterIdentityFile, kStepIdentityRead, false,
        [](std::string_view text) {
          const RosterIdentity identity = ParseRosterIdentity(text, kStepIdentityParse);
          return "the game's number " + std::to_string(static_cast<long long>(identity.game)) +
                 " and the slots' numbers, read as the door reads them";
        },
        "none: the door reads the game's and the slots' numbers as zeros (the next new game writes it)",
        "remove it while no call is on (a missing one reads as zeros)");
    for (int slot = 1; slot <= kRosterSlots; ++slot) {
      const std::string path = HistoryFileName(slot);
      if (view_.Look(path).kind == FileKind::kMissing) continue;
      if (CheckFile(HistoryFileName(slot), kStepHistoryRead, false, true))
        report_.Ok(Full(path), "readable and writable");
    }
    CheckLockFiles();
    CheckCallHolds();
    if (view_.Look(kErrorLogFile).kind != FileKind::kMissing) CheckErrorLogFile();
  }

  // players.txt as the door reads it, then what a hand edit may have left
  // in it that the door reads without a failure, each named with its line:
  // the door writes one row per line, slot 1 on line 1.
  void CheckRoster() {
    const std::string path = kRosterFile;
    std::optional<std::string> text = CheckFile(kRosterFile, kStepRosterRead, false, false);
    if (!text) {
      if (view_.Look(path).kind == FileKind::kMissing) report_.Ok(Full(path), "none yet: the next call starts a new game");
      return;
    }
    const std::string shown = Full(path);
    const std::vector<std::string> lines = SplitLines(*text);
    // The line of each row: the n-th line that holds anything.
    std::vector<int> row_line;
    for (size_t i = 0; i < lines.size(); ++i)
      if (!Trimmed(lines[i]).empty()) row_line.push_back(static_cast<int>(i) + 1);
    auto line_of = [&](int slot) {
      return slot <= static_cast<int>(row_line.size()) ? "line " + std::to_string(row_line[slot - 1])
                                                       : "slot " + std::string(1, SlotLetter(slot));
    };
    std::optional<RosterRows> rows;
    try {
      rows = ParseRoster(*text, kStepRosterParse);
      int players = 0;
      for (int n = 1; n <= kRosterSlots; ++n) players += (*rows)[n].PlayerName.empty() ? 0 : 1;
      report_.Ok(shown, std::to_string(players) + " of " + std::to_string(kRosterSlots) +
                            " slots taken, read as the door reads it");
    } catch (const DoorError& e) {
      report_.Fix(shown, "calls end with " + FailureWords(e),
                  "mend the file as docs/gamefiles.md describes it, or put the sample back");
    }
    const std::string bom = "\xEF\xBB\xBF";
    if (text->starts_with(bom)) {
      report_.Fix(shown + " line 1",
                  "it begins with a byte-order mark (the bytes EF BB BF, as Windows editors save a file): the door "
                  "takes them for part of the first name, so that slot's player is a stranger to it",
                  "save the file without the mark (sed -i '1s/^\\xEF\\xBB\\xBF//' " + shown + ")");
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = i == 0 && lines[0].starts_with(bom) ? lines[0].substr(bom.size()) : lines[i];
      line = TrimmedLeft(line);
      // The name is the first item: quoted, or up to the first comma.
      std::string name, read_as;
      if (line.starts_with("\"")) {
        const size_t close = line.find('"', 1);
        const size_t comma = line.find(',', close == std::string::npos ? 1 : close);
        if (close == std::string::npos || Trimmed(line.substr(close + 1, comma - close - 1)).empty()) continue;
        name = line.substr(0, comma);
        read_as = line.substr(1, close - 1);
      } else {
        name = line.substr(0, line.find(','));
        if (name.find('"') == std::string::npos) continue;
        read_as = name;
      }
      // No caller's name holds one: the door turns a quote in a drop
      // file's name into an apostrophe, and a save does the same here.
      report_.Fix(shown + " line " + std::to_string(i + 1),
                  "a double quote inside the name " + name + ": the door reads the name as \"" + read_as +
                      "\", which no caller's name matches",
                  "write the name without the quote (an apostrophe instead), as \"" +
                      QuotesAsApostrophes(Trimmed(name.front() == '"' ? name.substr(1, name.size() - 2) : name)) + "\"");
    }
    if (row_line.size() > static_cast<size_t>(kRosterSlots)) {
      const int first = row_line[kRosterSlots], last = row_line.back();
      report_.Fix(shown + (first == last ? " line " + std::to_string(first)
                                         : " lines " + std::to_string(first) + " to " + std::to_string(last)),
                  std::to_string(row_line.size() - kRosterSlots) + " row" + (row_line.size() - kRosterSlots > 1 ? "s" : "") +
                      " beyond the " + std::to_string(kRosterSlots) +
                      " slots: the door never reads them, and the next save drops them",
                  "move their players into free slots (rows with an empty name) and remove the lines");
    }
    if (!rows) return;
    rows_ = rows;
    CheckDuplicateNames(*rows, shown, line_of);
    if (const int winner = WinnerSlot(*rows)) {
      report_.Fix(shown + " " + line_of(winner),
                  "the game is won: " + (*rows)[winner].PlayerName + " (slot " + SlotLetter(winner) + ") has " +
                      std::to_string(static_cast<long long>((*rows)[winner].PlayerPoints)) +
                      " points, so every call shows the winner's screen and nobody plays until a new game",
                  "flaninst --new-game (it records the winner in the hall of fame)");
    }
  }

  // Two rows of one name: a caller of that name plays the slot the door's
  // load gives (the highest), and the other is never played again.
  void CheckDuplicateNames(const RosterRows& rows, const std::string& shown,
                           const std::function<std::string(int)>& line_of) {
    for (int n = 1; n <= kRosterSlots; ++n) {
      const std::string& name = rows[n].PlayerName;
      if (name.empty()) continue;
      std::vector<int> slots;
      for (int m = 1; m <= kRosterSlots; ++m)
        if (SameName(rows[m].PlayerName, name)) slots.push_back(m);
      if (slots.front() != n || slots.size() < 2) continue;
      PlayerRoster roster;
      const int played = ApplyLoadedRoster(rows, 1, name, roster).caller_slot;
      std::string where, letters, others;
      for (size_t i = 0; i < slots.size(); ++i) {
        const std::string sep = i == 0 ? "" : i + 1 == slots.size() ? " and " : ", ";
        where += sep + line_of(slots[i]).substr(line_of(slots[i]).find(' ') + 1);
        letters += sep + SlotLetter(slots[i]);
        if (slots[i] != played) others += std::string(others.empty() ? "" : " ") + SlotLetter(slots[i]);
      }
      const bool by_line = line_of(slots.front()).starts_with("line");
      report_.Fix(shown + (by_line ? " lines " : " slots ") + where,
                  "the name \"" + name + "\" in slots " + letters + ": the door gives a caller of that name slot " +
                      SlotLetter(played) + ", and the other" + (slots.size() > 2 ? "s are" : " is") + " never played again",
                  "flaninst --remove-player " + others + " (or give those rows another name)");
    }
  }

  // The lock files: the door opens each for writing where this user may,
  // and over NFS it must, since an exclusive flock there is a byte-range
  // lock on the server, which a file open only for reading cannot take (on
  // a local disk a read-only one locks all the same). One not there yet is
  // created in the game directory at its first lock.
  void CheckLockFiles() {
    const std::vector<std::string> names = NodeLockFileNames(LockKind::kLock);
    std::vector<std::string> missing;
    int present = 0, faults = 0;
    for (const std::string& name : names) {
      const FileFacts facts = view_.Look(name);
      if (facts.kind == FileKind::kMissing) {
        missing.push_back(name);
        continue;
      }
      ++present;
      const int step = LockStep(name);
      const std::string over_nfs = "over NFS taking the lock then ends with " + FailureWords({kFileAccessError, step}) +
                                   " (a local disk locks it all the same)";
      if (facts.kind != FileKind::kRegular) {
        ++faults;
        report_.Fix(Full(name), "no plain file: taking the lock ends with " + FailureWords({kBadFileMode, step}),
                    "remove it while no call is on (the next call creates it again)");
      } else if (!view_.MayUse(name, false)) {
        ++faults;
        report_.Fix(Full(name), "this user cannot open it: taking the lock ends with " +
                              FailureWords({kPermissionDenied, step}),
                    ByOwner(name, "chmod a+r " + Full(name)));
      } else if (!view_.MayUse(name, true)) {
        ++faults;
        report_.Fix(Full(name), "this user can only read it: " + over_nfs,
                    WriteMend(name, false) + ", or remove it while no call is on (the next call creates it again)");
      } else if (shared_group_ && (facts.mode & 020) == 0) {
        ++faults;
        report_.Fix(Full(name), "its group cannot write it (mode " + Octal(facts.mode) + "): for the other nodes' calls " + over_nfs,
                    ByOwner(name, "chmod g+w " + Full(name)));
      } else if (shared_group_ && facts.kind == FileKind::kRegular && !ReportForeignGroup(name, facts, over_nfs)) {
        ++faults;
      }
      // A lock held now is looked at again before it counts (LookAgain).
      if (facts.kind == FileKind::kRegular) {
        if (std::optional<LockHolder> holder = view_.HeldBy(name)) {
          held_locks_.push_back({name, Full(name), *holder, LockFileOf(name)->wait_step});
        }
      }
    }
    // Created where the game directory lets this user, and in the
    // several-nodes set-up every node's user, create a file.
    if (ReportUncreatable("lock files", missing, "taking one ends with " +
                          (missing.empty() ? std::string() : FailureWords({kPermissionDenied, LockStep(missing.front())}))))
      ++faults;
    if (faults == 0)
      report_.Ok("lock files", std::to_string(present) + " there, each one this user can open and write" +
                                   (shared_group_ ? ", and its group too" : "") +
                                   " (the others are created in the game directory " + Full(".") + " when first taken)");
  }

  // The calls' holds CALL<n>.LCK. A player's call opens its slot's for
  // writing on any disk (its lock is a write lock), so one this user, or
  // with several nodes its group, cannot write ends every call of that
  // slot's player there. One held now is a call that runs, no stuck lock:
  // the hold ends with its call, however the call ends.
  void CheckCallHolds() {
    const CallsOnNow calls = FindCallsOnNow(files_);
    std::vector<std::string> missing;
    int present = 0, faults = 0;
    for (int slot = 1; slot <= kRosterSlots; ++slot) {
      const std::string name = CallHoldName(slot);
      const FileFacts facts = view_.Look(name);
      if (facts.kind == FileKind::kMissing) {
        missing.push_back(name);
        continue;
      }
      ++present;
      const std::string player = rows_ && !(*rows_)[slot].PlayerName.empty()
                                     ? (*rows_)[slot].PlayerName + " (slot " + SlotLetter(slot) + ")"
                                     : "slot " + std::string(1, SlotLetter(slot)) + "'s player";
      const std::string ends = "every call of " + player + " ends with ";
      if (facts.kind != FileKind::kRegular) {
        ++faults;
        report_.Fix(Full(name),
                    "no plain file: " + ends +
                        FailureWords({facts.kind == FileKind::kDirectory ? kBadFileName : kBadFileMode, kStepCallHold}),
                    "remove it while that player is not in a call (the next call creates it again)");
        continue;
      }
      const bool readable = view_.MayUse(name, false), writable = view_.MayUse(name, true);
      if (!readable || !writable) {
        ++faults;
        report_.Fix(Full(name),
                    std::string(!readable && !writable ? "this user cannot open it"
                                : !writable           ? "this user can only read it"
                                                      : "this user can only write it") +
                        ": " + ends + FailureWords({kPermissionDenied, kStepCallHold}),
                    WriteMend(name, false, "rw") + ", or remove it while that player is not in a call (the next call "
                                                   "creates it again)");
      } else if (shared_group_ && (facts.mode & 020) == 0) {
        ++faults;
        report_.Fix(Full(name),
                    "its group cannot write it (mode " + Octal(facts.mode) + "): a call of " + player +
                        " from another node's user ends with " + FailureWords({kPermissionDenied, kStepCallHold}),
                    ByOwner(name, "chmod g+w " + Full(name)));
      }
      if (calls[slot])
        report_.Note(Full(name), "held by the call of " + player + " that runs now" +
                                     (calls[slot]->empty() ? std::string() : ", since " + *calls[slot]) +
                                     ": a live call, no stuck lock (the hold ends with that call)");
    }
    if (ReportUncreatable("call holds", missing,
                          "a call of a player whose slot has none ends with " +
                              FailureWords({kPermissionDenied, kStepCallHold})))
      ++faults;
    if (faults == 0)
      report_.Ok("call holds", std::to_string(present) + " there, each one this user can open and write" +
                                   (shared_group_ ? ", and its group too" : "") +
                                   " (the others are created in the game directory " + Full(".") +
                                   " when a player's call first takes one)");
  }

  static int LockStep(const std::string& name) {
    return LockFileOf(name)->step;
  }

  void CheckErrorLogFile() {
    const std::string path = kErrorLogFile;
    const FileFacts facts = view_.Look(path);
    if (facts.kind != FileKind::kRegular) {
      report_.Fix(Full(path), "no plain file: the door cannot add the failures to it", "replace it with a plain file");
    } else if (!view_.MayUse(path, true)) {
      report_.Fix(Full(path), "this user cannot write it: failures go to standard error or syslog instead", WriteMend(path, false));
    } else {
      report_.Ok(Full(path), "the door can add to it");
    }
  }

  // What a program killed in the middle of rewriting a file leaves beside
  // it (env/paths.h), looked for beside each file by the name it is written
  // under, with the lock every writer of that file holds: a save under way
  // writes one too, so each is looked at again with the locks held now.
  void CheckLeftovers() {
    struct Place {
      std::string dir;
      std::vector<std::pair<std::string, std::string>> written;  // a file written there and its writers' lock
    };
    std::vector<Place> places;
    // flaninst writes the sysop's files under the roster lock.
    Place here{".", {{kRosterFile, kRosterLockFile}, {kRosterIdentityFile, kRosterLockFile},
                     {NameOf(DoorPath(kColourFile)), kRosterLockFile}, {NameOf(DoorPath(kHallOfFameFile)), kRosterLockFile}}};
    for (int slot = 1; slot <= kRosterSlots; ++slot) here.written.push_back({HistoryFileName(slot), HistoryLockName(slot)});
    places.push_back(here);
    for (const std::string& sysop_file : {config_path_, settings_path_}) {
      const std::string dir = DirectoryOf(sysop_file);
      if (dir == ".") {
        places.front().written.push_back({NameOf(sysop_file), kRosterLockFile});
      } else {
        places.push_back({dir, {{NameOf(sysop_file), kRosterLockFile}}});
      }
    }
    if (bulletin_dir())
      places.push_back({*bulletin_dir(), {{NameOf(ConfiguredPath(files_, config_->BulletinDir, config_->BulletinFile)), kBulletinLockFile}}});
    std::vector<Leftover> found;
    for (const Place& place : places) {
      for (const std::string& name : view_.Names(place.dir)) {
        for (const auto& [file, lock] : place.written) {
          if (!IsTemporaryOf(name, file)) continue;
          const std::string path = place.dir == "." ? name : place.dir + "/" + name;
          found.push_back({path, Full(path), file, lock});
        }
      }
    }
    if (found.empty()) report_.Ok("temporary files", "none left over");
    LookAgain(report_, view_, held_locks_, found);
  }

  // The last failures in flan.err, in words.
  void ExplainErrorLog() {
    const std::string path = kErrorLogFile;
    if (view_.Look(path).kind != FileKind::kRegular || !view_.MayUse(path, false)) return;
    std::optional<std::string> text;
    try {
      text = files_.Read(path);
    } catch (const FileError&) {
      return;
    }
    if (!text) return;
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(*text))
      if (!line.empty()) lines.push_back(line);
    constexpr size_t kShown = 5;
    const size_t from = lines.size() > kShown ? lines.size() - kShown : 0;
    if (lines.empty()) return;
    io_.out << "The last " << (lines.size() - from) << " of " << lines.size() << " failures in " << Full(path) << ":\n";
    for (size_t i = from; i < lines.size(); ++i) {
      const std::optional<ErrorLogEntry> entry = ParseErrorLogLine(lines[i]);
      if (!entry) {
        report_.Note(Full(path), "\"" + lines[i] + "\" is no failure line of the door");
        continue;
      }
      report_.Note(entry->date + " " + entry->time, FailureWords(entry->error));
    }
  }

  ToolStreams io_;
  Files& files_;
  FileView& view_;
  const DirectoryCheck& is_directory_;
  Report report_;
  std::string config_path_ = "flan.cfg";
  std::optional<DoorConfig> config_;
  std::optional<ConfigValues> values_;
  // The settings file beside flan.cfg: where it is, its text, what the door
  // takes from it, or the failure reading it ends a call with.
  std::string settings_path_ = kSettingsFileName;
  std::optional<std::string> settings_text_;
  MoreSettings more_;
  std::optional<DoorError> settings_failure_;
  std::vector<HeldLock> held_locks_;  // lock files held at the first look
  std::optional<RosterRows> rows_;  // the roster as the door read it
  bool shared_group_ = false;
  // The game directory is its group's to write, with the set-group-ID bit.
  bool game_directory_shared_ = false;
};

}  // namespace

int CheckNode(const std::string& config, ToolStreams io, Files& files, FileView& view,
              const DirectoryCheck& is_directory) {
  return NodeCheck(io, files, view, is_directory).Run(config);
}

}  // namespace flan::tools
