// The caller's line: a serial device, a pseudo-terminal, the standard
// streams a BBS hands over (a terminal, pipes or a socket), or a descriptor
// the BBS left open for the door. Raw mode at the session's speed and
// framing on a terminal while the door runs; the settings found are given
// back at the end without dropping DTR. On a telnet socket the codec keeps
// the client's commands out of the caller's keys. Keys are decoded from
// the terminal's sequences; for a UTF-8 terminal the screens' code page 437
// goes out as UTF-8 and typed characters come back as code page 437.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "env/env.h"
#include "codecs/cp437.h"
#include "codecs/key_decoder.h"
#include "platform/posix_io.h"
#include "platform/poll_set.h"
#include "platform/posix_modem.h"
#include "platform/posix_signals.h"
#include "platform/posix_stream.h"
#include "codecs/telnet.h"

namespace flan {

class PosixLine : public Line {
 public:
  // Takes `in` and `out` (the same descriptor for a device); `owned`: a
  // descriptor the door closes at the end (a device it opened, or the one
  // the BBS left to it). A connection is never shut down: the BBS may
  // still hold it.
  PosixLine(int in, int out, bool owned, SignalWatch& signals, std::string name);
  ~PosixLine() override;
  PosixLine(const PosixLine&) = delete;
  PosixLine& operator=(const PosixLine&) = delete;

  // Raw mode at `settings`' speed and framing on every terminal among the
  // descriptors. Throws FileError when the settings cannot be applied.
  void Configure(const LineSettings& settings);
  // Telnet on the line from now on; the server's offers go out with the
  // first flush, ahead of everything else.
  void UseTelnet(TelnetCodec::Role role);

  void Write(std::string_view bytes) override;
  bool Flush() override;
  size_t Unsent() const override { return output_.Unsent(); }
  std::optional<TerminalEvent> Read() override;
  uint64_t MarkOutput() override;
  uint64_t LastReadAfterMarks() const override { return last_read_after_; }
  void UseCharset(Charset charset) override;
  void AskCursorPosition(std::string_view question) override;
  bool Carrier() override;
  void RaiseDtr() override;
  std::string ReadRaw() override;
  void StartKeys(std::string_view first_keys) override;

  // True once for a hang-up that no wait has reported yet: that wait ends
  // at once, later ones block as usual (a dead line cannot wake them).
  bool TakeNewHangUp();
  // Adds to a wait what it watches on the line: the caller's bytes when
  // `input` (else the caller's hang-up alone), room while output waits,
  // the modem lines, and the moments the decoder and a line that stopped
  // taking its output (`still_limit` seconds) are due.
  void Watch(PollSet& poll, double now, bool input, double still_limit);
  // What the wait's poll saw (`timed_out`: nothing was ready): room is
  // used at once, a hang-up marked; the answers Read and Carrier give stand
  // until they are due again. Returns true when it is news for the door:
  // bytes, a hang-up or a change of the modem lines.
  bool AfterPoll(const PollSet& poll, double now, bool input);
  // Whether output waits that the line may still take.
  bool Writing() const { return RoomFd() >= 0; }
  // A line that took nothing for `limit` seconds is hung up: its output
  // is dropped and the caller counts as gone.
  void CheckStill(double now, double limit);

 private:
  struct Saved {
    int fd;
    termios saved;
  };
  // The descriptor to watch for bytes, or -1 once the line hung up.
  int InputFd() const { return hung_up_ ? -1 : in_; }
  // The descriptor to poll for room while output waits, or -1.
  int RoomFd() const { return hung_up_ ? -1 : output_.RoomFd(); }
  // Carrier detect cannot wake poll. Where the device reports modem-line
  // changes, a ModemWatch wakes the wait through its descriptor; elsewhere
  // a wait on a line with modem lines looks every tenth of a second.
  int ModemWatchFd() const { return modem_watch_ && !hung_up_ ? modem_watch_->fd() : -1; }
  bool PollsModemLines() const { return modem_lines_ && !hung_up_ && !modem_watch_; }
  void MarkHungUp() {
    hung_up_ = true;
    hangup_reported_ = true;
  }
  // Reads what the kernel holds into the decoder, as far as the intake
  // allows; false when nothing was read.
  bool TakeBytes(double now);
  // The caller's bytes that have arrived: read, or waiting in the kernel.
  uint64_t Arrived() const;
  // Notes the moments of the marks whose output the line has handed on:
  // the caller's first `arrived` bytes came before each.
  void NoteHandOffs(uint64_t arrived);
  // Counts the marks whose arrival limits the bytes read have reached.
  void ReachLimits();

  int in_, out_;
  bool owned_;
  SignalWatch& signals_;
  std::string name_;
  // The line as the door reads and writes it (posix_stream.h): one stream
  // for a device, two for the standard streams.
  SharedStream in_stream_, out_stream_;
  std::vector<Saved> terminals_;
  bool modem_lines_ = false;
  std::unique_ptr<ModemWatch> modem_watch_;
  bool hung_up_ = false;
  bool hangup_reported_ = false;
  std::optional<TelnetCodec> telnet_;
  bool utf8_ = false;
  // The raw start of an rlogin line: bytes read and not yet handed out.
  bool raw_ = false;
  std::string raw_bytes_;
  Cp437ToUtf8 translator_;
  KeyDecoder decoder_;
  Outlet output_;
  Intake intake_;
  Answer carrier_up_;  // the last look found the caller there
  // Marks of the output (MarkOutput). A mark is made, then handed on when
  // the output reaches its place; then every byte from the caller below its
  // limit (the bytes read so far and those the kernel held) arrived before
  // it. Reads stop at a limit, so that each read's bytes arrived on one
  // side of every mark, and the decoder's bytes carry from which read on
  // how many marks had passed.
  uint64_t marks_made_ = 0;
  std::deque<uint64_t> unhanded_;  // the output places of marks not handed on yet
  std::deque<uint64_t> limits_;    // arrival limits of marks handed on, not yet read past
  uint64_t marks_reached_ = 0;     // marks whose limit the reads have reached
  uint64_t bytes_read_ = 0;        // the caller's bytes, as read (telnet's included)
  uint64_t bytes_decoded_ = 0;     // bytes fed to the decoder
  // From which byte fed to the decoder on how many marks had passed, the
  // first entry being that of the next event.
  std::deque<std::pair<uint64_t, uint64_t>> passed_from_;
  uint64_t last_read_after_ = 0;
};

}  // namespace flan
