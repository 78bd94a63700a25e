// The outside world of the door, as small interfaces that every layer uses.
// Only main knows the POSIX versions (platform/posix_env.h); tests pass fakes
// (tests/support/fake_env.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/bounded_lines.h"
#include "env/file_view.h"
#include "env/key.h"

namespace flan {

// What a screen's output buffer holds unsent before the door waits for the
// screen to take some: every byte written to the screen counts, a screen of
// the game as much as the echo of a key. More than any one screen of the
// game, so that a caller who reads gets every burst written at once.
inline constexpr size_t kMostUnsent = 64 * 1024;

// The local console: the sysop's screen (a byte stream that interprets ANSI
// sequences) and keyboard.
class Console {
 public:
  virtual ~Console() = default;
  // Appends bytes (code page 437 plus ANSI sequences) to the screen's
  // output buffer; a large buffer is written as far as the screen takes it
  // at once. Flush writes what the screen takes now. Neither waits: the
  // env's waits write the rest as the screen takes it.
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() = 0;
  // Bytes written that the screen has not taken yet.
  virtual size_t Unsent() const = 0;
  // The buffer holds kMostUnsent or more: nothing more may be written until
  // the screen takes some.
  bool Full() const { return Unsent() >= kMostUnsent; }
  // The next key, without waiting; nullopt: none is waiting.
  virtual std::optional<Key> ReadKey() = 0;
  // False when the console has no screen (the caller holds the standard
  // streams): the door then writes nothing of the local side.
  virtual bool HasScreen() const = 0;
};

// How the caller's line is opened.
struct LineSettings {
  std::string device;   // empty: the standard streams; otherwise a path
  // Bits per second; nullopt keeps the current speed, and one the port
  // cannot run at fails the open.
  std::optional<long> rate;
  bool even_parity_7_bits = false;
  // A descriptor the BBS left open for the door (DOOR32.SYS); when set it
  // is the line, and `device` is not used.
  int handle = -1;
  bool socket = false;  // the handle is the caller's telnet socket
  // The standard streams carry an rlogin connection: no telnet on them,
  // and what comes first is the handshake, read raw (Line::ReadRaw).
  bool rlogin = false;
};

// The characters a terminal takes: code page 437 bytes as a PC shows them,
// or UTF-8.
enum class Charset { kCp437, kUtf8 };

// The caller's line.
class Line {
 public:
  virtual ~Line() = default;
  // Appends bytes to the output buffer; a large buffer is written as far
  // as the line takes it at once. Flush writes what the line takes now and
  // returns false when the line hung up. Neither waits: the env's waits
  // write the rest as the line takes it.
  virtual void Write(std::string_view bytes) = 0;
  virtual bool Flush() = 0;
  // Bytes written that the line has not taken yet.
  virtual size_t Unsent() const = 0;
  // As Console::Full.
  bool Full() const { return Unsent() >= kMostUnsent; }
  // The next thing the caller's terminal sent, without waiting: a key (a
  // code page 437 character, or a named key the terminal sends as an escape
  // sequence), or a report of its cursor position. nullopt: nothing is
  // complete yet. A lone ESC is a key once a short gap shows that nothing
  // follows it.
  virtual std::optional<TerminalEvent> Read() = 0;
  // Keys typed before a moment of the output. MarkOutput marks the end of
  // what was written so far and returns the mark's number (1, 2, ... in
  // order); the mark's moment is when the line hands the last of those
  // bytes on (to the kernel, which sends them to the caller). What the
  // caller's terminal sent had arrived by then if the door had read it or
  // it was waiting in the kernel. LastReadAfterMarks: how many marks' moments
  // had passed when the bytes of the event Read gave last arrived; below a
  // mark's number, the caller typed it before that output could be seen.
  virtual uint64_t MarkOutput() = 0;
  virtual uint64_t LastReadAfterMarks() const = 0;
  // From now on what is written goes out, and keys come in, in `charset`
  // (code page 437 until this is called).
  virtual void UseCharset(Charset charset) = 0;
  // Sends `question` as it is, untranslated, and at once: it asks the
  // terminal where its cursor stands (ESC "[6n"). The answer, if the
  // terminal gives one, comes from Read as a CursorReport among the keys.
  virtual void AskCursorPosition(std::string_view question) = 0;
  // Carrier detect (or, where modem lines cannot be read, "not hung up").
  virtual bool Carrier() = 0;
  // Raises DTR where modem lines can be set; keeps the line for the BBS.
  virtual void RaiseDtr() = 0;
  // On a line opened with LineSettings::rlogin, until StartKeys: the bytes
  // the caller sent since the last call, as they came, none of them taken
  // as a key (empty: none yet). Other lines have nothing raw.
  virtual std::string ReadRaw() { return {}; }
  // Ends the raw start: `first_keys` (what came after the handshake in the
  // same read) and everything after are the caller's keys.
  virtual void StartKeys(std::string_view first_keys) { (void)first_keys; }
};

// Time of day and date of the local clock.
struct LocalTime {
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;  // of the current second, 0 <= f < 1
  int day = 1, month = 1, year = 2000;
};

// How much a line of the system's log matters, as the journal's
// priorities: a failure, a refusal (three wrong passwords), a note.
enum class LogPriority { kFailure = 3, kRefusal = 4, kNote = 6 };

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Seconds on a clock that never jumps (not tied to the time of day).
  virtual double Monotonic() = 0;
};

// Uniform reals in [0, 1).
class Random {
 public:
  virtual ~Random() = default;
  virtual void Seed(double seed) = 0;
  virtual double Next() = 0;
};

// An exclusive lock held until destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// Whether a read may follow a symbolic link in the last component of its
// path. The files the game writes are never reached through one; the
// sysop's own settings (flan.cfg, the drop file, COM3.DEF) may be.
enum class Links { kRefuse, kFollow };

// Reads refuse a file larger than this before reading any of it: the game
// writes nothing near it (a roster is a few kilobytes, a history file grows
// by well under 100 kilobytes a day), and reading one whole would cost
// every line's memory.
inline constexpr long long kLargestFileRead = 64LL << 20;

// The end of a file, as Files::ReadEnd gives it.
struct FileEnd {
  long long size = 0;  // where the bytes end: the file's size as it was read
  std::string bytes;   // the file's last bytes up to `size`
};

// A file of secrets as Files::ReadPrivate reads it.
struct PrivateFile {
  std::string bytes;
  bool shared = false;  // its group or others may read or write it
};

// What a write into a directory that a setting names finds there, looked
// at through the directory it opened.
struct PlaceFacts {
  unsigned directory_owner = 0;
  unsigned game_directory_owner = 0;  // the owner of the current directory
  bool game_directory = false;        // the directory is the current one
  FileKind file = FileKind::kMissing;  // the name there now, a link not followed
};

// The game directory's files. Paths are as the door builds them, joined with
// "/". Failures throw FileError (below) with the system's errno, or with one
// of the refusals below it. Nothing waits on a file that is no regular file:
// a FIFO, a device or a socket where a file is expected is refused.
class Files {
 public:
  virtual ~Files() = default;
  // The whole file; nullopt when it does not exist.
  virtual std::optional<std::string> Read(const std::string& path, Links links = Links::kRefuse) = 0;
  // The file's last `max_bytes` bytes (all of it when shorter) and where
  // they end; nullopt when it does not exist. Reads no more than that,
  // however large the file is.
  virtual std::optional<FileEnd> ReadEnd(const std::string& path, long long max_bytes) = 0;
  // The file's lines under `bounds` (BoundedLines); nullopt when it does
  // not exist. Reads only as far as the last line wanted, and holds no more
  // than the bounds keep however long a line is; a file larger than
  // kLargestFileRead is refused as by Read.
  virtual std::optional<std::vector<std::string>> ReadLines(const std::string& path, Links links,
                                                            LineBounds bounds) = 0;
  // Appends bytes with one write in append mode, creating the file.
  virtual void Append(const std::string& path, std::string_view bytes) = 0;
  // Replaces the file whole: a reader sees the old or the new content,
  // never a mix (temporary file, flush, rename, flush the directory). The
  // new file keeps the old one's permissions (and group, where allowed).
  virtual void Replace(const std::string& path, std::string_view bytes) = 0;
  // A file of secrets, as Read gives it, but only when it is this user's
  // own (or root's, which nobody else can plant): a file another user put
  // there is refused (kNotOwnFile), and root may read anyone's. `shared`
  // tells that its group or others may read or write it.
  virtual std::optional<PrivateFile> ReadPrivate(const std::string& path) = 0;
  // Replace for a file of secrets: the new file may be read and written by
  // its owner alone (0600), whatever the old one allowed or the umask would
  // give; the old file's owner is kept where this user may set it (root).
  virtual void ReplacePrivate(const std::string& path, std::string_view bytes) = 0;
  // Replace for the sysop's settings, which only their owner may change:
  // the new file is this user's, with the old one's group and permissions
  // (or, new, what Replace gives a new file) less the group's and others'
  // write.
  virtual void ReplaceSettings(const std::string& path, std::string_view bytes) = 0;
  // RemoveTemporaries and ReplaceUnflushed of a file whose directory a
  // setting names, which another user may have pointed anywhere: the
  // directory is opened once (links followed) and everything after is done
  // in the directory opened, the file's own name never followed. `admit`
  // sees what was found there; nothing is removed or written unless it
  // says yes. Returns whether the file was written.
  virtual bool ReplaceUnflushedIfAdmitted(const std::string& path, std::string_view bytes,
                                          const std::function<bool(const PlaceFacts&)>& admit) = 0;
  // Replace without the last step: the new content is on the disk and
  // every reader sees it, but only FlushDirectory of `path` makes the
  // rename itself survive a crash of the system (until then a crash may
  // bring back the old content, never a mix). A writer under a lock can
  // so let go of the lock before that flush.
  virtual void ReplaceUnflushed(const std::string& path, std::string_view bytes) = 0;
  virtual void FlushDirectory(const std::string& path) = 0;
  // Removes what Replace of `path` left behind when its process was killed
  // before the rename. Only under the lock that every writer of `path`
  // holds, or another writer's file could go. Never fails.
  virtual void RemoveTemporaries(const std::string& path) = 0;
  // Removes the file; a missing file is no error.
  virtual void Remove(const std::string& path) = 0;
  // Takes an exclusive lock on `path` (created if missing, never removed).
  // Waits at most kLockWaitSeconds for another holder (then ETIMEDOUT); a
  // termination signal ends the wait with WaitInterrupted. A lock the
  // caller holds already fails at once (EDEADLK): it would wait for itself.
  virtual std::unique_ptr<FileLock> Lock(const std::string& path) = 0;
  // The same lock when no one holds it now; nullptr, at once, when another
  // holder has it (EDEADLK, as Lock, when the caller is the holder).
  virtual std::unique_ptr<FileLock> TryLock(const std::string& path) = 0;
  // A hold on `path` for as long as the returned object lives: like
  // TryLock, but one that another process can see without taking it
  // (HeldNote), and that the kernel lets go however the holder ends, a
  // SIGKILL included. `note` (what the holder is, since when) is written
  // into the file. nullptr, at once, when another holder has it.
  virtual std::unique_ptr<FileLock> TryHold(const std::string& path, std::string_view note) = 0;
  // The note of the holder of `path` while someone holds it with TryHold;
  // nullopt when nobody does (or the file is missing). Reads only: nothing
  // is created, taken or changed.
  virtual std::optional<std::string> HeldNote(const std::string& path) = 0;
  // One of the `count` places of `path` from byte `first` on (a place is
  // one byte, past the file's end as well): the first that nobody holds,
  // held as TryHold holds a whole file, for as long as the returned object
  // lives, and let go by the kernel however the holder ends. nullptr, at
  // once, when every one is held. Nothing is written in the file.
  virtual std::unique_ptr<FileLock> TryHoldPlace(const std::string& path, long long first, int count) = 0;
  // How many of those places are held now, this process's own holds too;
  // 0 when the file is missing. Reads only, as HeldNote.
  virtual int HeldPlaces(const std::string& path, long long first, int count) = 0;
  // The path as it exists on a case-sensitive file system: the name as
  // written, else each component matched without regard to case. Returns
  // the path unchanged when nothing matches.
  virtual std::string Resolve(const std::string& path) = 0;
  // Gives the file (a link not followed) to user `uid`, its group kept:
  // root's file of secrets for the user whose calls read it. False when
  // it cannot (not root, no such file); files without owners never can.
  virtual bool GiveToUser(const std::string& path, unsigned uid) {
    (void)path;
    (void)uid;
    return false;
  }
};

// The file at `path` as written or, when that is missing, as Resolve finds
// it in another case; nullopt when neither exists. A name written right
// costs one look.
inline std::optional<std::string> ReadAnyCase(Files& files, const std::string& path, Links links = Links::kRefuse) {
  if (std::optional<std::string> text = files.Read(path, links)) return text;
  const std::string found = files.Resolve(path);
  if (found == path) return std::nullopt;
  return files.Read(found, links);
}

// The longest wait for a lock: saves hold one for milliseconds, so a lock
// held this long belongs to a line that is stopped or hung.
inline constexpr double kLockWaitSeconds = 30;

// Thrown by a wait that a termination signal (SIGHUP, SIGTERM...) ended:
// the call ends as on a hang-up, nothing saved and nothing logged.
struct WaitInterrupted {};

struct FileError {
  int errno_value;  // the system's errno, or one of the refusals below
  std::string path;
};

// Thrown by a wait the system could not make (poll failed, and no signal
// interrupted it): a failure of the program, for the error trap and its
// log. `path` names the call that failed.
struct WaitFailed : FileError {};

// Refusals of the file layer itself, carried in FileError::errno_value
// (every errno is positive).
inline constexpr int kNotARegularFile = -1;  // a FIFO, device or socket
inline constexpr int kFileTooLarge = -2;     // beyond kLargestFileRead
inline constexpr int kNotOwnFile = -3;       // a secret's file of another user

// What a wait waits for, besides a hang-up, a termination signal and its
// deadline.
struct WaitFor {
  std::optional<double> deadline;  // on the monotonic clock; nullopt: none
  bool keys = false;               // a key at the local keyboard
  bool caller = false;             // the caller's terminal: a key or a report
  bool output_taken = false;       // both screens have taken all their output
};

// Work a call readies early and hands over at its end, to be done apart
// from the call (Env::PrepareAside).
class AsideWork {
 public:
  virtual ~AsideWork() = default;
  // Hands the work over: it starts now, apart, and the call goes on at
  // once. At most once. Work never handed over is dropped, undone, when
  // this is destroyed or the program ends.
  virtual void Start() = 0;
};

// The bundle handed down from main.
class Env {
 public:
  virtual ~Env() = default;
  virtual Console& console() = 0;
  virtual Clock& clock() = 0;
  virtual Random& random() = 0;
  virtual Files& files() = 0;
  // Opens the caller's line; the env keeps it until it is destroyed.
  // Throws FileError when it cannot be opened.
  virtual Line& OpenLine(const LineSettings& settings) = 0;
  // The open line, or nullptr in a local session.
  virtual Line* line() = 0;
  // Blocks until one of the things `what` names happens, the line hangs
  // up, a termination signal comes, or the monotonic clock reaches the
  // deadline, writing both screens' output meanwhile as they take it. May
  // return early; callers re-check their own conditions. A line that takes
  // nothing of its output for a minute is hung up; a console that does so
  // is written to no more.
  virtual void Wait(const WaitFor& what) = 0;
  // The end of a call: writes both screens' output while they take it; a
  // screen that takes nothing for a moment gets nothing more.
  virtual void FinishOutput() = 0;
  // True once SIGHUP or SIGTERM arrived: the session ends as a lost carrier.
  virtual bool HangupSignalled() = 0;
  // A line (without its line end) for the sysop: a failure flan.err could
  // not take, a refusal, a call's note. It goes where the system keeps what
  // a program complains of (standard error when that is the journal, with
  // its priority, or a pipe or a file of its own, else the system log),
  // never onto the caller's line or the console's screen; a note only to
  // the journal, or to standard error when the sysop asked for the calls'
  // notes. Never fails.
  virtual void LogToSystem(std::string_view line, LogPriority priority = LogPriority::kFailure) = 0;
  // Where the caller's connection comes from ("203.0.113.5 port 40512"),
  // for the log of failed logins; nullopt when the line is no network
  // connection, or its far end cannot be told.
  virtual std::optional<std::string> CallerAddress() { return std::nullopt; }
  // The public key the caller proved to hold when the connection was let
  // in ("ssh-ed25519 AAAA...": its type and its base64 form), when the
  // door runs under the game's sshd and the caller came by a key; nullopt
  // otherwise.
  virtual std::optional<std::string> CallerKey() { return std::nullopt; }
  // Readies the work that `words` name (the program's entry runs it, see
  // main.cpp) in a process of its own that waits for Start. Starting a
  // process costs a moment, which the call pays here, in the middle, so
  // that handing the work over at its end costs next to nothing. The
  // process holds nothing of the call: no screen, no line, no lock or
  // hold; it is in a session of its own, and nothing but its call's end
  // without Start, or the end of its work, ends it. nullptr when no such
  // process can be started: the caller then does the work itself.
  virtual std::unique_ptr<AsideWork> PrepareAside(const std::vector<std::string>& words) {
    (void)words;
    return nullptr;
  }
};

}  // namespace flan
