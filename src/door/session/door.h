// The door: everything between the BBS and the game. One Door object holds
// the sysop's settings, the facts of the run and what is on its way to the
// screens; the game calls its routines to write screens and read keys, and
// each read returns what it read. Every send and every wait runs the same
// checks (F10, carrier, time limit), so game code never has to.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/rlogin.h"
#include "door/setup/config.h"
#include "door/base/door_error.h"
#include "door/setup/drop_file.h"
#include "door/base/text.h"
#include "env/env.h"
#include "env/files_wrapper.h"

namespace flan {

// What a caller reads who took too long to log in.
inline constexpr char kLoginTimeText[] = "Two minutes have passed without a login. Goodbye.";

// The code that puts the cursor at (row, column) as ShowAt places it.
std::string CursorCode(int row, int column);

// The facts of the current run. The game learns who the caller is from
// these once, at its entrance, and never asks again.
struct DoorSession {
  bool LocalSession = false;
  std::string CallerName;  // as the drop file names the caller; empty: it names nobody
  std::string StatusName;
  std::string GraphicsMode;  // "COLOR", "MONO" or empty
  std::string RateText;      // the rate on the status line: digits, "Local" or empty
  std::string MinutesText;
  std::string DropFilePath;
  // A board's call over rlogin: its handshake as it ended (a fault, or the
  // board's tag and secret and the caller's name); nullopt for other calls.
  std::optional<RloginHandshake> Rlogin;
  std::string ProgramName = "Flanbash ";
  std::string VersionText = "Version 2.00";
  // The caller's line.
  std::string PortName;
  long CallerRate = 0;             // bits per second; 0 when the drop file gives none
  std::optional<long> PortRate;    // the port's speed; nullopt keeps the speed it has
  bool EvenParity7Bits = false;    // else no parity, 8 bits
  int ModemControlPort = 0;
  int ModemStatusPort = 0;
  // The session clock, in seconds of the day.
  long SessionStart = 0;
  long SessionDeadline = 0;
  int LastWarned = 0;
};

class Door;

// Keys read ahead and not taken yet, in the order they came, each with the
// count of the door's typing marks (Door::TypingMark) whose moment had
// passed when it arrived. A queue holds at most kMostQueued: the keys of a
// flood beyond it are read and dropped, since left unread they would wake
// every wait at once.
// A key taken or dropped is wiped from the queue's memory (it may have been
// part of a password).
class KeyQueue {
 public:
  static constexpr size_t kMostQueued = 4096;
  // Queues `key` unless it arrived in a stretch being dropped.
  void Push(Key key, uint64_t after_marks = 0);
  std::optional<Key> Take();
  // Drops the keys that arrived after the moment of mark `from` (0: the
  // start) and by that of mark `to`, a mark no older than those of earlier
  // drops: the keys queued now, and those read later that arrived then.
  void DropArrivedBetween(uint64_t from, uint64_t to);

 private:
  struct Queued {
    Key key = Key('\0');
    uint64_t after_marks = 0;
  };
  std::deque<Queued> keys_;
  // The stretches [from, to) of mark counts still dropped as keys come, in
  // order and apart. A key's count never falls below the last one's, so a
  // stretch it has passed is forgotten.
  std::deque<std::pair<uint64_t, uint64_t>> dropping_;
};

// The game files as the door hands them on: before a lock is waited for,
// what the screens still hold is sent, so that a message such as "One
// Moment..." shows while another line keeps the lock. Every other verb goes
// on unchanged.
class DoorFiles : public FilesWrapper {
 public:
  DoorFiles(Door& door, Files& files) : FilesWrapper(files), door_(door) {}
  std::unique_ptr<FileLock> Lock(const std::string& path) override;

 private:
  Door& door_;
};

class Door {
 public:
  // `config`, `settings`: the settings to start with; StartUp replaces
  // them with flan.cfg's and flanbash.conf's.
  explicit Door(Env& env, DoorConfig config = {}, MoreSettings settings = {});
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;
  ~Door();

  Env& env() { return env_; }
  Files& files() { return files_; }
  const DoorConfig& config() const { return config_; }
  // The settings of the file beside flan.cfg, as start-up read them.
  const MoreSettings& settings() const { return settings_; }
  const DoorSession& session() const { return session_; }

  // Output to both screens.
  void ClearScreen();          // both screens, then redraws the status line
  void UseColourCodes();       // the red, yellow and white lines in colour
  void UseMonoCodes();         // ... or plain
  // Cursor to (row, column), then `text`: the text starts in screen column
  // `column` + 1.
  void ShowAt(int row, int column, std::string_view text = {});
  // `text` with no line end.
  void Send(std::string_view text);
  // Colour (fore, back) as ColourCode makes it, then `text`, as one send.
  void SendInColour(int fore, int back, std::string_view text = {});
  // `text` as a line; runs the time checks.
  void Line(std::string_view text = {});
  // Line in the caller's red, yellow or white (plain on a mono caller);
  // the local screen gets the same colour directly.
  void SendRedLine(std::string_view text);
  void SendYellowLine(std::string_view text);
  void SendWhiteLine(std::string_view text);

  // Input. Each returns what the caller typed.
  Key GetKey();                // one key: a character, or a named key
  std::string AskYesNo();      // "Y" or "N"
  // A line typed after `prompt`; answers stacked with ";" come back from
  // the next calls as if typed.
  std::string InputLine(std::string_view prompt = {});
  // InputLine with `prompt` shown from (row, column) as ShowAt places it.
  std::string InputAt(int row, int column, std::string_view prompt);
  // InputAt for a secret: each character typed shows as "*" on both
  // screens, ";" is a character like any other and answers typed ahead
  // into an earlier prompt are dropped, not taken as the secret. A
  // character that code page 437 has no byte for comes back as byte 0.
  std::string InputSecretAt(int row, int column, std::string_view prompt);
  // Waits until more than `seconds` have passed, reading no keys.
  void Pause(double seconds);

  // Keys a caller did not mean, by one rule. A typing mark names a moment
  // of the output: when what both screens were given so far reaches each
  // typist. The caller's line marks the moment it hands the last of it to
  // the kernel (Line::MarkOutput); the sysop's keyboard, the moment it is
  // written, what its terminal holds then read first. A key that had
  // arrived by then (read, or still waiting to be read) came before it: the
  // typist could not have seen that output yet. A prompt that asks for it
  // drops what came before it; typing ahead is kept everywhere else, as a
  // caller who knows the prompts may answer them before they show.
  struct TypingMark {
    uint64_t local = 0;
    uint64_t line = 0;
  };
  // The mark of what both screens were given so far.
  TypingMark MarkTyping();
  // The output so far ends in a prompt that takes only what is typed once
  // it shows: drops every key that came before it, answers stacked with
  // ";" included.
  void DropTypedBeforePrompt();
  // Drops the keys that came after `since` and before the output so far,
  // keeping those that came before `since`: what was typed over a stretch
  // that read no keys.
  void DropTypedSince(const TypingMark& since);

  // The moment, on the monotonic clock, by which a caller who must log in
  // has to be done: once it passes in a wait for a key or a line, the call
  // ends with kLoginTimeText. nullopt: no such moment.
  void SetLoginDeadline(std::optional<double> moment) { login_deadline_ = moment; }
  std::optional<double> LoginDeadline() const { return login_deadline_; }
  // When the door started, on the monotonic clock: for a caller of the
  // port, the connection's first moment.
  double StartMoment() const { return started_at_; }

  // Session clock and status line.
  void StartSessionClock();
  void CheckTimeLimit();
  void WarnTimeLeft();
  void DrawStatusLine();
  int SecondsOfDay();          // seconds since midnight, kept going past it
  int Today();                 // day of the month, 1 to 31

  // The caller's line (serial_line.cpp).
  void CheckCarrier();
  // Opens the caller's line from DORINFO1.DEF's lines.
  void OpenSerialLine(const std::vector<std::string>& drop_lines);

  // Direct operations on the local screen (nothing goes to the caller).
  void LocalScrollRegion(int top, int bottom);
  void LocalClear();
  void LocalColour(int fore, int back);
  void LocalCursor(int row, int column, bool shown = true);
  void LocalWrite(std::string_view text);

  // Exits; none returns.
  [[noreturn]] void ReturnToBbs();
  [[noreturn]] void LeaveDoor(ExitReason reason);
  [[noreturn]] void SysopReturn();
  [[noreturn]] void ErrorTrap(const DoorError& error);
  // Appends the failure's record to flan.err without ending the call; a
  // record flan.err cannot take goes to Env::LogToSystem.
  void LogFailure(const DoorError& error);
  // How the call ended, for its note at LeaveDoor ("saved", "refused"):
  // what the play knows and the way out does not. The last one given counts.
  void NoteCallEnding(std::string how) { call_ending_ = std::move(how); }
  // The name the call plays under once the entrance settled it (a port's
  // login, a board's alias), for the note: the drop file may name nobody.
  void NoteCallerName(std::string name) { played_name_ = std::move(name); }
  // The note every call leaves in the system's log as it ends: who, by
  // which way in, from where, how long, and how it ended.
  std::string CallNote(ExitReason reason);
  // The caller hung up, or a termination signal came (also in the middle
  // of a wait for a file): nothing more is sent or saved.
  [[noreturn]] void CarrierLost();
  // A blank line, the closing message in white, a blank line, then LeaveDoor.
  [[noreturn]] void CloseDoor(ExitReason reason);
  // `path`: the configuration file that could not be opened.
  [[noreturn]] void MissingConfigExit(const std::string& path);
  // `tried`: the paths looked for, DropFilePath first; `directory_missing`:
  // the directory they are in is not there.
  [[noreturn]] void MissingDropFileExit(const std::vector<std::string>& tried, bool directory_missing);
  // `path`, named by -D, is no drop file of a known kind and no directory.
  [[noreturn]] void UnknownDropFileExit(const std::string& path);

  // Leaves the sysop's terminal usable: whole scroll region, plain colour,
  // cursor shown at the bottom.
  void RestoreLocalScreen();

  // Start-up: the command line, flan.cfg, the drop file, the line, the clock.
  void StartUp(const CommandLine& command);
  // A board's call: the caller's minutes are the board's, and the leaving
  // texts name the board rather than flan.cfg's BBS. `place`, the call's
  // place among the board's calls at once, is held to the call's end.
  void ServeBoard(const std::string& board_name, int minutes, std::unique_ptr<FileLock> place);
  // A board's caller once admitted: the line's charset as the command line
  // forces it or the caller's terminal shows it (a refused board is never
  // asked).
  void SettleBoardCharset() { SettleCharset(forced_charset_); }
  // Bytes to the caller's line alone, as they are, then flushed: a
  // refusal's line to a board's client.
  void SendToLineOnly(std::string_view bytes);
  // Sends what both screens' buffers hold now, without waiting for them to
  // take it: before a slow step that the caller need not wait for.
  void FlushScreens();
  // A failure or a missing flan.cfg before start-up opened the caller's
  // line: when the drop file puts the caller on the standard streams,
  // which the console writes to as well, the line is opened there first,
  // so that the report reaches the caller in the caller's charset and
  // none of the console's own codes go down the line. Does nothing once
  // start-up has opened the line, in a local session, or when no drop file
  // says where the caller is (or it cannot be read).
  void OpenCallerLineForReport();

  // Called between steps of long computations: notices F10 and hang-ups.
  void CheckEvents();

  // Path of a file in a configured directory ("\" and "/" separate).
  std::string JoinPath(std::string_view dir, std::string_view name);

 private:
  // The pending text (after the pending prefix, which only the line gets
  // on a line send) to both screens, no line end.
  void SendText();
  void SendLine();             // the pending text as a line
  // The blank line, the white leaving line and a blank line of ReturnToBbs.
  void SendLeavingMessage();
  void OpenCallerLine(const DropFileFacts& facts);
  // A board's rlogin connection on the standard streams: opens it, reads
  // the handshake for at most kRloginSeconds and answers it.
  void OpenRloginLine();
  // Sets the caller's line to `forced`, or (nullopt) to what the caller's
  // terminal shows it takes.
  void SettleCharset(std::optional<Charset> forced);
  // True when `path` (as JoinPath gives it) is a directory.
  bool IsDirectory(const std::string& path);
  void WriteLocal(std::string_view bytes);
  void WriteLine(std::string_view bytes);
  // A line or a prompt: both screens with their own ends, then the checks
  // every line runs (carrier, time limit, the last minutes' warnings).
  void SendWithChecks(std::string_view local_end, std::string_view line_end);
  // Drops the keys that came after `from` and before `to` on each keyboard;
  // from the start, also the answers stacked with ";" (typed before `to`).
  void DropTypedBetween(const TypingMark& from, const TypingMark& to);
  bool Remote() const { return line_ != nullptr; }
  // Takes what both keyboards have sent into the key queues; F10 at the
  // local one ends the call.
  void ReadAhead();
  void ReadLocalAhead();
  void ReadLineAhead();
  // Asks the caller's terminal where its cursor stands after the charset
  // probe; the column it reports, or nullopt when it says nothing in time.
  std::optional<int> AskCursorColumn();
  // Waits for input until `deadline`, running the checks of every wait.
  void WaitUntil(std::optional<double> deadline);
  // WaitUntil for a key or a line typed: the time limit ends the call in
  // it at its moment.
  void WaitForKey(std::optional<double> deadline);
  // The larger of the bytes either screen has not taken yet.
  size_t Unsent();
  // Waits while a screen's buffer is full (Console::Full, Line::Full),
  // running every send's checks.
  void KeepUpWithScreens();
  // The monotonic moment at which the time limit is passed, once the
  // session clock runs.
  std::optional<double> TimeLimitMoment();
  // `deadline`, or the time limit's moment where that comes first and the
  // call is not ending already.
  std::optional<double> UntilTimeLimit(std::optional<double> deadline);
  [[noreturn]] void InputTimeout();
  // Ends the call in words once the login deadline has passed.
  void CheckLoginDeadline();
  // The line typed after `prompt`, as InputLine or, `secret`, as
  // InputSecretAt reads it.
  std::string ReadTypedLine(std::string_view prompt, bool secret);
  friend class DoorFiles;

  Env& env_;
  DoorConfig config_;
  MoreSettings settings_;
  DoorSession session_;
  flan::Line* line_ = nullptr;
  DoorFiles files_{*this, env_.files()};
  // What the next send writes: the prefix goes before the text.
  std::string pending_text_;
  std::string pending_prefix_;
  // Answers stacked with ";" in a typed line, waiting to be taken as typed.
  std::string type_ahead_;
  KeyQueue local_keys_;
  KeyQueue line_keys_;
  uint64_t local_marks_ = 0;  // typing marks of the sysop's keyboard so far
  // While the door asks the caller's terminal where its cursor is, the
  // report it gives; a report nobody asked for is dropped.
  bool asking_cursor_ = false;
  std::optional<CursorReport> cursor_report_;
  std::string red_code_, yellow_code_, white_code_;
  bool f10_enabled_ = false;
  // Start-up has begun and not yet finished, with what it was given.
  bool starting_ = false;
  std::optional<std::string> drop_file_dir_;  // flan.cfg line 2, once read
  std::optional<Charset> forced_charset_;
  std::unique_ptr<FileLock> board_place_;  // ServeBoard's
  std::optional<std::string> command_drop_file_;
  bool clock_started_ = false;
  // An exit has begun: F10, the time checks and a signalled hang-up no
  // longer start a second one.
  bool leaving_ = false;
  std::string call_ending_;             // NoteCallEnding's
  std::string played_name_;             // NoteCallerName's
  std::optional<DoorError> trapped_;    // the error trap's failure
  bool trap_running_ = false;
  double mono_start_ = 0;
  double started_at_ = 0;
  std::optional<double> login_deadline_;
  int scroll_top_ = 1, scroll_bottom_ = 25;
};

// The game: called once start-up is done; ends through one of the exits.
using SessionFlow = std::function<void(Door&)>;

// The program entry below main: start-up, the flow, and the exits. Returns
// how the call ended.
ExitReason RunDoor(const CommandLine& command, Env& env, const SessionFlow& flow);

}  // namespace flan
