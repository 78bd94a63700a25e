// The caller's line: opening it as the drop file says (a port, a device or
// a descriptor the BBS left open), and the carrier check every send and
// wait runs.
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "door/session/door.h"
#include "door/base/items.h"
#include "door/base/steps.h"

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
  OpenCallerLine(ReadDropFile(DropFileKind::kDorinfo, drop_lines));
}

void Door::OpenCallerLine(const DropFileFacts& facts) {
  session_.PortName = facts.PortName;
  if (session_.PortName == "COM3" || session_.PortName == "COM4") {
    std::string name = session_.PortName + ".DEF";
    std::optional<std::string> def;
    try {
      def = ReadAnyCase(files(), name, Links::kFollow);
    } catch (const FileError& e) {
      Fail(ErrorNumberForErrno(e.errno_value), kStepPortDefFile);
    }
    if (!def) Fail(kFileNotFound, kStepPortDefFile);
    std::vector<std::string> l = SplitLines(*def);
    if (l.size() < 2) Fail(kReadPastEnd, kStepPortDefFile);
    session_.ModemControlPort = PortAddress(l[0]);
    session_.ModemStatusPort = PortAddress(l[1]);
  } else if (session_.PortName == "COM1") {
    session_.ModemControlPort = 1020;
    session_.ModemStatusPort = 1022;
  } else if (session_.PortName == "COM2") {
    session_.ModemControlPort = 764;
    session_.ModemStatusPort = 766;
  }
  session_.CallerRate = facts.CallerRate;
  if (config_.PortRate == "NO" || config_.PortRate == "no") {
    if (facts.CallerRate != 0) session_.PortRate = facts.CallerRate;
  } else {
    session_.PortRate = PortRateOf(config_.PortRate);
  }
  if (session_.GraphicsMode == "COLOR") UseColourCodes();
  if (session_.GraphicsMode == "MONO") UseMonoCodes();
  session_.EvenParity7Bits = facts.EvenParity7Bits;
  session_.RateText = facts.CallerRate == 0 ? "" : std::to_string(facts.CallerRate);

  LineSettings settings;
  // A port named by its device path is opened as it is; every other name is
  // the caller on the standard streams, as Linux BBSes hand callers over.
  if (!session_.PortName.empty() && session_.PortName[0] == '/') settings.device = session_.PortName;
  settings.handle = facts.Handle;
  settings.socket = facts.Kind == Handover::kSocketHandle;
  // A socket has no speed or framing to set.
  if (!settings.socket) settings.rate = session_.PortRate;
  settings.even_parity_7_bits = session_.EvenParity7Bits;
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

namespace {
// How long the caller's terminal has to report where a probe left its
// cursor; a terminal that does not answer is taken for code page 437.
constexpr double kCharsetProbeSeconds = 0.3;
// From column 1, the two bytes of e acute in UTF-8 and the question where
// the cursor stands, then a carriage return and blanks over what the two
// bytes showed. A terminal that decodes UTF-8 shows one character and
// reports column 2; one that shows code page 437 shows two and reports 3.
const std::string kCharsetProbe = "\r\xC3\xA9\x1b[6n\r  \r";
}  // namespace

std::optional<int> Door::AskCursorColumn() {
  line_->AskCursorPosition(kCharsetProbe);
  const double until = env_.clock().Monotonic() + kCharsetProbeSeconds;
  asking_cursor_ = true;
  cursor_report_.reset();
  // The answer comes through the ordinary wait and key decoder; keys typed
  // meanwhile stay queued. The local keyboard waits until start-up is done,
  // so that F10 pressed now still counts as F10.
  for (;;) {
    ReadLineAhead();
    if (cursor_report_ || !line_->Carrier() || env_.HangupSignalled()) break;
    if (env_.clock().Monotonic() >= until) break;
    env_.Wait({.deadline = until, .caller = true});
  }
  asking_cursor_ = false;
  // A hang-up or a signal ends the call at the door's next check.
  if (!cursor_report_) return std::nullopt;
  return cursor_report_->column;
}

void Door::SettleCharset(std::optional<Charset> forced) {
  if (line_ == nullptr) return;
  Charset charset = Charset::kCp437;
  if (forced) {
    charset = *forced;
  } else if (AskCursorColumn() == 2) {
    charset = Charset::kUtf8;
  }
  line_->UseCharset(charset);
}

namespace {
// The whole handshake comes within this, or the board is refused.
constexpr double kRloginSeconds = 10;
}  // namespace

void Door::OpenRloginLine() {
  session_.PortName = "rlogin";
  UseColourCodes();
  LineSettings settings;
  settings.rlogin = true;
  try {
    line_ = &env_.OpenLine(settings);
  } catch (const FileError& e) {
    if (env_.HangupSignalled()) CarrierLost();
    Fail(ErrorNumberForErrno(e.errno_value), kStepOpenLine);
  }
  RloginHandshake& handshake = session_.Rlogin.emplace();
  const double until = env_.clock().Monotonic() + kRloginSeconds;
  for (;;) {
    handshake.Feed(line_->ReadRaw());
    if (handshake.Ended()) break;
    if (!line_->Carrier() || env_.HangupSignalled()) CarrierLost();
    if (env_.clock().Monotonic() >= until) break;
    env_.Wait({.deadline = until, .caller = true});
  }
  // The NUL puts the board's client into its data mode, so that a refusal's
  // line shows there as well as the game.
  line_->Write(rlogin::kAccepted);
  line_->StartKeys(handshake.Complete() ? handshake.input() : "");
  line_->Flush();
}

void Door::SendToLineOnly(std::string_view bytes) {
  if (line_ == nullptr) return;
  line_->Write(bytes);
  line_->Flush();
}

void Door::ServeBoard(const std::string& board_name, int minutes, std::unique_ptr<FileLock> place) {
  board_place_ = std::move(place);
  config_.BbsName = board_name;
  session_.MinutesText = std::to_string(minutes);
  session_.SessionDeadline = session_.SessionStart + SecondsAllowed(session_.MinutesText);
}

void Door::CheckCarrier() {
  if (trap_running_) return;
  if (env_.HangupSignalled() && !leaving_) CarrierLost();
  if (line_ == nullptr) return;
  if (!line_->Carrier()) CarrierLost();
}

}  // namespace flan
