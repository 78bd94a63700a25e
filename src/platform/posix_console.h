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
  std::string ReadKey() override;
  bool HasScreen() const override { return has_screen_; }

  // The descriptor to poll for room while output waits, or -1.
  int RoomFd() const { return output_.RoomFd(); }
  // What a wait's poll saw on RoomFd: room is used at once.
  void AfterRoomWait(short revents);
  // How long the screen has taken nothing while output waited for it.
  double StillFor(double now) const { return output_.StillFor(now); }
  // A screen that took nothing for `limit` seconds is written to no more.
  void CheckStill(double now, double limit);
  // The descriptor to watch for keys, or -1.
  int KeyboardFd() {
    TakeTerminal();
    return keyboard_;
  }
  // How long the key decoder needs before its next key (see KeyDecoder).
  std::optional<double> KeyWait(double now) const { return decoder_.Wait(now); }
  // True once the keyboard's terminal hung up.
  bool TerminalLost() const { return terminal_lost_; }
  void CloseKeyboard();
  // What a wait's poll saw on KeyboardFd (0 when it timed out): whether
  // ReadKey must read before the answer is due again.
  void AfterWait(short revents, double now);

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
  bool keyboard_is_tty_ = false;
  // The keyboard and the screen as the door reads and writes them, from the
  // moment it takes the terminal.
  SharedStream keyboard_stream_;
  SharedStream screen_;
  bool has_screen_ = true;
  bool terminal_lost_ = false;
  Outlet output_;
  Answer no_keys_;  // the last look found no key
};

}  // namespace flan
