// Every way out of a call. Each ends in LeaveDoor, which throws DoorExit to
// the program entry; destructors there close the files, restore the
// terminal and keep DTR up.
#include <cstdio>
#include <string>

#include "door/session/door.h"
#include "door/base/error_log.h"
#include "door/base/steps.h"
#include "env/paths.h"

namespace flan {

namespace {
const std::string kClosing = "\xAE Closing the Flanbash Door and Returning to BBS -- Please Wait \xAF";

const char* MessageLine(int number) {
  switch (number) {
    case 7: return "error 7 Out of memory";
    case 17: return "error 17 Can't continut ";
    case 53: return "error 53, File not found";
    case 54: return "error 54, Bad file mode ";
    case 55: return "error 55 File already open";
    case 57: return "error 57, Comm Port I/O Error";
    case 64: return "error 64, Bad file name specified";
    case 68: return "error 68, Device unavailable:";
    case 70: return "error 70, Permission denied";
    case 76: return "error 76, Path does not exist:";
    default: return nullptr;
  }
}
}  // namespace

void Door::FlushScreens() {
  env_.console().Flush();
  if (line_ != nullptr) line_->Flush();
}

std::unique_ptr<FileLock> DoorFiles::Lock(const std::string& path) {
  door_.FlushScreens();
  return FilesWrapper::Lock(path);
}

std::string Door::CallNote(ExitReason reason) {
  std::string how;
  switch (reason) {
    case ExitReason::kReturned: how = "returned to the BBS"; break;
    case ExitReason::kSysopReturn: how = "sent back by the sysop (F10)"; break;
    case ExitReason::kInputTimeout: how = "timed out (no key for five minutes)"; break;
    case ExitReason::kCarrierLost: how = "hung up"; break;
    case ExitReason::kTimeLimit: how = "out of time"; break;
    case ExitReason::kErrorTrap:
      how = trapped_ ? "failed (error " + std::to_string(trapped_->number) + " at step " +
                           std::to_string(trapped_->step) + ")"
                     : "failed";
      break;
    case ExitReason::kMissingConfig: how = "failed (no configuration file)"; break;
    case ExitReason::kMissingDropFile: how = "failed (no drop file)"; break;
  }
  if (!call_ending_.empty()) how = reason == ExitReason::kReturned ? call_ending_ : call_ending_ + ", then " + how;
  std::string note = "flanbash: call of ";
  const std::string& who = played_name_.empty() ? session_.CallerName : played_name_;
  note += who.empty() ? "an unnamed caller" : "\"" + who + "\"";
  if (session_.LocalSession) {
    note += " at the local console";
  } else if (!session_.PortName.empty()) {
    note += " on " + session_.PortName;
  }
  if (!session_.DropFilePath.empty()) note += " (drop file " + session_.DropFilePath + ")";
  if (const std::optional<std::string> from = env_.CallerAddress()) note += " from " + *from;
  const long seconds = static_cast<long>(env_.clock().Monotonic() - started_at_);
  note += ": " + std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s, " + how;
  return note;
}

void Door::LeaveDoor(ExitReason reason) {
  leaving_ = true;
  env_.LogToSystem(CallNote(reason), LogPriority::kNote);
  env_.FinishOutput();
  if (line_ != nullptr) line_->RaiseDtr();
  throw DoorExit{reason};
}

void Door::RestoreLocalScreen() {
  // The sysop's prompt follows the last line written, so that a leaving or
  // failure message stays on the screen; the status line's two rows below
  // the game's region are cleared to the terminal's own colours. Giving the
  // whole screen back to scrolling moves the cursor home, so its place is
  // saved around it.
  WriteLocal("\x1b" "7\x1b[r\x1b[0m\x1b[24;1H\x1b[2K\x1b[25;1H\x1b[2K\x1b" "8\x1b[0m\x1b[?25h");
  env_.FinishOutput();
}

void Door::ReturnToBbs() {
  leaving_ = true;
  ClearScreen();
  SendLeavingMessage();
  LeaveDoor(ExitReason::kReturned);
}

void Door::SendLeavingMessage() {
  SendLine();
  SendWhiteLine("\xAE Leaving Flanbash and Returning to " + config_.BbsName + " -- Please Wait \xAF");
  Line();
}

void Door::SysopReturn() {
  leaving_ = true;
  SendLine();
  Line();
  SendRedLine("Sysop has requested that you return to ");
  Line();
  SendYellowLine(config_.BbsName);
  Line();
  Line();
  CloseDoor(ExitReason::kSysopReturn);
}

void Door::ErrorTrap(const DoorError& error) {
  // A caller who hangs up while the trap reports must not keep the failure
  // out of flan.err: the trap finishes its messages into the dead line.
  leaving_ = true;
  trap_running_ = true;
  OpenCallerLineForReport();
  if (const char* message = MessageLine(error.number)) Line(message);
  Line("Please notify SYSOP: Pgm failure in " + session_.ProgramName);
  Line("Error " + NumberText(error.number) + " in line " + NumberText(error.step));
  LogFailure(error);
  trapped_ = error;
  CloseDoor(ExitReason::kErrorTrap);
}

void Door::CloseDoor(ExitReason reason) {
  Line();
  SendWhiteLine(kClosing);
  Line();
  LeaveDoor(reason);
}

void Door::LogFailure(const DoorError& error) { AppendFailureLine(env_, session_.ProgramName, error); }

void Door::CarrierLost() {
  leaving_ = true;
  LocalScrollRegion(1, 25);
  LocalClear();
  WriteLocal("\r\n\r\n\r\n\r\n");
  LocalColour(12, 0);
  int column = static_cast<int>((51 - static_cast<int>(config_.BbsName.size())) / 2);
  if (column < 1) column = 1;
  WriteLocal("\x1b[" + std::to_string(column) + "G" + "Carrier Dropped - Returning to " + config_.BbsName +
             "\r\n");
  LeaveDoor(ExitReason::kCarrierLost);
}

void Door::MissingConfigExit(const std::string& path) {
  leaving_ = true;
  OpenCallerLineForReport();
  ClearScreen();
  ShowAt(13, 5, kMissingConfigText);
  ShowAt(15, 5, " The path I have is :" + path);
  // A sysop who started the door at the console must still be able to read
  // this once the door has ended, and the BBS must learn that the door
  // could not run: the leaving message follows without clearing the
  // screen, flan.err gets a line and the exit status is a failure.
  LogFailure({kFileNotFound, kStepConfigOpen});
  Line();
  SendLeavingMessage();
  LeaveDoor(ExitReason::kMissingConfig);
}

void Door::MissingDropFileExit(const std::vector<std::string>& tried, bool directory_missing) {
  leaving_ = true;
  LocalClear();
  LocalCursor(13, 5);
  LocalWrite(" I cannot find your callinfo file\r\n");
  LocalCursor(15, 5);
  LocalWrite(" The path I have is :" + session_.DropFilePath + "\r\n");
  if (tried.size() > 1) {
    // In a directory the door looks for every kind it reads.
    std::string names;
    for (size_t i = 0; i < tried.size(); ++i) {
      names += (i == 0 ? "" : i + 1 == tried.size() ? " and " : ", ") + NameOf(tried[i]);
    }
    LocalCursor(16, 5);
    LocalWrite(" I looked there for " + names + ", in any case\r\n");
  }
  // As with a missing flan.cfg, the sysop must still read this once the
  // door has ended, flan.err gets a line, and the BBS learns that the door
  // did not run.
  LogFailure({directory_missing ? kPathNotFound : kFileNotFound, kStepDropFileOpen});
  Line();
  SendLeavingMessage();
  LeaveDoor(ExitReason::kMissingDropFile);
}

void Door::UnknownDropFileExit(const std::string& path) {
  // Taken for a directory, such a name would only show a missing
  // DORINFO1.DEF; the sysop must learn what the name should have been, and
  // the BBS that the door did not run.
  LocalClear();
  LocalCursor(13, 5);
  LocalWrite(" -D names " + path + ", which is no drop file I can read\r\n");
  LocalCursor(15, 5);
  LocalWrite(" It must be DORINFOn.DEF, DOOR32.SYS, DOOR.SYS or a directory holding one\r\n");
  ErrorTrap({kBadFileName, kStepDropFileName});
}

}  // namespace flan
