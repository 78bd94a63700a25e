// The sysop's terminal on the standard streams: raw mode while the door
// runs, code page 437 translated to UTF-8 where the locale asks for it, and
// keys decoded into the PC's characters and scan codes.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "env/env.h"
#include "codecs/cp437.h"
#include "codecs/key_decoder.h"
#include "platform/poll_set.h"
#include "platform/posix_io.h"
#include "platform/posix_stream.h"

namespace flan {

class PosixConsole : public Console {
 public:
  PosixConsole(int in, int out, bool utf8, Clock& clock);
  ~PosixConsole() override { Release(); }
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void Write(std::string_view bytes) override;
  void Flush() override;
  size_t Unsent() const override { return output_.Unsent(); }
  std::optional<Key> ReadKey() override;
  bool HasScreen() const override { return has_screen_; }

  // Adds to a wait what it watches on the console: the keyboard when
  // `keys`, room while output waits, and the moments the decoder and a
  // screen that stopped taking its output (`still_limit` seconds) are due.
  void Watch(PollSet& poll, double now, bool keys, double still_limit);
  // What the wait's poll saw: room is used at once; the answer ReadKey
  // gives stands until it is due again. Returns true when it is news for
  // the door (the keyboard woke it).
  bool AfterPoll(const PollSet& poll, double now, bool keys);
  // Whether output waits that the screen may still take.
  bool Writing() const { return output_.RoomFd() >= 0; }
  // A screen that took nothing for `limit` seconds is written to no more.
  void CheckStill(double now, double limit);
  // True once the keyboard's terminal hung up, or the standard input came
  // to its end (also where no keyboard is read: a closed socket or pipe,
  // /dev/null), as a wait for keys finds out.
  bool TerminalLost() const { return terminal_lost_; }
  void CloseKeyboard();

  // Gives the standard streams back as they were found; afterwards
  // nothing is written and no key is read.
  void Release();
  // The caller takes the standard streams: the local side's output not yet
  // written (the start-up's clear and colour) is dropped, not sent to the
  // caller, and the streams are given back for the line to set up.
  void HandToCaller();

 private:
  // Raw mode and keys read without waiting, at the first output or key wait: a
  // remote call on the standard streams hands them to the line before,
  // so the terminal's mode is set once, by the line.
  void TakeTerminal();

  int in_, out_;
  Clock& clock_;
  bool out_tty_;
  bool translate_;
  // A terminal in a locale that is not UTF-8: bytes 128-159 are hidden.
  bool eight_bit_terminal_;
  Cp437ToUtf8 translator_;
  KeyDecoder decoder_;
  termios saved_{};
  bool raw_ = false;
  bool taken_ = false;
  int keyboard_ = -1;
  // The keyboard and the screen as the door reads and writes them, from the
  // moment it takes the terminal.
  SharedStream keyboard_stream_;
  SharedStream screen_;
  bool has_screen_ = true;
  bool terminal_lost_ = false;
  // Without a keyboard: the standard input is /dev/null or a file.
  bool input_ended_ = false;
  Outlet output_;
  Intake intake_;
};

}  // namespace flan
