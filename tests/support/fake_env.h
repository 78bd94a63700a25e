// Fakes of the outside world for in-process tests of whole calls.
//
// Time is free: the fake clock moves only when the code waits. A wait with
// nothing ready jumps the clock to the next scripted event or to the wait's
// deadline, so a five-minute time-out costs microseconds. A wait with no
// deadline and nothing scripted would hang forever: it throws FakeStuck,
// which fails the test. Files live in memory, with faults to inject.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "env/env.h"

namespace flan::testing {

// Thrown when the code under test waits forever or spins. Deliberately not
// a std::exception, so that no handler in the door mistakes it for a failure
// of its own: it always reaches the test.
struct FakeStuck {
  std::string what;
};

// A named key of the tests (kF10 is the door's own).
inline constexpr Key kUpArrow{KeyName::kUp};

class FakeEnv;

// A key (or a report of the caller's terminal) that becomes available at a
// moment of the fake clock.
struct Scripted {
  double at;
  TerminalEvent event;
};

class FakeConsole : public Console {
 public:
  explicit FakeConsole(FakeEnv& env) : env_(env) {}
  void Write(std::string_view bytes) override;
  void Flush() override { ++flushes; }
  size_t Unsent() const override { return 0; }
  std::optional<Key> ReadKey() override;
  bool HasScreen() const override { return has_screen; }

  // Keys typed now (each character one key) or `after` seconds from now.
  void Type(std::string_view chars, double after = 0);
  void Press(Key key, double after = 0);

  std::string output;  // every byte written
  int flushes = 0;
  bool has_screen = true;
  std::deque<Scripted> keys;

 private:
  FakeEnv& env_;
};

class FakeLine : public Line {
 public:
  explicit FakeLine(FakeEnv& env) : env_(env) {}
  void Write(std::string_view bytes) override;
  bool Flush() override { return Carrier(); }
  size_t Unsent() const override { return held.size(); }
  // Each scripted character is a key, and so is each key pressed.
  std::optional<TerminalEvent> Read() override;
  // A mark's moment is the moment it is made, when the line takes what is
  // written (a line that takes nothing never hands a mark on); a key
  // scripted for that very moment was waiting then, before it.
  uint64_t MarkOutput() override;
  uint64_t LastReadAfterMarks() const override { return last_read_after_; }
  void UseCharset(Charset set) override { charset = set; }
  // Keeps the question apart from `output`; the terminal answers at once
  // with `cursor_column`, or never.
  void AskCursorPosition(std::string_view question) override;
  bool Carrier() override;
  void RaiseDtr() override { ++dtr_raised; }
  // A board's handshake: `raw` comes whole at the first ReadRaw; the keys
  // after it are typed as Type types them.
  std::string ReadRaw() override { return std::exchange(raw, ""); }
  void StartKeys(std::string_view first_keys) override { Type(first_keys); }

  // Keys the caller types now or `after` seconds from now, one for each
  // character.
  void Type(std::string_view chars, double after = 0);
  // A key as the line's decoder gives it (kUpArrow, say).
  void Press(Key key, double after = 0);
  // Keys the caller types once `shown` has been sent to it (once more
  // for each earlier call with the same `shown`), a moment after it shows,
  // as a caller who reads the prompt first. Each character is a key.
  void TypeOnceShown(const std::string& shown, std::string_view chars);
  void TypeOnceShown(const std::string& shown, std::vector<Key> keys);
  // A moment after a prompt shows, as a caller answers it.
  static constexpr double kReadingTime = 0.2;
  // The caller hangs up `after` seconds from now.
  void HangUp(double after = 0);

  std::string output;  // every byte sent to the caller
  std::string raw;     // what a board's client sends before its keys
  // When the bytes went out: for each moment of the fake clock at which
  // something was sent, the moment and the output's length before it.
  std::vector<std::pair<double, size_t>> moments;
  // The moment the byte at `offset` of the output was sent.
  double SentAt(size_t offset) const;
  std::optional<size_t> drop_after_bytes;  // carrier drops once this many were sent
  // A caller who reads nothing: what is written waits in `held`.
  bool takes_nothing = false;
  std::string held;
  int dtr_raised = 0;
  std::deque<Scripted> events;
  std::optional<double> hangup_at;
  std::optional<Charset> charset;   // as the door last set it
  std::string probes;               // what AskCursorPosition sent
  std::optional<int> cursor_column; // the terminal's report; nullopt: none

 private:
  // Keys waiting for a text to show for the `occurrence`th time.
  struct Cue {
    std::string shown;
    int occurrence;
    std::vector<Key> keys;
  };
  FakeEnv& env_;
  std::deque<Cue> cues_;
  std::map<std::string, int> cued_;  // how many cues each text has had
  std::vector<std::optional<double>> marks_;  // when each mark was handed on
  uint64_t last_read_after_ = 0;
};

class FakeClock : public Clock {
 public:
  explicit FakeClock(FakeEnv& env) : env_(env) {}
  LocalTime Now() override;
  double Monotonic() override;
  // The time of day at the start of the test.
  void Set(int hour, int minute, int second, int day = 15, int month = 6, int year = 2026);

 private:
  FakeEnv& env_;
  LocalTime start_{12, 0, 0, 0, 15, 6, 2026};
};

class FakeRandom : public Random {
 public:
  void Seed(double seed) override { seeds.push_back(seed); }
  double Next() override;
  void Draw(std::initializer_list<double> values) { draws.insert(draws.end(), values); }
  std::deque<double> draws;
  std::vector<double> seeds;
};

// Files in memory; a path that files lie under reads as a directory
// (EISDIR).
class FakeFiles : public Files {
 public:
  std::optional<std::string> Read(const std::string& path, Links links = Links::kRefuse) override;
  // Read's content, split as a file's lines are.
  std::optional<std::vector<std::string>> ReadLines(const std::string& path, Links links, LineBounds bounds) override;
  std::optional<FileEnd> ReadEnd(const std::string& path, long long max_bytes) override;
  void Append(const std::string& path, std::string_view bytes) override;
  void Replace(const std::string& path, std::string_view bytes) override;
  // Read's content; a path in `foreign` is refused as another user's,
  // one in `shared` is told to be readable by others.
  std::optional<PrivateFile> ReadPrivate(const std::string& path) override;
  void ReplacePrivate(const std::string& path, std::string_view bytes) override;
  void ReplaceUnflushed(const std::string& path, std::string_view bytes) override;
  void ReplaceSettings(const std::string& path, std::string_view bytes) override;
  // What the place of `path` is found to be: `places` of its directory,
  // else the game directory for ".", a directory of root's for any other;
  // the name a link when in `symlinks`, regular when in `files`.
  bool ReplaceUnflushedIfAdmitted(const std::string& path, std::string_view bytes,
                                  const std::function<bool(const PlaceFacts&)>& admit) override;
  void FlushDirectory(const std::string& path) override;
  void RemoveTemporaries(const std::string& path) override { temporaries_removed.insert(path); }
  void Remove(const std::string& path) override;
  std::unique_ptr<FileLock> Lock(const std::string& path) override;
  std::unique_ptr<FileLock> TryLock(const std::string& path) override;
  std::unique_ptr<FileLock> TryHold(const std::string& path, std::string_view note) override;
  std::optional<std::string> HeldNote(const std::string& path) override;
  // Places held in `place_holds`, by path and byte; another line's are
  // put there by the test, this process's last while their holds do.
  std::unique_ptr<FileLock> TryHoldPlace(const std::string& path, long long first, int count) override;
  int HeldPlaces(const std::string& path, long long first, int count) override;
  std::string Resolve(const std::string& path) override;

  // The content of a file, or "<missing>".
  std::string Get(const std::string& path) const;
  void Put(const std::string& path, std::string_view bytes) { files[path] = std::string(bytes); }

  std::map<std::string, std::string> files;
  // Paths whose reads, or next writes, fail with an errno.
  std::map<std::string, int> fail_read;
  std::map<std::string, int> fail_write;
  // Paths whose later write fails: the count of writes that still pass
  // first, and the errno (a writer killed at its second write of a file).
  std::map<std::string, std::pair<int, int>> fail_later_write;
  std::set<std::string> locks_taken;
  // Lock files whose next lock fails with an errno (ETIMEDOUT: held too
  // long by another line); EINTR: a termination signal ends the wait.
  std::map<std::string, int> fail_lock;
  // What another process does just before this one next takes a lock file
  // or a hold (the sysop's flaninst before a call's save, another line's
  // call that saves and ends just before this call's hold, say); run once.
  std::map<std::string, std::function<void()>> before_lock;
  // Lock files another line holds now: TryLock finds them taken, and Lock
  // waits until the holder is done.
  std::set<std::string> busy_locks;
  // Holds (TryHold) and their notes: those of this process while they
  // last, and those another line's call has now.
  std::map<std::string, std::string> holds;
  std::map<std::string, std::string> busy_holds;
  std::set<std::pair<std::string, long long>> place_holds;
  // Paths that are symbolic links: a read that refuses links fails there,
  // and so does an append.
  std::set<std::string> symlinks;
  std::set<std::string> temporaries_removed;
  // Files of secrets another user put there, and ones others may read
  // (until ReplacePrivate writes them).
  std::set<std::string> foreign;
  std::set<std::string> shared;
  // Directories whose facts ReplaceUnflushedIfAdmitted finds, by path.
  std::map<std::string, PlaceFacts> places;
  // What locks and writes did, in order: "lock <path>", "unlock <path>",
  // "replace <path>" (flushed whole), "private <path>" (flushed whole,
  // mode 0600), "settings <path>" (flushed whole, no write for group or
  // others), "unflushed <path>", "flush <path>", "hold <path> <note>",
  // "unhold <path>".
  std::vector<std::string> events;

 private:
  void MaybeFail(std::map<std::string, int>& table, const std::string& path);
  // MaybeFail of fail_write, then of fail_later_write.
  void MaybeFailWrite(const std::string& path);
  // Runs and forgets the before_lock action of `path`, if any.
  void RunBeforeLock(const std::string& path);
};

class FakeEnv : public Env {
 public:
  FakeEnv() : console_(*this), clock_(*this), line_(*this) {}
  Console& console() override { return console_; }
  Clock& clock() override { return clock_; }
  Random& random() override { return random_; }
  Files& files() override { return files_; }
  Line& OpenLine(const LineSettings& settings) override;
  Line* line() override { return line_open_ ? &line_ : nullptr; }
  // Ends, as the real one does, at what it waits for (keys, the caller's
  // events, a line that took its output: one that takes nothing never
  // does), a hang-up, a signal or the deadline.
  void Wait(const WaitFor& what) override;
  void FinishOutput() override { ++finishes; }
  bool HangupSignalled() override;
  void LogToSystem(std::string_view line, LogPriority priority = LogPriority::kFailure) override {
    if (priority == LogPriority::kNote) {
      call_notes.emplace_back(line);
    } else {
      system_log.emplace_back(line);
      system_log_priorities.push_back(priority);
    }
  }
  std::optional<std::string> CallerAddress() override { return caller_address; }
  std::optional<std::string> CallerKey() override { return caller_key; }
  // Work readied apart: none while `aside_runner` is unset, as on a system
  // that cannot start the process (the door then does the work itself).
  // With it, each Start runs the work at once through the runner in this
  // env, as the process would on the same disk, unless `hold_aside`: then
  // the work waits in `aside_started` for the test to run it.
  std::unique_ptr<AsideWork> PrepareAside(const std::vector<std::string>& words) override;
  std::function<int(Env&, const std::vector<std::string>&)> aside_runner;
  bool hold_aside = false;
  std::vector<std::vector<std::string>> aside_prepared;  // the words of each PrepareAside
  std::vector<std::vector<std::string>> aside_started;   // of each Start, in order

  FakeConsole& keyboard() { return console_; }
  FakeLine& caller() { return line_; }
  FakeClock& fake_clock() { return clock_; }
  FakeRandom& draws() { return random_; }
  FakeFiles& disk() { return files_; }

  double now = 0;  // the fake monotonic clock, seconds
  std::optional<LineSettings> opened;  // how the line was opened
  std::optional<int> open_error;       // errno for OpenLine to fail with
  std::optional<double> signal_at;     // SIGHUP arrives at this moment
  std::optional<int> wait_error;       // errno every wait fails with (WaitFailed), as a poll may
  int waits = 0;         // waits for input
  int output_waits = 0;  // waits for the screens to take their output
  int finishes = 0;
  std::vector<std::string> system_log;  // what LogToSystem was given, but the calls' notes
  std::vector<LogPriority> system_log_priorities;
  std::vector<std::string> call_notes;  // the notes LogToSystem was given
  std::optional<std::string> caller_address;  // where the caller's connection comes from
  std::optional<std::string> caller_key;      // the key an ssh caller came by

 private:
  // Whether something `what` waits for is there now.
  bool Ready(const WaitFor& what);
  // Jumps the clock to the next scripted event that `what` waits for or
  // its deadline; throws FakeStuck with `forever` when there is none.
  void Jump(const WaitFor& what, const char* forever);
  FakeConsole console_;
  FakeClock clock_;
  FakeRandom random_;
  FakeFiles files_;
  FakeLine line_;
  bool line_open_ = false;
  int idle_waits_ = 0;
};

// Bytes made readable in failure messages: ESC as \e, others below 32 and
// above 126 as <XX>.
std::string Readable(std::string_view bytes);
// A key as failure messages show it: its character as Readable shows it,
// or its name in angle brackets (<F10>, <Alt+x>).
std::string Readable(Key key);
std::string Readable(const TerminalEvent& event);

}  // namespace flan::testing

namespace flan {
// How GoogleTest prints the door's keys and events.
inline void PrintTo(const Key& key, std::ostream* out) { *out << testing::Readable(key); }
inline void PrintTo(const CursorReport& report, std::ostream* out) {
  *out << "<report " << report.row << ";" << report.column << ">";
}

}  // namespace flan
