// The call's start and its end side by side: StartUp reads the command
// tail, flan.cfg and the BBS's drop file, has the caller's line opened
// (serial_line.cpp) and starts the session clock; RunDoor runs the game
// and is the one place that catches every exit.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <new>
#include <string>

#include "door/setup/config.h"
#include "door/setup/settings_file.h"
#include "door/session/door.h"
#include "door/base/items.h"
#include "door/base/steps.h"
#include "door/base/text.h"
#include "env/paths.h"

namespace flan {

bool Door::IsDirectory(const std::string& path) {
  try {
    files().Read(path, Links::kFollow);
  } catch (const FileError& e) {
    return e.errno_value == EISDIR;
  }
  return false;
}

void Door::StartUp(const CommandLine& command) {
  starting_ = true;
  forced_charset_ = command.ForcedCharset;
  command_drop_file_ = command.DropFile;
  LocalClear();
  std::string tail = Upper(TrimmedLeft(command.Tail));
  LocalTime now = env_.clock().Now();
  env_.random().Seed(now.hour * 3600.0 + now.minute * 60.0 + now.second + now.fraction);
  LocalColour(13, 0);

  const std::string config_path = ConfigPathForTail(command.Tail);
  if (tail == "LOCAL") {
    session_.LocalSession = true;
    session_.RateText = "Local";
    session_.MinutesText = "999";
  }

  std::optional<std::string> config = ReadConfigText(files(), config_path);
  if (!config) MissingConfigExit(config_path);
  // Line 2 names the caller's drop file even in a file that fails later
  // on, for a report of that failure to find the caller.
  if (const std::vector<std::string> lines = SplitLines(*config); lines.size() >= 2) drop_file_dir_ = lines[1];
  config_ = ParseDoorConfig(*config);
  // The settings flan.cfg has no line for, in the file beside it.
  if (std::optional<std::string> more = ReadSettingsText(files(), SettingsFilePath(files().Resolve(config_path))))
    settings_ = ParseSettingsFile(*more).settings;

  // The drop file: the one the command line names, else configuration line
  // 2, each either the file itself or the directory that holds it.
  std::string where = command.DropFile ? *command.DropFile : config_.DropFileDir;
  session_.DropFilePath = ForwardSlashes(DropFileKindOf(where) == DropFileKind::kNone ? where + "/DORINFO1.DEF" : where);

  if (command.Rlogin) {
    // The board's caller plays in colour on an ANSI terminal; the name,
    // the minutes and the charset come once the entrance has judged the
    // handshake.
    session_.GraphicsMode = "COLOR";
    session_.MinutesText = "60";
    OpenRloginLine();
  } else if (tail == "LOCAL") {
    session_.StatusName = config_.LocalName;
  } else {
    // What -D names is either a drop file or the directory of one; a name
    // of no known kind is never taken for a directory it is not.
    if (command.DropFile && DropFileKindOf(where) == DropFileKind::kNone) {
      size_t slash = where.find_last_of("/\\");
      std::string named = slash == std::string::npos ? JoinPath("", where)
                                                     : JoinPath(where.substr(0, slash + 1), where.substr(slash + 1));
      if (!IsDirectory(named)) UnknownDropFileExit(where);
    }
    DropFileFound drop = FindDropFile(files(), where);
    session_.DropFilePath = drop.tried.front();
    if (!drop.lines) MissingDropFileExit(drop.tried, !IsDirectory(DirectoryOf(drop.tried.front())));
    DropFileFacts facts = ReadDropFile(drop.kind, std::move(*drop.lines), settings_);
    session_.CallerName = CallerNameOf(facts);
    session_.StatusName = session_.CallerName;
    session_.GraphicsMode = facts.GraphicsMode;
    session_.MinutesText = facts.MinutesText;
    if (facts.LocalSession) {
      session_.LocalSession = true;
      session_.RateText = "Local";
    }
    if (!session_.LocalSession) {
      OpenCallerLine(facts);
      SettleCharset(command.ForcedCharset);
    }
  }
  starting_ = false;
  f10_enabled_ = true;
  StartSessionClock();
}

void Door::OpenCallerLineForReport() {
  if (!starting_ || line_ != nullptr || session_.LocalSession) return;
  starting_ = false;
  // The drop file as start-up would have found it: -D, else line 2 of
  // flan.cfg. Without one nobody knows where the caller is, and the report
  // stays on the console.
  const std::optional<std::string> where = command_drop_file_ ? command_drop_file_ : drop_file_dir_;
  if (!where) return;
  try {
    DropFileFound drop = FindDropFile(files(), *where);
    if (!drop.lines) return;
    const DropFileFacts facts = ReadDropFile(drop.kind, std::move(*drop.lines), settings_);
    // Only the standard streams are both the console and the caller's line.
    const bool standard_streams = facts.Kind == Handover::kNone && (facts.PortName.empty() || facts.PortName[0] != '/');
    if (facts.LocalSession || !standard_streams) return;
    session_.GraphicsMode = facts.GraphicsMode;
    OpenCallerLine(facts);
    SettleCharset(forced_charset_);
  } catch (const DoorError&) {
    // The same failure again, or another: the first is the one reported.
  } catch (const FileError&) {
  }
}

ExitReason RunDoor(const CommandLine& command, Env& env, const SessionFlow& flow) {
  Door door(env);
  ExitReason reason = ExitReason::kErrorTrap;
  try {
    try {
      door.StartUp(command);
      flow(door);
      door.ReturnToBbs();
    } catch (const DoorError& e) {
      door.ErrorTrap(e);
    } catch (const WaitInterrupted&) {
      // A termination signal ended a wait for a file: the same end as a
      // signal during a key wait.
      door.CarrierLost();
    } catch (const WaitFailed& e) {
      door.ErrorTrap({ErrorNumberForErrno(e.errno_value), kStepWait});
    } catch (const FileError& e) {
      door.ErrorTrap({ErrorNumberForErrno(e.errno_value), 0});
    } catch (const std::bad_alloc&) {
      door.ErrorTrap({kOutOfMemory, kStepUnexpected});
    } catch (const std::exception&) {
      door.ErrorTrap({kCannotContinue, kStepUnexpected});
    }
  } catch (const DoorExit& exit) {
    reason = exit.reason;
  } catch (const DoorError&) {
    reason = ExitReason::kErrorTrap;
  }
  door.RestoreLocalScreen();
  return reason;
}

}  // namespace flan
