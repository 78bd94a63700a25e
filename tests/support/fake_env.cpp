/*
 * Simulates the door's surroundings in memory: console, caller's line, clock, random draws, files
 * and locks. The parts share one time, env_.now, which stands still while code runs; Wait moves it
 * by jumping straight to the next scripted input, hang-up, signal or deadline, so no real time
 * passes. Input sits in queues sorted by due time, and a read hands an entry out once its time has
 * come. File operations take their failures from tables the test fills and log many of their steps
 * in events, where their order can be checked. A wait that nothing can end throws FakeStuck
 * instead of hanging.
 */
#include "support/fake_env.h"

#include "env/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>

namespace flan::testing {

namespace {
// Looking at the front is enough because Insert keeps each queue sorted by time; an entry due
// exactly now counts as due.
bool Due(const std::deque<Scripted>& q, double now) { return !q.empty() && q.front().at <= now; }

void Insert(std::deque<Scripted>& q, Scripted s) {
  // upper_bound places a new entry behind those of the same moment, so the characters of one Type
  // call, which share one time, are read in the order typed.
  auto at = std::upper_bound(q.begin(), q.end(), s.at,
                             [](double t, const Scripted& e) { return t < e.at; });
  q.insert(at, std::move(s));
}
}  // namespace

void FakeConsole::Write(std::string_view bytes) { output.append(bytes); }

std::optional<Key> FakeConsole::ReadKey() {
  // Due events that are not keys are dropped on the way to the first key.
  while (Due(keys, env_.now)) {
    const TerminalEvent event = keys.front().event;
    keys.pop_front();
    if (const Key* key = std::get_if<Key>(&event)) return *key;
  }
  return std::nullopt;
}

void FakeConsole::Type(std::string_view chars, double after) {
  for (char c : chars) Insert(keys, {env_.now + after, Key(c)});
}

void FakeConsole::Press(Key key, double after) { Insert(keys, {env_.now + after, key}); }

// Bytes written after the carrier is lost vanish, and those for a line that takes nothing collect
// in held, so neither reach output nor set off a cue.
void FakeLine::Write(std::string_view bytes) {
  if (!Carrier()) return;
  if (takes_nothing) {
    held.append(bytes);
    return;
  }
  // Notes where in output the bytes of a new moment begin, for SentAt. This must come before the
  // append, while output.size() is still the offset of the first new byte.
  if (!bytes.empty() && (moments.empty() || moments.back().first != env_.now)) moments.push_back({env_.now, output.size()});
  if (drop_after_bytes && output.size() + bytes.size() >= *drop_after_bytes) {
    // The line drops partway through a write: with a limit of 10 and 7 bytes already out, a write
    // of 5 delivers 3 and hangs up now. The inner min keeps the unsigned subtraction from wrapping
    // when output is already past the limit.
    output.append(bytes.substr(0, *drop_after_bytes - std::min(*drop_after_bytes, output.size())));
    hangup_at = env_.now;
    return;
  }
  output.append(bytes);
  // The cues, in the order given: a later one waits for an earlier one.
  while (!cues_.empty()) {
    const Cue& cue = cues_.front();
    int found = 0;
    // Searches the whole output again on every write, so a text split over two writes is still
    // found. Stepping by one character counts overlapping matches too.
    for (size_t at = output.find(cue.shown); at != std::string::npos; at = output.find(cue.shown, at + 1)) ++found;
    if (found < cue.occurrence) break;
    for (const Key& key : cue.keys) Press(key, kReadingTime);
    cues_.pop_front();
  }
}

void FakeLine::TypeOnceShown(const std::string& shown, std::string_view chars) {
  TypeOnceShown(shown, std::vector<Key>(chars.begin(), chars.end()));
}

void FakeLine::TypeOnceShown(const std::string& shown, std::vector<Key> keys) {
  // The counter gives each further cue for the same text the next occurrence: the second cue for a
  // prompt waits until that prompt has been shown twice.
  cues_.push_back({shown, ++cued_[shown], std::move(keys)});
}

// Marks are numbered from 1. One made while the line takes nothing has no time, and Read stops
// counting there, since output that never left cannot have been seen.
uint64_t FakeLine::MarkOutput() {
  marks_.push_back(takes_nothing ? std::nullopt : std::optional<double>(env_.now));
  return marks_.size();
}

// The last moment whose first byte lies at or before offset wins: with moments (0 s, from 0) and
// (2 s, from 10), offset 9 gives 0 and offset 10 gives 2.
double FakeLine::SentAt(size_t offset) const {
  double at = 0;
  for (const auto& [moment, from] : moments)
    if (from <= offset) at = moment;
  return at;
}

// Checks the carrier first, so input still queued at a hang-up is lost even if it was due.
std::optional<TerminalEvent> FakeLine::Read() {
  if (!Carrier() || !Due(events, env_.now)) return std::nullopt;
  TerminalEvent event = events.front().event;
  // Marks handed on before the event's moment, in order.
  last_read_after_ = 0;
  // Counts afresh for each event, and a mark of the same moment does not count: marks at 1 s and 2
  // s with an event due at 2 s give 1. The event must stay queued until after this loop, which
  // reads its time.
  while (last_read_after_ < marks_.size() && marks_[last_read_after_] && *marks_[last_read_after_] < events.front().at)
    ++last_read_after_;
  events.pop_front();
  return event;
}

// The question goes to probes, not output, so it does not disturb offsets or cues. The answer is
// due at once; without a cursor_column the terminal stays silent and the asking code has to run
// into its own deadline.
void FakeLine::AskCursorPosition(std::string_view question) {
  probes.append(question);
  if (cursor_column) Insert(events, {env_.now, CursorReport{1, *cursor_column}});
}

void FakeLine::Press(Key key, double after) { Insert(events, {env_.now + after, key}); }

bool FakeLine::Carrier() { return !(hangup_at && *hangup_at <= env_.now); }

void FakeLine::Type(std::string_view chars, double after) {
  for (char c : chars) Insert(events, {env_.now + after, Key(c)});
}

void FakeLine::HangUp(double after) { hangup_at = env_.now + after; }

LocalTime FakeClock::Now() {
  // Time of day is the start plus the fake seconds, with whole days carried into the date: a start
  // of 23:59:50 and now at 15.5 make 86405.5 seconds, which is 00:00:05 and a half on the next
  // day.
  double total = start_.hour * 3600.0 + start_.minute * 60.0 + start_.second + env_.now;
  long whole = static_cast<long>(std::floor(total));
  long days = whole / 86400;
  long sod = whole % 86400;
  LocalTime t = start_;
  t.hour = static_cast<int>(sod / 3600);
  t.minute = static_cast<int>(sod / 60 % 60);
  t.second = static_cast<int>(sod % 60);
  t.fraction = total - std::floor(total);
  t.day = start_.day + static_cast<int>(days);  // tests stay within one month
  return t;
}

// Starts at 1000 rather than 0, so it differs from env_.now; Jump takes the same offset off again
// when it turns a deadline into fake time.
double FakeClock::Monotonic() { return 1000.0 + env_.now; }

void FakeClock::Set(int hour, int minute, int second, int day, int month, int year) {
  start_ = LocalTime{hour, minute, second, 0, day, month, year};
  // Keep Now() at the given time whatever the fake clock already shows.
  double shift = env_.now;
  // Now() adds env_.now to the start, so it is taken off here: setting 12:00:00 when now is 90
  // stores 11:58:30.
  long s = hour * 3600L + minute * 60L + second - static_cast<long>(shift);
  while (s < 0) s += 86400;
  start_.hour = static_cast<int>(s / 3600);
  start_.minute = static_cast<int>(s / 60 % 60);
  start_.second = static_cast<int>(s % 60);
}

double FakeRandom::Next() {
  if (draws.empty()) {
    // ADD_FAILURE alone would let the code run on with no number to return, so the throw ends it
    // as well.
    ADD_FAILURE() << "the code drew more random numbers than the test scripted";
    throw FakeStuck{"random draws exhausted"};
  }
  double r = draws.front();
  draws.pop_front();
  return r;
}

// A failure strikes once: the entry is erased before the throw, so a retry on the same path goes
// through.
void FakeFiles::MaybeFail(std::map<std::string, int>& table, const std::string& path) {
  auto it = table.find(path);
  if (it == table.end()) return;
  int e = it->second;
  table.erase(it);
  throw FileError{e, path};
}

void FakeFiles::MaybeFailWrite(const std::string& path) {
  MaybeFail(fail_write, path);
  auto it = fail_later_write.find(path);
  if (it == fail_later_write.end()) return;
  // first is the number of writes still to let pass: with 2, the first and second succeed and the
  // third throws. A write that fails through fail_write has already thrown above and is not
  // counted.
  if (it->second.first-- > 0) return;
  const int e = it->second.second;
  fail_later_write.erase(it);
  throw FileError{e, path};
}

std::optional<std::string> FakeFiles::Read(const std::string& path, Links links) {
  // Unlike the write failures, a read failure stays in its table and strikes on every read.
  auto f = fail_read.find(path);
  if (f != fail_read.end()) throw FileError{f->second, path};
  if (links == Links::kRefuse && symlinks.count(path)) throw FileError{ELOOP, path};
  auto it = files.find(path);
  if (it != files.end()) {
    // As on disk: a file beyond the bound is refused, not read.
    if (it->second.size() > static_cast<size_t>(kLargestFileRead)) throw FileError{kFileTooLarge, path};
    return it->second;
  }
  // A path that files lie under is a directory.
  const std::string dir = path.empty() || path.back() == '/' ? path : path + "/";
  // Names are sorted, so the first one not less than "a/" begins with "a/" if any name does; one
  // lookup settles whether the path is a directory.
  auto below = files.lower_bound(dir);
  if (below != files.end() && below->first.rfind(dir, 0) == 0) throw FileError{EISDIR, path};
  return std::nullopt;
}

std::optional<std::vector<std::string>> FakeFiles::ReadLines(const std::string& path, Links links,
                                                              LineBounds bounds) {
  std::optional<std::string> text = Read(path, links);
  if (!text) return std::nullopt;
  return BoundedLinesOf(*text, bounds);
}

std::optional<FileEnd> FakeFiles::ReadEnd(const std::string& path, long long max_bytes) {
  auto f = fail_read.find(path);
  if (f != fail_read.end()) throw FileError{f->second, path};
  if (symlinks.count(path)) throw FileError{ELOOP, path};
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  // A negative max_bytes counts as 0. For a file of 10 bytes and a bound of 4, keep is 4 and the
  // result is the full size, 10, with the bytes from offset 6 on.
  const size_t keep = std::min(it->second.size(), static_cast<size_t>(std::max(0LL, max_bytes)));
  return FileEnd{static_cast<long long>(it->second.size()), it->second.substr(it->second.size() - keep)};
}

void FakeFiles::Append(const std::string& path, std::string_view bytes) {
  MaybeFailWrite(path);
  if (symlinks.count(path)) throw FileError{ELOOP, path};
  files[path].append(bytes);
}

void FakeFiles::Replace(const std::string& path, std::string_view bytes) {
  MaybeFailWrite(path);
  files[path] = std::string(bytes);
  events.push_back("replace " + path);
}

std::optional<PrivateFile> FakeFiles::ReadPrivate(const std::string& path) {
  std::optional<std::string> bytes = Read(path);
  if (!bytes) return std::nullopt;
  // Ownership is checked after the read, so a missing file gives nullopt even when its path is
  // listed as foreign.
  if (foreign.count(path)) throw FileError{kNotOwnFile, path};
  return PrivateFile{*bytes, shared.count(path) > 0};
}

void FakeFiles::ReplacePrivate(const std::string& path, std::string_view bytes) {
  MaybeFailWrite(path);
  files[path] = std::string(bytes);
  // The new file belongs to the door and is private, so a later ReadPrivate neither refuses it nor
  // reports it as shared.
  shared.erase(path);
  foreign.erase(path);
  events.push_back("private " + path);
}

void FakeFiles::ReplaceUnflushed(const std::string& path, std::string_view bytes) {
  MaybeFailWrite(path);
  files[path] = std::string(bytes);
  events.push_back("unflushed " + path);
}

void FakeFiles::ReplaceSettings(const std::string& path, std::string_view bytes) {
  // Calls MaybeFail directly, so writing settings does not use up the count in fail_later_write.
  MaybeFail(fail_write, path);
  files[path] = std::string(bytes);
  events.push_back("settings " + path);
}

// Builds the facts about the target's place, asks admit, and writes if it agrees. On a refusal
// nothing is changed, and the temporaries are left alone too.
bool FakeFiles::ReplaceUnflushedIfAdmitted(const std::string& path, std::string_view bytes,
                                           const std::function<bool(const PlaceFacts&)>& admit) {
  const std::string dir = DirectoryOf(path);
  PlaceFacts place;
  if (auto it = places.find(dir); it != places.end()) place = it->second;
  else place.game_directory = dir == ".";
  // Set last so that it also overrides the file kind in a place the test supplied; a path listed
  // as a link counts as one even if it has content.
  place.file = symlinks.count(path) ? FileKind::kLink : files.count(path) ? FileKind::kRegular : FileKind::kMissing;
  if (!admit(place)) return false;
  RemoveTemporaries(path);
  ReplaceUnflushed(path, bytes);
  return true;
}

void FakeFiles::FlushDirectory(const std::string& path) { events.push_back("flush " + path); }

void FakeFiles::Remove(const std::string& path) {
  MaybeFailWrite(path);
  files.erase(path);
}

namespace {
// Logs its whole life in events, so a test can see which writes fell between lock and unlock. It
// holds a reference to the list, which must outlive it.
struct FakeLock : FileLock {
  FakeLock(std::vector<std::string>& events, std::string path) : events_(events), path_(std::move(path)) {
    events_.push_back("lock " + path_);
  }
  ~FakeLock() override { events_.push_back("unlock " + path_); }
  std::vector<std::string>& events_;
  std::string path_;
};
}  // namespace

void FakeFiles::RunBeforeLock(const std::string& path) {
  if (auto hook = before_lock.find(path); hook != before_lock.end()) {
    // Copied and erased before it runs, so an action that takes the same lock itself does not set
    // itself off again.
    const std::function<void()> action = hook->second;
    before_lock.erase(hook);
    action();
  }
}

std::unique_ptr<FileLock> FakeFiles::Lock(const std::string& path) {
  RunBeforeLock(path);
  auto f = fail_lock.find(path);
  if (f != fail_lock.end()) {
    int e = f->second;
    fail_lock.erase(f);
    // An interrupted wait has its own exception here; TryHold and TryHoldPlace, which do not wait,
    // report any scripted errno as a FileError.
    if (e == EINTR) throw WaitInterrupted{};
    throw FileError{e, path};
  }
  locks_taken.insert(path);
  return std::make_unique<FakeLock>(events, path);
}

std::unique_ptr<FileLock> FakeFiles::TryLock(const std::string& path) {
  // Busy is what the test lists in busy_locks. Such a path returns before Lock, so its hook and
  // any scripted failure stay in place for a later attempt.
  if (busy_locks.count(path)) return nullptr;
  return Lock(path);
}

namespace {
struct FakeHold : FileLock {
  FakeHold(FakeFiles& files, std::string path) : files_(files), path_(std::move(path)) {}
  // Destroying the object is the release: the path leaves holds, and the next TryHold can take it.
  ~FakeHold() override {
    files_.holds.erase(path_);
    files_.events.push_back("unhold " + path_);
  }
  FakeFiles& files_;
  std::string path_;
};
}  // namespace

std::unique_ptr<FileLock> FakeFiles::TryHold(const std::string& path, std::string_view note) {
  RunBeforeLock(path);
  auto f = fail_lock.find(path);
  if (f != fail_lock.end()) {
    int e = f->second;
    fail_lock.erase(f);
    throw FileError{e, path};
  }
  // Null means someone has it: another party the test put in busy_holds, or an earlier hold still
  // alive. The hook above has run by now, so it can make the path busy just in time.
  if (busy_holds.count(path) || holds.count(path)) return nullptr;
  holds[path] = std::string(note);
  events.push_back("hold " + path + " " + std::string(note));
  return std::make_unique<FakeHold>(*this, path);
}

namespace {
struct FakePlaceHold : FileLock {
  FakePlaceHold(FakeFiles& files, std::pair<std::string, long long> place) : files_(files), place_(std::move(place)) {}
  ~FakePlaceHold() override {
    files_.place_holds.erase(place_);
    files_.events.push_back("unhold " + place_.first + " " + std::to_string(place_.second));
  }
  FakeFiles& files_;
  std::pair<std::string, long long> place_;
};
}  // namespace

std::unique_ptr<FileLock> FakeFiles::TryHoldPlace(const std::string& path, long long first, int count) {
  RunBeforeLock(path);
  MaybeFail(fail_lock, path);
  // Takes the lowest free place: with first 10, count 3 and place 10 held, the caller gets 11.
  // When all are held the result is null.
  for (long long at = first; at < first + count; ++at) {
    if (place_holds.count({path, at})) continue;
    place_holds.insert({path, at});
    events.push_back("hold " + path + " " + std::to_string(at));
    return std::make_unique<FakePlaceHold>(*this, std::make_pair(path, at));
  }
  return nullptr;
}

int FakeFiles::HeldPlaces(const std::string& path, long long first, int count) {
  int held = 0;
  for (long long at = first; at < first + count; ++at) held += static_cast<int>(place_holds.count({path, at}));
  return held;
}

std::optional<std::string> FakeFiles::HeldNote(const std::string& path) {
  if (auto it = busy_holds.find(path); it != busy_holds.end()) return it->second;
  if (auto it = holds.find(path); it != holds.end()) return it->second;
  return std::nullopt;
}

std::string FakeFiles::Resolve(const std::string& path) {
  // An exact name wins over one that differs in case. With no match the path comes back unchanged,
  // so a later Read of it reports the file missing.
  if (files.count(path)) return path;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const auto& [name, content] : files)
    if (lower(name) == lower(path)) return name;
  return path;
}

std::string FakeFiles::Get(const std::string& path) const {
  auto it = files.find(path);
  return it == files.end() ? "<missing>" : it->second;
}

Line& FakeEnv::OpenLine(const LineSettings& settings) {
  // Thrown before anything is recorded, so after a failed open Wait still treats the line as
  // closed.
  if (open_error) throw FileError{*open_error, settings.device};
  opened = settings;
  line_open_ = true;
  if (settings.device.empty() && settings.handle < 0) console_.has_screen = false;
  return line_;
}

bool FakeEnv::HangupSignalled() { return signal_at && *signal_at <= now; }

namespace {
class FakeAside : public AsideWork {
 public:
  FakeAside(FakeEnv& env, std::vector<std::string> words) : env_(env), words_(std::move(words)) {}
  void Start() override {
    if (started_) ADD_FAILURE() << "work apart started twice";
    started_ = true;
    env_.aside_started.push_back(words_);
    // The work runs to its end inside Start, unless hold_aside is set; then it is just listed in
    // aside_started.
    if (!env_.hold_aside) env_.aside_runner(env_, words_);
  }

 private:
  FakeEnv& env_;
  std::vector<std::string> words_;
  bool started_ = false;
};
}  // namespace

std::unique_ptr<AsideWork> FakeEnv::PrepareAside(const std::vector<std::string>& words) {
  if (!aside_runner) return nullptr;
  aside_prepared.push_back(words);
  return std::make_unique<FakeAside>(*this, words);
}

bool FakeEnv::Ready(const WaitFor& what) {
  if (what.keys && Due(console_.keys, now)) return true;
  if (line_open_ && what.caller && Due(line_.events, now)) return true;
  // A lost carrier ends a wait even if the caller was not asked for, so code waiting for local
  // keys alone still learns of it.
  if (line_open_ && !line_.Carrier()) return true;
  return HangupSignalled();
}

void FakeEnv::Wait(const WaitFor& what) {
  if (wait_error) throw WaitFailed{{*wait_error, "poll"}};
  if (what.output_taken) {
    ++output_waits;
    // With no line, or nothing left unsent, the output is already taken and no time needs to pass.
    if (!line_open_ || line_.Unsent() == 0) return;
  } else {
    ++waits;
  }
  if (Ready(what)) {
    // Returning at once with something ready is fine, but the code must
    // take it.
    if (++idle_waits_ > 10000) throw FakeStuck{"the code waits with input or a hang-up ready but never takes it"};
    return;
  }
  Jump(what, what.output_taken ? "the code waits forever for a line that takes nothing"
                               : "the code waits forever for input that the test never sends");
}

void FakeEnv::Jump(const WaitFor& what, const char* forever) {
  std::optional<double> next;
  auto consider = [&](std::optional<double> t) {
    if (t && (!next || *t < *next)) next = t;
  };
  // The front is the earliest entry, the queues being sorted. Input the caller did not ask for is
  // not considered, so time may jump past it.
  if (what.keys && !console_.keys.empty()) consider(console_.keys.front().at);
  if (what.caller && line_open_ && !line_.events.empty()) consider(line_.events.front().at);
  if (line_open_ && line_.hangup_at) consider(*line_.hangup_at);
  if (signal_at) consider(*signal_at);
  // The deadline is on the Monotonic scale: 1007.5 becomes 7.5 in fake time, whatever now is.
  if (what.deadline) consider(*what.deadline - clock_.Monotonic() + now);
  if (!next) throw FakeStuck{forever};
  if (*next > now) {
    now = *next;
    idle_waits_ = 0;
  } else if (++idle_waits_ > 10000) {
    throw FakeStuck{"the code keeps waiting for a deadline that has passed"};
  }
}

std::string Readable(Key key) {
  static const struct {
    KeyName name;
    const char* text;
  } kNames[] = {
      {KeyName::kUp, "Up"},          {KeyName::kDown, "Down"},        {KeyName::kLeft, "Left"},
      {KeyName::kRight, "Right"},    {KeyName::kHome, "Home"},        {KeyName::kEnd, "End"},
      {KeyName::kPageUp, "PgUp"},    {KeyName::kPageDown, "PgDn"},    {KeyName::kInsert, "Ins"},
      {KeyName::kDelete, "Del"},     {KeyName::kF11, "F11"},          {KeyName::kF12, "F12"},
      {KeyName::kNoCp437, "NoCp437"},
  };
  if (key.HasCharacter()) return Readable(std::string_view(std::string(1, key.Character())));
  if (key.Name() == KeyName::kAlt) return "<Alt+" + Readable(std::string_view(std::string(1, key.WithAlt()))) + ">";
  const int code = static_cast<int>(key.Name());
  // F1 to F10 are worked out from their distance to kF1, so these names must stay consecutive; F11
  // and F12 come from the table.
  if (code >= static_cast<int>(KeyName::kF1) && code <= static_cast<int>(KeyName::kF10))
    return "<F" + std::to_string(code - static_cast<int>(KeyName::kF1) + 1) + ">";
  for (const auto& n : kNames)
    if (n.name == key.Name()) return std::string("<") + n.text + ">";
  return "<key " + std::to_string(code) + ">";
}

std::string Readable(const TerminalEvent& event) {
  if (const Key* key = std::get_if<Key>(&event)) return Readable(*key);
  const CursorReport& report = std::get<CursorReport>(event);
  return "<report " + std::to_string(report.row) + ";" + std::to_string(report.column) + ">";
}

std::string Readable(std::string_view bytes) {
  std::string out;
  // Read as unsigned, since a byte such as B2 could otherwise be negative and miss its two-digit
  // form. ESC is tested first, or it would come out as <1B>.
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "\\e";
    } else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace flan::testing
