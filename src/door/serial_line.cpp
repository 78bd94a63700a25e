// The caller's line: opening it as the drop file says (a port, a device or
// a descriptor the BBS left open), the carrier check every send and wait
// runs, and the exit when the caller hangs up.
#include <cerrno>
#include <limits>
#include <string>

#include "door/door.h"
#include "door/items.h"
#include "door/steps.h"

namespace flan {

namespace {
// A register address of COM3.DEF or COM4.DEF: the number value of the
// line, which must fit the field it goes into.
int PortAddress(const std::string& line) {
  double value = NumberValue(line);
  if (!(value > std::numeric_limits<int>::min() - 1.0 && value < std::numeric_limits<int>::max() + 1.0))
    Fail(kBadData, kStepPortDefFile);
  return static_cast<int>(value);
}

}  // namespace

void Door::OpenSerialLine(const std::vector<std::string>& drop_lines) {
  std::string text;
  for (const std::string& line : drop_lines) text += line + "\r\n";
  OpenCallerLine(ReadDropFile(DropFileKind::kDorinfo, text));
}

void Door::OpenCallerLine(const DropFileFacts& facts) {
  Session.PortName = facts.PortName;
  if (Session.PortName == "COM3" || Session.PortName == "COM4") {
    std::string name = Session.PortName + ".DEF";
    std::optional<std::string> def;
    try {
      def = files().Read(files().Resolve(name), Links::kFollow);
    } catch (const FileError& e) {
      Fail(ErrorNumberForErrno(e.errno_value), kStepPortDefFile);
    }
    if (!def) Fail(kFileNotFound, kStepPortDefFile);
    std::vector<std::string> l = SplitLines(*def);
    if (l.size() < 2) Fail(kReadPastEnd, kStepPortDefFile);
    Session.ModemControlPort = PortAddress(l[0]);
    Session.ModemStatusPort = PortAddress(l[1]);
  } else if (Session.PortName == "COM1") {
    Session.ModemControlPort = 1020;
    Session.ModemStatusPort = 1022;
  } else if (Session.PortName == "COM2") {
    Session.ModemControlPort = 764;
    Session.ModemStatusPort = 766;
  }
  Session.CallerRate = facts.CallerRate;
  Session.PortRate = Config.PortRate == "NO" || Config.PortRate == "no" ? Session.CallerRate : Config.PortRate;
  if (Session.GraphicsMode == "COLOR") UseColourCodes();
  if (Session.GraphicsMode == "MONO") UseMonoCodes();
  Session.LineParams = facts.EvenParity7Bits ? ",E,7,1,CS,DS,CD" : ",N,8,1,CS,DS,CD";
  Session.RateText = Session.CallerRate;

  LineSettings settings;
  // A port named by its device path is opened as it is; every other name is
  // the caller on the standard streams, as Linux BBSes hand callers over.
  if (!Session.PortName.empty() && Session.PortName[0] == '/') settings.device = Session.PortName;
  settings.handle = facts.Handle;
  settings.socket = facts.Kind == Handover::kSocketHandle;
  // A socket has no speed or framing to set.
  if (!settings.socket) settings.rate = Session.PortRate;
  settings.even_parity_7_bits = Session.LineParams[1] == 'E';
  try {
    line_ = &env_.OpenLine(settings);
  } catch (const FileError& e) {
    // A caller who hangs up while the line is being set up has simply gone
    // (the terminal then answers EIO): a lost carrier, not a failure.
    if (env_.HangupSignalled()) CarrierLost();
    if (settings.handle >= 0) {
      // The BBS's descriptor: not open, not the socket it should be, or a
      // device that takes no settings.
      if (e.errno_value == EBADF) Fail(kDeviceUnavailable, kStepHandleNotOpen);
      if (e.errno_value == ENOTSOCK) Fail(kDeviceUnavailable, kStepHandleNotSocket);
      Fail(kCommPortError, kStepHandleSetUp);
    }
    int number = e.errno_value == ENOENT ? kDeviceUnavailable : ErrorNumberForErrno(e.errno_value);
    if (number == kFileAccessError) number = kCommPortError;
    Fail(number, kStepOpenLine);
  }
}

void Door::CheckCarrier() {
  if (trap_running_) return;
  if (env_.HangupSignalled() && !leaving_) CarrierLost();
  if (line_ == nullptr) return;
  if (!line_->Carrier()) CarrierLost();
}

void Door::CarrierLost() {
  leaving_ = true;
  LocalScrollRegion(1, 25);
  LocalClear();
  WriteLocal("\r\n\r\n\r\n\r\n");
  LocalColour(12, 0);
  int column = static_cast<int>((51 - static_cast<int>(Config.BbsName.size())) / 2);
  if (column < 1) column = 1;
  WriteLocal("\x1b[" + std::to_string(column) + "G" + "Carrier Dropped - Returning to " + Config.BbsName +
             "\r\n");
  LeaveDoor(ExitReason::kCarrierLost);
}

}  // namespace flan
