// The POSIX env over pseudo-terminals: the test holds the master side (the
// sysop's terminal emulator, or the caller's modem) and a descriptor of the
// slave to read its settings.
#include "platform/journal_lines.h"
#include "platform/posix_env.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <syslog.h>
#include <sys/ioctl.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_env.h"
#include "support/loopback.h"

namespace flan {
namespace {

using testing::FakeFiles;
using testing::Readable;

// The door's waits: for a key or the caller, and for the screens to take
// their output.
void WaitForInput(PosixEnv& env, std::optional<double> deadline) {
  env.Wait({.deadline = deadline, .keys = true, .caller = true});
}
void WaitForOutput(PosixEnv& env, std::optional<double> deadline) {
  env.Wait({.deadline = deadline, .keys = true, .output_taken = true});
}

class Pty {
 public:
  Pty() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty failed";
  }
  ~Pty() {
    CloseMaster();
    if (slave_ >= 0) close(slave_);
  }
  int master() const { return master_; }
  int slave() const { return slave_; }
  std::string name() const { return ttyname(slave_); }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void Type(const std::string& bytes) const { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // What reached the master side: bytes until `count` arrived or nothing
  // came for a while.
  std::string Read(size_t count) const {
    std::string got;
    char buf[4096];
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  // Bytes already waiting on the master side, without waiting.
  std::string Pending() const {
    std::string got;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  termios Settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

void ExpectSameSettings(const termios& a, const termios& b) {
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_cflag, b.c_cflag);
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  EXPECT_EQ(0, std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc));
  EXPECT_EQ(cfgetispeed(&a), cfgetispeed(&b));
  EXPECT_EQ(cfgetospeed(&a), cfgetospeed(&b));
}

// Waits for input as the door does, at most `seconds`; true when the wait
// ended before its deadline.
bool WaitEndsEarly(PosixEnv& env, double seconds = 30) {
  double deadline = env.clock().Monotonic() + seconds;
  WaitForInput(env, deadline);
  return env.clock().Monotonic() < deadline;
}

// How many waits it takes for `seconds` to run out, waiting as the door
// does (at most 100): one or two when nothing wakes the waits early.
int WaitsToRunOut(PosixEnv& env, double seconds) {
  double until = env.clock().Monotonic() + seconds;
  int waits = 0;
  while (env.clock().Monotonic() < until && waits < 100) {
    WaitForInput(env, until);
    ++waits;
  }
  return waits;
}

// Keys read from the console, waiting for each as the door does.
std::string ReadKeys(PosixEnv& env, size_t count) {
  std::string keys;
  for (size_t n = 0; n < count; ++n) {
    std::optional<Key> key = env.console().ReadKey();
    for (int tries = 0; !key && tries < 20; ++tries) {
      if (!WaitEndsEarly(env, 5)) break;
      key = env.console().ReadKey();
    }
    keys += "[" + (key ? Readable(*key) : std::string("none")) + "]";
  }
  return keys;
}

// Keys read from the caller's line, waiting for each as the door does.
std::string LineKeys(PosixEnv& env, Line& line, size_t count) {
  std::string keys;
  for (size_t n = 0; n < count; ++n) {
    std::optional<TerminalEvent> event = line.Read();
    for (int tries = 0; !event && tries < 20; ++tries) {
      if (!WaitEndsEarly(env, 5)) break;
      event = line.Read();
    }
    keys += "[" + (event ? Readable(*event) : std::string("none")) + "]";
  }
  return keys;
}

class PosixEnvTest : public ::testing::Test {
 protected:
  std::unique_ptr<PosixEnv> Console(bool utf8) {
    return std::make_unique<PosixEnv>(files_, StandardStreams{console_.slave(), console_.slave(), utf8});
  }
  FakeFiles files_;
  Pty console_;
};

TEST_F(PosixEnvTest, ConsoleIsRawWhileOpenAndRestoredExactly) {
  termios before = console_.Settings();
  int flags_before = fcntl(console_.slave(), F_GETFL);
  ASSERT_TRUE(before.c_lflag & ECHO);
  {
    auto env = Console(false);
    // The first output or wait takes the terminal.
    env->console().Flush();
    termios raw = console_.Settings();
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_TRUE(env->console().HasScreen());
    // No echo, and LF is not turned into CR LF.
    console_.Type("q");
    env->console().Write("a\nb");
    env->console().Flush();
    EXPECT_EQ(Readable(console_.Read(3)), "a<0A>b");
  }
  ExpectSameSettings(console_.Settings(), before);
  EXPECT_EQ(fcntl(console_.slave(), F_GETFL), flags_before);
}

TEST_F(PosixEnvTest, ConsoleKeysAreDecoded) {
  auto env = Console(false);
  env->console().Flush();
  console_.Type("a\x1b[21~\x1bOA\x7f\x03\r\x1b[6~");
  EXPECT_EQ(ReadKeys(*env, 7), "[a][<F10>][<Up>][<08>][<03>][<0D>][<PgDn>]");
  EXPECT_EQ(env->console().ReadKey(), std::nullopt);
}

TEST_F(PosixEnvTest, LoneEscapeIsAKeyOnceTheWaitIsOver) {
  auto env = Console(false);
  console_.Type("\x1b");
  EXPECT_TRUE(WaitEndsEarly(*env));
  std::optional<Key> key = env->console().ReadKey();
  // The wait may end when the byte arrives; the next one ends when the
  // decoder has waited long enough, not at the deadline.
  if (!key) {
    EXPECT_TRUE(WaitEndsEarly(*env));
    key = env->console().ReadKey();
  }
  EXPECT_EQ(key, Key('\x1b'));
}

TEST_F(PosixEnvTest, ConsoleShowsCodePage437ByLocale) {
  struct {
    bool utf8;
    std::string want;
  } cases[] = {
      {true, "\x1b[1;33m\u263A\u2588\u00AB\u00A2\u00C7\u0192\r\n"},
      // Bytes 128-159 are control codes to an eight-bit terminal.
      {false, "\x1b[1;33m\x01\xDB\xAE???\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    auto env = Console(c.utf8);
    env->console().Write("\x1b[1;33m\x01\xDB\xAE\x9B\x80\x9F\r\n");
    WaitForInput(*env, env->clock().Monotonic());  // every wait flushes first
    EXPECT_EQ(Readable(console_.Read(c.want.size())), Readable(c.want));
  }
}

TEST_F(PosixEnvTest, WithoutATerminalOutputIsAsWrittenAndNoKeysCome) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  {
    PosixEnv env(files_, StandardStreams{console_.slave(), out[1], true});
    // The keyboard is not read, so it keeps its normal mode: Ctrl-C there
    // still ends the program.
    EXPECT_TRUE(console_.Settings().c_lflag & ISIG);
    EXPECT_TRUE(console_.Settings().c_lflag & ECHO);
    console_.Type("k");
    env.console().Write("\x01\xDB");
    env.console().Flush();
    char buf[8];
    ASSERT_EQ(read(out[0], buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf, 2), "\x01\xDB");
    EXPECT_EQ(env.console().ReadKey(), std::nullopt);
  }
  close(out[0]);
  close(out[1]);
}

// A screen with no keyboard (the standard output a pipe, or a logger's
// socket) whose reader stops reading: the door's writes never wait on it,
// and the flags of the description the BBS holds never change, not even
// while the door runs.
TEST_F(PosixEnvTest, ScreenWithoutAKeyboardNeverHoldsTheDoor) {
  for (const bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "a socket" : "a pipe");
    int out[2];
    ASSERT_EQ(socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out) : pipe(out), 0);
    // Were a write to wait, it gives up here instead of hanging the test.
    const timeval bound{2, 0};
    if (socket) setsockopt(out[1], SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    const int flags_before = fcntl(out[1], F_GETFL);
    {
      PosixEnv env(files_, StandardStreams{console_.slave(), out[1], false});
      env.console().Write("x");
      env.console().Flush();
      ASSERT_EQ(fcntl(out[1], F_GETFL), flags_before);
      const double start = env.clock().Monotonic();
      env.console().Write(std::string(1 << 20, 'x'));
      env.console().Flush();
      EXPECT_LT(env.clock().Monotonic() - start, 0.5) << "a write waited";
      EXPECT_GT(env.console().Unsent(), 0u);
      // A wait for the output ends at its deadline.
      const double deadline = env.clock().Monotonic() + 0.05;
      WaitForOutput(env, deadline);
      EXPECT_LT(env.clock().Monotonic() - deadline, 0.5);
      // The end of the call does not wait for it either.
      const double leaving = env.clock().Monotonic();
      env.FinishOutput();
      EXPECT_LT(env.clock().Monotonic() - leaving, 0.5);
    }
    EXPECT_EQ(fcntl(out[1], F_GETFL), flags_before);
    close(out[0]);
    close(out[1]);
  }
}

TEST_F(PosixEnvTest, LocalTerminalThatHangsUpEndsALocalSession) {
  auto env = Console(false);
  console_.CloseMaster();
  EXPECT_TRUE(WaitEndsEarly(*env));
  EXPECT_EQ(env->console().ReadKey(), std::nullopt);
  EXPECT_TRUE(env->HangupSignalled());
  // Writing to the gone terminal neither fails nor blocks.
  env->console().Write(std::string(5000, 'x'));
  env->console().Flush();
  // The keyboard is no longer watched: a wait runs to its deadline.
  EXPECT_LE(WaitsToRunOut(*env, 0.05), 3);
}

// A local session's player is gone when the standard input ends, whether
// or not it is read as a keyboard: a wait for keys then ends at once and
// the session ends as on a hang-up. A wait that reads no keys (for output,
// for a lock) is not ended by it.
TEST_F(PosixEnvTest, StandardInputAtItsEndIsALostTerminal) {
  struct {
    const char* name;
    bool screen_is_a_terminal;  // else a pipe: no keyboard is read
    enum { kNull, kClosedPipe, kClosedSocket } input;
  } cases[] = {
      {"/dev/null read as the keyboard", true, cases[0].kNull},
      {"/dev/null with no keyboard", false, cases[0].kNull},
      {"a pipe whose writer closed, read as the keyboard", true, cases[0].kClosedPipe},
      {"a pipe whose writer closed, with no keyboard", false, cases[0].kClosedPipe},
      {"a socket whose caller closed, with no keyboard", false, cases[0].kClosedSocket},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int in[2] = {-1, -1}, screen[2] = {-1, -1};
    int made = 0;
    if (c.input == c.kNull) in[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (c.input == c.kClosedPipe) made = pipe(in);
    if (c.input == c.kClosedSocket) made = socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in);
    if (!c.screen_is_a_terminal) made |= pipe(screen);
    ASSERT_EQ(made, 0);
    {
      PosixEnv env(files_, StandardStreams{in[0], c.screen_is_a_terminal ? console_.slave() : screen[1], false});
      if (in[1] >= 0) {
        // Open while the session starts: nothing has ended yet.
        EXPECT_FALSE(WaitEndsEarly(env, 0.05));
        EXPECT_FALSE(env.HangupSignalled());
        close(in[1]);
      }
      const double start = env.clock().Monotonic();
      env.Wait({.deadline = start + 0.2, .output_taken = true});
      EXPECT_FALSE(env.HangupSignalled()) << "a wait without keys saw it";
      EXPECT_TRUE(WaitEndsEarly(env, 5));
      env.console().ReadKey();
      EXPECT_TRUE(env.HangupSignalled());
      EXPECT_LT(env.clock().Monotonic() - start, 1.0);
    }
    for (int fd : {in[0], screen[0], screen[1]})
      if (fd >= 0) close(fd);
  }
}

TEST_F(PosixEnvTest, BigBurstIsWrittenBeforeTheFlush) {
  auto env = Console(false);
  env->console().Write(std::string(5000, 'x'));
  EXPECT_GE(console_.Read(4096).size(), 4096u);
}

// What a pipe holds now, read without waiting.
std::string PipeText(int fd) {
  std::string got;
  char buf[512];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// A failure's line that flan.err could not take goes to standard error when
// that is a pipe or a file of its own; a terminal there is the console,
// and the pipe the screens are written to is no place for it either (both
// lines then go to the system log, which this test cannot read).
TEST_F(PosixEnvTest, LineFlanErrCannotTakeGoesToAStandardErrorOfItsOwn) {
  const std::string kLine = "Flanbash  ERROR 61 at line 211 on 06-15-2026 at 12:00:00";
  {
    SCOPED_TRACE("a pipe");
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    PosixEnv env(files_, StandardStreams{console_.slave(), console_.slave(), false, err[1]});
    env.LogToSystem(kLine);
    EXPECT_EQ(PipeText(err[0]), kLine + "\n");
    EXPECT_EQ(console_.Pending(), "");
    close(err[0]);
    close(err[1]);
  }
  {
    SCOPED_TRACE("a file");
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    PosixEnv env(files_, StandardStreams{console_.slave(), console_.slave(), false, fileno(file)});
    env.LogToSystem(kLine);
    env.LogToSystem(kLine);
    char buf[256] = {};
    EXPECT_EQ(pread(fileno(file), buf, sizeof buf - 1, 0), static_cast<ssize_t>(2 * (kLine.size() + 1)));
    EXPECT_EQ(std::string(buf), kLine + "\n" + kLine + "\n");
    fclose(file);
  }
  {
    SCOPED_TRACE("the console's terminal");
    PosixEnv env(files_, StandardStreams{console_.slave(), console_.slave(), false, console_.slave()});
    env.LogToSystem(kLine);
    EXPECT_EQ(console_.Pending(), "");
  }
  {
    SCOPED_TRACE("the pipe the caller's line is written to");
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    PosixEnv env(files_, StandardStreams{in[0], out[1], false, out[1]});
    env.OpenLine(LineSettings{});
    env.LogToSystem(kLine);
    EXPECT_EQ(PipeText(out[0]), "");
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  }
}

// The journal reads a line's priority from its start: standard error that
// JOURNAL_STREAM names gets "<3>", "<4>" or "<6>"; elsewhere the lines stay
// as they were, and a call's note goes out only with --log-calls.
TEST_F(PosixEnvTest, LinesCarryTheirPriorityIntoTheJournalAndNotesOnlyWhereAskedFor) {
  auto log_three = [](PosixEnv& env) {
    env.LogToSystem("a failure");
    env.LogToSystem("a refusal", LogPriority::kRefusal);
    env.LogToSystem("a note", LogPriority::kNote);
  };
  int journal[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, journal), 0);
  struct stat st {};
  ASSERT_EQ(fstat(journal[1], &st), 0);
  const std::string named = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  ASSERT_EQ(setenv("JOURNAL_STREAM", named.c_str(), 1), 0);
  {
    PosixEnv env(files_, StandardStreams{console_.slave(), console_.slave(), false, journal[1]});
    log_three(env);
    EXPECT_EQ(PipeText(journal[0]), "<3>a failure\n<4>a refusal\n<6>a note\n");
  }
  ASSERT_EQ(setenv("JOURNAL_STREAM", "1:2", 1), 0);
  for (bool log_calls : {false, true}) {
    SCOPED_TRACE(log_calls ? "--log-calls" : "no --log-calls");
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    PosixEnv env(files_, StandardStreams{console_.slave(), console_.slave(), false, err[1]});
    env.LogCalls(log_calls);
    log_three(env);
    EXPECT_EQ(PipeText(err[0]), std::string("a failure\na refusal\n") + (log_calls ? "a note\n" : ""));
    close(err[0]);
    close(err[1]);
  }
  unsetenv("JOURNAL_STREAM");
  close(journal[0]);
  close(journal[1]);
}

// Where standard error is the caller's screen (the game's sshd hands the
// door the session's terminal there), the lines go to the system log, and
// a call's note goes there too when --log-calls asks for it.
TEST_F(PosixEnvTest, NotesOfACallWhoseStandardErrorIsTheScreenGoToTheSystemLogWhenAskedFor) {
  for (bool log_calls : {false, true}) {
    SCOPED_TRACE(log_calls ? "--log-calls" : "no --log-calls");
    std::vector<std::pair<int, std::string>> logged;
    StandardStreams streams{console_.slave(), console_.slave(), false, console_.slave()};
    streams.system_log = [&](int level, std::string_view line) { logged.emplace_back(level, std::string(line)); };
    PosixEnv env(files_, streams);
    env.LogCalls(log_calls);
    env.LogToSystem("a failure");
    env.LogToSystem("a refusal", LogPriority::kRefusal);
    env.LogToSystem("a note", LogPriority::kNote);
    std::vector<std::pair<int, std::string>> want{{LOG_ERR, "a failure"}, {LOG_WARNING, "a refusal"}};
    if (log_calls) want.emplace_back(LOG_INFO, "a note");
    EXPECT_EQ(logged, want);
    EXPECT_EQ(console_.Pending(), "");
  }
}

// flaninst's lines under the journal: each whole line with its priority,
// a last line without its end ended.
TEST(JournalLines, EachLineStartsWithItsPriority) {
  std::stringbuf target;
  {
    JournalLines lines(target, [](const std::string& line) { return line.starts_with("FIX") ? 4 : 6; });
    std::ostream out(&lines);
    out << "ok    flan.cfg: read\nFIX   kolor.txt: missing. Mend: run flaninst.\n" << "the end" << std::flush;
  }
  EXPECT_EQ(target.str(), "<6>ok    flan.cfg: read\n<4>FIX   kolor.txt: missing. Mend: run flaninst.\n<6>the end\n");
}

class LineTest : public PosixEnvTest {
 protected:
  Pty modem_;
};

TEST_F(LineTest, DeviceOpensRawAtTheSpeedAndFramingAndIsRestored) {
  termios before = modem_.Settings();
  before.c_cflag |= HUPCL;
  ASSERT_EQ(tcsetattr(modem_.slave(), TCSANOW, &before), 0);
  // (A pseudo-terminal always reports 8 data bits without parity, so the
  // framing is checked in posix_termios_test.)
  struct {
    std::optional<long> rate;
    bool seven_even;
    speed_t want_speed;
  } cases[] = {
      {2400, true, B2400},
      {19200, false, B19200},
      {std::nullopt, false, cfgetospeed(&before)},  // no speed: keeps the current one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.value_or(-1));
    {
      auto env = Console(false);
      Line& line = env->OpenLine({modem_.name(), c.rate, c.seven_even});
      EXPECT_EQ(env->line(), &line);
      EXPECT_TRUE(env->console().HasScreen());  // the sysop keeps the screen
      termios t = modem_.Settings();
      EXPECT_EQ(cfgetospeed(&t), c.want_speed);
      EXPECT_EQ(cfgetispeed(&t), c.want_speed);
      EXPECT_FALSE(t.c_cflag & (CSTOPB | CRTSCTS | HUPCL));
      EXPECT_TRUE(t.c_cflag & CLOCAL);
      EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
      EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
      EXPECT_FALSE(t.c_oflag & OPOST);

      // Code page 437 untouched, 128-159 included, whatever the console's
      // character set.
      line.Write("\xDB\x9B\r\n");
      EXPECT_TRUE(line.Flush());
      EXPECT_EQ(Readable(modem_.Read(4)), "<DB><9B><0D><0A>");
      modem_.Type("y\r");
      EXPECT_EQ(LineKeys(*env, line, 2), "[y][<0D>]");
      EXPECT_TRUE(line.Carrier());
      line.RaiseDtr();  // a pseudo-terminal has no modem lines: nothing happens
    }
    // Given back as found, except that closing it must never drop DTR.
    termios after = modem_.Settings();
    EXPECT_FALSE(after.c_cflag & HUPCL);
    after.c_cflag |= HUPCL;
    ExpectSameSettings(after, before);
  }
}

TEST_F(LineTest, KeysAreDecodedAndScreensAndKeysFollowTheCallersCharset) {
  auto env = Console(false);
  Line& line = env->OpenLine({modem_.name(), std::nullopt, false});
  // Code page 437, as every line starts: bytes as they are both ways, the
  // sequences of cursor and function keys one key each, DEL as BS, a
  // cursor report no key at all, and UTF-8 (which such a terminal does not
  // send) read as UTF-8 all the same.
  line.Write("\xDB\x9B");
  ASSERT_TRUE(line.Flush());
  EXPECT_EQ(Readable(modem_.Read(2)), "<DB><9B>");
  modem_.Type("\x1b[A1\x1bOP\x82\x7f\x1b[24;3Rx\xC3\xA9");
  EXPECT_EQ(LineKeys(*env, line, 8), "[<Up>][1][<F1>][<82>][<08>][<report 24;3>][x][<82>]");

  line.UseCharset(Charset::kUtf8);
  line.Write("\xDB\x9B\x1b[1;33m\x82\r\n");
  ASSERT_TRUE(line.Flush());
  EXPECT_EQ(modem_.Read(16), "\u2588\u00a2\x1b[1;33m\u00e9\r\n");
  // e acute is 130; the euro sign has no byte in code page 437: a key that
  // says so; the sequences are still keys.
  modem_.Type("\xC3\xA9\xE2\x82\xAC\x1b[Bz");
  EXPECT_EQ(LineKeys(*env, line, 4), "[<82>][<NoCp437>][<Down>][z]");
  EXPECT_EQ(line.Read(), std::nullopt);
}

// Keys typed before a mark's moment, the moment the line hands its output
// on: those read by then and those the kernel held then came before it,
// also when the door reads them only later; what comes after came after.
TEST_F(LineTest, KeysWaitingInTheKernelWhenAMarkIsHandedOnCameBeforeIt) {
  auto env = Console(false);
  Line& line = env->OpenLine({modem_.name(), std::nullopt, false});
  // The kernel moves what the master side writes to the slave's input a
  // moment later: typing is waited for until it is there.
  auto type = [&](const std::string& bytes) {
    int before = 0;
    ASSERT_EQ(ioctl(modem_.slave(), FIONREAD, &before), 0);
    modem_.Type(bytes);
    int waiting = 0;
    for (int tries = 0; tries < 2000 && waiting < before + static_cast<int>(bytes.size()); ++tries) {
      if (tries > 0) poll(nullptr, 0, 1);
      ASSERT_EQ(ioctl(modem_.slave(), FIONREAD, &waiting), 0);
    }
  };
  // A mark of output the line has taken already: its moment is now.
  type("a");
  EXPECT_EQ(line.MarkOutput(), 1u);
  type("b");
  // A mark whose output waits: what comes before the flush hands it on is
  // before it, the start of an arrow key included.
  line.Write("Secret : ");
  EXPECT_EQ(line.MarkOutput(), 2u);
  type("c\x1b[");
  ASSERT_TRUE(line.Flush());
  type("Ad");
  std::string stamped;
  for (int n = 0; n < 5; ++n) {
    stamped += LineKeys(*env, line, 1);
    stamped += std::to_string(line.LastReadAfterMarks());
  }
  EXPECT_EQ(stamped, "[a]0[b]1[c]1[<Up>]1[d]2");
}

TEST_F(LineTest, LoneEscapeOnTheLineIsAKeyAfterAShortGap) {
  auto env = Console(false);
  Line& line = env->OpenLine({modem_.name(), std::nullopt, false});
  modem_.Type("\x1b");
  const double start = env->clock().Monotonic();
  EXPECT_EQ(LineKeys(*env, line, 1), "[\\e]");
  const double took = env->clock().Monotonic() - start;
  EXPECT_GT(took, 0.1);
  EXPECT_LT(took, 1.0);
}

// The question where the cursor is goes out as it is, whatever the line's
// character set; the report comes back in its place among the keys,
// however it arrives.
TEST_F(LineTest, CursorQuestionGoesOutAsItIsAndItsReportComesAmongTheKeys) {
  struct {
    const char* name;
    std::vector<std::string> answer;  // what the terminal sends, piece by piece
    std::string events;
  } cases[] = {
      {"report alone", {"\x1b[12;2R"}, "[<report 12;2>]"},
      {"keys around the report", {"a\x1b[1;3Rb"}, "[a][<report 1;3>][b]"},
      {"report in pieces", {"\x1b[1", ";", "3R"}, "[<report 1;3>]"},
      {"keys and no report", {"q"}, "[q]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto env = Console(false);
    Line& line = env->OpenLine({modem_.name(), std::nullopt, false});
    line.UseCharset(Charset::kUtf8);
    line.AskCursorPosition("\r\xC3\xA9\x1b[6n");
    EXPECT_EQ(Readable(modem_.Read(6)), "<0D><C3><A9>\\e[6n");
    std::string events;
    for (const std::string& piece : c.answer) {
      modem_.Type(piece);
      // Each piece wakes a wait; the report is whole after the last.
      ASSERT_TRUE(WaitEndsEarly(*env, 5));
      while (std::optional<TerminalEvent> event = line.Read()) events += "[" + Readable(*event) + "]";
    }
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(LineTest, OpenFailuresThrowTheErrnoAndThePath) {
  auto env = Console(false);
  struct {
    std::string device;
    long rate;
    int want_errno;
  } cases[] = {
      {"/dev/no-such-modem", 2400, ENOENT},
      {modem_.name(), 12345, EINVAL},
      {modem_.name(), 0, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device + " " + std::to_string(c.rate));
    try {
      env->OpenLine({c.device, c.rate, false});
      ADD_FAILURE() << "opened";
    } catch (const FileError& e) {
      EXPECT_EQ(e.errno_value, c.want_errno);
      EXPECT_EQ(e.path, c.device);
    }
    EXPECT_EQ(env->line(), nullptr);
  }
}

TEST_F(LineTest, HangUpIsNoticedAndNeverSpins) {
  auto env = Console(false);
  Line& line = env->OpenLine({modem_.name(), 2400, false});
  line.Write(std::string(100, 'x'));
  modem_.CloseMaster();
  EXPECT_FALSE(line.Flush());
  EXPECT_FALSE(line.Carrier());
  EXPECT_EQ(line.Read(), std::nullopt);
  // The hung-up line no longer wakes the wait: a short wait runs to its
  // end in one or two polls instead of returning at once again and again.
  EXPECT_LE(WaitsToRunOut(*env, 0.05), 3);
  line.Write("more");
  EXPECT_FALSE(line.Flush());
}

TEST_F(LineTest, WaitEndsWhenTheCallerHangsUp) {
  auto env = Console(false);
  Line& line = env->OpenLine({modem_.name(), std::nullopt, false});
  EXPECT_TRUE(line.Carrier());
  modem_.CloseMaster();
  EXPECT_TRUE(WaitEndsEarly(*env));
  line.Read();
  EXPECT_FALSE(line.Carrier());
}

// read() calls of this process so far (/proc/self/io).
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

// The door looks for keys, bytes and the caller before every piece of a
// screen: once cost a read and a poll each. Between two waits the answers
// of the last wait stand; what comes meanwhile is taken at the next wait.
TEST_F(LineTest, LooksBetweenWaitsCostNoReadsAndMissNothing) {
  auto env = Console(false);
  Line& line = env->OpenLine({modem_.name(), std::nullopt, false});
  WaitForInput(*env, env->clock().Monotonic());
  const long before = ReadCalls();
  for (int piece = 0; piece < 100; ++piece) {
    EXPECT_EQ(line.Read(), std::nullopt);
    EXPECT_TRUE(line.Carrier());
    EXPECT_EQ(env->console().ReadKey(), std::nullopt);
  }
  EXPECT_LE(ReadCalls() - before, 2) << "reads for 100 pieces of one burst";
  // A burst of keys is taken by one read: the read that would only
  // learn that nothing more is there is not made.
  modem_.Type("kl");
  console_.Type("j");
  ASSERT_TRUE(WaitEndsEarly(*env, 5));
  const long looking = ReadCalls();
  const long before_burst = ReadCalls();  // looking costs reads of its own
  std::string burst;
  while (std::optional<TerminalEvent> event = line.Read()) burst += Readable(*event);
  EXPECT_EQ(burst, "kl");
  EXPECT_EQ(ReadCalls() - before_burst, 1 + (before_burst - looking)) << "reads for one burst of keys";
  EXPECT_EQ(ReadKeys(*env, 1), "[j]");
  modem_.CloseMaster();
  EXPECT_TRUE(WaitEndsEarly(*env, 5));
  EXPECT_FALSE(line.Carrier());
}

TEST_F(LineTest, StandardStreamsCarryTheCallerAndAreGivenBack) {
  // A BBS hands the caller over on the door's standard streams: a terminal
  // in its normal mode, echo on.
  termios before = console_.Settings();
  ASSERT_TRUE(before.c_lflag & ECHO);
  {
    auto env = Console(true);
    // What start-up writes to the local side before the line is opened
    // (clear, home, colour) must not reach the caller either.
    env->console().Write("\x1b[2J\x1b[1;1H\x1b[0;95;40m");
    Line& line = env->OpenLine({"", 38400, false});
    EXPECT_FALSE(env->console().HasScreen());
    termios t = console_.Settings();
    EXPECT_FALSE(t.c_lflag & (ECHO | ICANON));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(cfgetospeed(&t), B38400);
    // The local copy is dropped; the caller gets code page 437 as it is.
    env->console().Write("local");
    line.Write("\xDB\n");
    WaitForInput(*env, env->clock().Monotonic());
    EXPECT_EQ(Readable(console_.Read(2)), "<DB><0A>");
    // Typed bytes are the caller's, not keys, and are not echoed.
    console_.Type("n");
    EXPECT_TRUE(WaitEndsEarly(*env, 5));
    EXPECT_EQ(env->console().ReadKey(), std::nullopt);
    EXPECT_EQ(line.Read(), TerminalEvent(Key('n')));
    EXPECT_EQ(console_.Pending(), "");
  }
  ExpectSameSettings(console_.Settings(), before);
}

TEST_F(LineTest, LineOnAPipeEndsOnEndOfFileAndBrokenPipe) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  {
    PosixEnv env(files_, StandardStreams{in[0], out[1], false});
    Line& line = env.OpenLine({"", std::nullopt, false});
    EXPECT_TRUE(line.Carrier());
    close(in[1]);
    close(out[0]);
    line.Write("bye");
    EXPECT_FALSE(line.Flush());  // EPIPE, and SIGPIPE did not end the test
    EXPECT_FALSE(line.Carrier());
  }
  close(in[0]);
  close(out[1]);
}

TEST_F(LineTest, OutputStuckOnAFullLineNeverHoldsTheDoor) {
  // The caller's side takes a few bytes, then hangs up, or the door is told
  // to end, or a key comes at the sysop's keyboard, or the deadline comes,
  // while the rest of a long screen waits for room. No write waits; a wait
  // for input or for the output ends at each of these.
  struct {
    const char* name;
    enum { kHangUp, kSignal, kKey, kDeadline } what;
    bool for_input;
  } cases[] = {
      {"caller hangs up, waiting for output", cases[0].kHangUp, false},
      {"caller hangs up, waiting for input", cases[0].kHangUp, true},
      {"terminate signal", cases[0].kSignal, false},
      {"a key at the keyboard", cases[0].kKey, false},
      {"the deadline, waiting for output", cases[0].kDeadline, false},
      {"the deadline, waiting for input", cases[0].kDeadline, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    {
      auto env = std::make_unique<PosixEnv>(files_, StandardStreams{console_.slave(), console_.slave(), false});
      LineSettings settings;
      settings.handle = pair[0];
      settings.socket = true;
      Line& line = env->OpenLine(settings);
      const double start = env->clock().Monotonic();
      line.Write(std::string(40 * 1024, 'x'));
      EXPECT_GT(line.Unsent(), 0u);
      EXPECT_LT(env->clock().Monotonic() - start, 0.1) << "a write waited";
      std::thread caller([&] {
        char buf[16];
        ssize_t got = read(pair[1], buf, sizeof buf);  // the door has written
        EXPECT_GT(got, 0);
        if (c.what == c.kSignal) kill(getpid(), SIGTERM);
        if (c.what == c.kHangUp) {
          close(pair[1]);
          pair[1] = -1;
        }
        if (c.what == c.kKey) console_.Type("k");
      });
      const double deadline = env->clock().Monotonic() + (c.what == c.kDeadline ? 0.2 : 10);
      if (c.for_input) {
        WaitForInput(*env, deadline);
      } else {
        WaitForOutput(*env, deadline);
      }
      caller.join();
      const double took = env->clock().Monotonic() - start;
      EXPECT_LT(took, c.what == c.kDeadline ? 0.5 : 5);
      if (c.what == c.kDeadline) {
        EXPECT_GE(took, 0.2);
      }
      EXPECT_EQ(env->HangupSignalled(), c.what == c.kSignal);
      EXPECT_EQ(line.Carrier(), c.what != c.kHangUp);
      if (c.what == c.kKey) {
        EXPECT_EQ(ReadKeys(*env, 1), "[k]");
      }
      if (c.what == c.kHangUp) {
        EXPECT_EQ(line.Unsent(), 0u);
      }
      // The end of the call does not wait for a line that takes nothing.
      const double leaving = env->clock().Monotonic();
      env->FinishOutput();
      EXPECT_LT(env->clock().Monotonic() - leaving, 0.2);
      env.reset();
    }
    if (pair[1] >= 0) close(pair[1]);
  }
}

// A BBS that shares its log pipe with the door (as the door's standard
// output) writes a megabyte to it while the door writes one too: the BBS's
// writes wait as a blocking pipe's do and never fail with EAGAIN, and both
// megabytes arrive whole.
TEST_F(PosixEnvTest, BbsWritingToTheSharedPipeDuringTheCallNeverGetsEagain) {
  int log[2];
  ASSERT_EQ(pipe(log), 0);
  constexpr size_t kMegabyte = 1 << 20;
  size_t read_back = 0;
  std::thread reader([&] {
    char buf[65536];
    for (ssize_t n; (n = read(log[0], buf, sizeof buf)) > 0;) read_back += static_cast<size_t>(n);
  });
  {
    PosixEnv env(files_, StandardStreams{console_.slave(), log[1], false});
    env.console().Write("start");
    env.console().Flush();
    int refused = 0, failed = 0;
    size_t written = 0;
    std::thread bbs([&] {
      const std::string chunk(8192, 'b');
      while (written < kMegabyte) {
        ssize_t n = write(log[1], chunk.data(), chunk.size());
        if (n > 0) {
          written += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
          ++refused;
        } else if (!(n < 0 && errno == EINTR)) {
          ++failed;
          break;
        }
      }
    });
    env.console().Write(std::string(kMegabyte, 'd'));
    const double until = env.clock().Monotonic() + 20;
    while (env.console().Unsent() > 0 && env.clock().Monotonic() < until) WaitForOutput(env, until);
    bbs.join();
    EXPECT_EQ(refused, 0) << "the BBS's own writes failed with EAGAIN";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(written, kMegabyte);
    EXPECT_EQ(env.console().Unsent(), 0u);
    EXPECT_EQ(fcntl(log[1], F_GETFL) & O_NONBLOCK, 0);
  }
  close(log[1]);
  reader.join();
  EXPECT_EQ(read_back, 2 * kMegabyte + 5);
  close(log[0]);
}

// The descriptions a door shares with the BBS keep their flags during the
// call and after any end of it, a SIGKILL included: the console on a
// terminal or with a pipe for its screen, the caller on the standard
// streams (two pipes) and a DOOR32.SYS serial handle. A door in a process
// of its own writes more than the screens take and waits; the test looks
// at the flags then, kills it and looks again.
TEST_F(LineTest, SharedPipesAndTerminalsKeepTheirFlagsDuringTheCallAndAfterAKill) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  struct {
    const char* name;
    StandardStreams streams;
    std::optional<LineSettings> line;
    std::vector<int> shared;
  } cases[] = {
      {"the console on a terminal", {console_.slave(), console_.slave(), false}, std::nullopt, {console_.slave()}},
      {"the console's screen a pipe", {console_.slave(), out[1], false}, std::nullopt, {console_.slave(), out[1]}},
      {"the caller on the standard streams", {in[0], out[1], false}, LineSettings{"", std::nullopt, false},
       {in[0], out[1]}},
      {"a serial handle", {console_.slave(), console_.slave(), false}, LineSettings{}, {modem_.slave()}},
  };
  cases[3].line->handle = modem_.slave();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> before;
    for (int fd : c.shared) before.push_back(fcntl(fd, F_GETFL));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      PosixEnv env(files_, c.streams);
      if (c.line) {
        Line& line = env.OpenLine(*c.line);
        line.Write(std::string(1 << 20, 'x'));
        line.Flush();
      }
      env.console().Write(std::string(1 << 20, 'x'));
      env.console().Flush();
      if (write(ready[1], "r", 1) != 1) _exit(1);
      for (;;) WaitForOutput(env, std::nullopt);
    }
    close(ready[1]);
    char r = 0;
    ASSERT_EQ(read(ready[0], &r, 1), 1);
    close(ready[0]);
    for (size_t k = 0; k < c.shared.size(); ++k) EXPECT_EQ(fcntl(c.shared[k], F_GETFL), before[k]) << "during, " << k;
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    for (size_t k = 0; k < c.shared.size(); ++k) EXPECT_EQ(fcntl(c.shared[k], F_GETFL), before[k]) << "after, " << k;
    // Whatever the door wrote is taken away before the next case.
    for (int fd : {console_.master(), modem_.master(), out[0]}) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      char buf[65536];
      while (read(fd, buf, sizeof buf) > 0) {
      }
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
  }
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

TEST_F(LineTest, SignalsEndTheWaitAndAreGivenBack) {
  {
    auto env = Console(false);
    Line& line = env->OpenLine({modem_.name(), std::nullopt, false});
    EXPECT_FALSE(env->HangupSignalled());
    raise(SIGTERM);
    EXPECT_TRUE(env->HangupSignalled());
    EXPECT_TRUE(WaitEndsEarly(*env));
    EXPECT_TRUE(line.Carrier());  // a terminate request is not a hang-up
    raise(SIGHUP);
    EXPECT_FALSE(line.Carrier());
    EXPECT_TRUE(WaitEndsEarly(*env));
  }
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(LineTest, SocketHandleSpeaksTelnetAndIsClosedNeverShutDown) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  int bbs_copy = dup(pair[0]);
  auto received = [&] {
    std::string got;
    char buf[256];
    pollfd p{pair[1], POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
      ssize_t n = read(pair[1], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  };
  {
    PosixEnv env(files_, StandardStreams{console_.slave(), console_.slave(), false});
    LineSettings settings;
    settings.handle = pair[0];
    settings.socket = true;
    Line& line = env.OpenLine(settings);
    // The socket's flags are shared with the BBS's copy: left alone.
    EXPECT_EQ(fcntl(bbs_copy, F_GETFL) & O_NONBLOCK, 0);
    // No offers of its own after a BBS, and 255 goes out twice.
    line.Write("a\xff" "b");
    EXPECT_TRUE(line.Flush());
    EXPECT_EQ(Readable(received()), Readable("a\xff\xff" "b"));
    // The client's negotiation is no key and gets no answer.
    const std::string in = std::string("\xff\xfb\x18x\xff\xfa\x18\x00", 8) + "ANSI\xff\xf0\r";
    ASSERT_EQ(write(pair[1], in.data(), in.size()), ssize_t(in.size()));
    ASSERT_TRUE(WaitEndsEarly(env, 5));
    std::string keys;
    while (std::optional<TerminalEvent> event = line.Read()) keys += Readable(*event);
    EXPECT_EQ(keys, "x<0D>");
    EXPECT_TRUE(line.Flush());
    EXPECT_EQ(received(), "");
    EXPECT_TRUE(line.Carrier());
  }
  // The door's descriptor is closed; the BBS's copy still reaches the client.
  EXPECT_EQ(fcntl(pair[0], F_GETFD), -1);
  ASSERT_EQ(write(bbs_copy, "k", 1), 1);
  EXPECT_EQ(received(), "k");

  // A client who is gone: the line ends, writing does not end the process.
  int again[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, again), 0);
  PosixEnv env(files_, StandardStreams{console_.slave(), console_.slave(), false});
  LineSettings settings;
  settings.handle = again[0];
  settings.socket = true;
  Line& line = env.OpenLine(settings);
  close(again[1]);
  EXPECT_FALSE(line.Carrier());
  line.Write(std::string(100000, 'x'));
  EXPECT_FALSE(line.Flush());
  close(bbs_copy);
  close(pair[1]);
}

// A telnet caller's socket, handed over by a BBS or on the standard streams
// as inetd and socat give it: each burst goes out when written, not after
// the caller's delayed acknowledgement of the one before.
TEST_F(LineTest, TcpCallerGetsEachBurstWithoutDelay) {
  auto no_delay = [](int fd) {
    int on = 0;
    socklen_t length = sizeof on;
    EXPECT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length), 0);
    return on != 0;
  };
  for (const bool handed_over : {true, false}) {
    SCOPED_TRACE(handed_over ? "the BBS's socket" : "the standard streams");
    testing::LoopbackListener listener;
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(listener.port()));
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const int door_side = accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(door_side, 0);
    ASSERT_FALSE(no_delay(door_side));
    {
      std::unique_ptr<PosixEnv> env;
      LineSettings settings;
      if (handed_over) {
        env = Console(false);
        settings.handle = door_side;
        settings.socket = true;
      } else {
        env = std::make_unique<PosixEnv>(files_, StandardStreams{door_side, door_side, false});
      }
      Line& line = env->OpenLine(settings);
      EXPECT_TRUE(no_delay(door_side));
      line.Write("x");
      EXPECT_TRUE(line.Flush());
    }
    if (!handed_over) close(door_side);
    close(client);
  }
}

TEST_F(LineTest, HandleThatIsNotOpenOrNotASocketIsRefused) {
  struct {
    int handle;
    bool socket;
    int want_errno;
  } cases[] = {{987, true, EBADF}, {987, false, EBADF}, {-2, true, 0}};
  cases[2].handle = modem_.slave();
  cases[2].want_errno = ENOTSOCK;
  for (const auto& c : cases) {
    PosixEnv env(files_, StandardStreams{console_.slave(), console_.slave(), false});
    LineSettings settings;
    settings.handle = c.handle;
    settings.socket = c.socket;
    try {
      env.OpenLine(settings);
      ADD_FAILURE() << "opened handle " << c.handle;
    } catch (const FileError& e) {
      EXPECT_EQ(e.errno_value, c.want_errno) << c.handle;
    }
  }
  // The terminal the caller was refused on is still open.
  EXPECT_NE(fcntl(modem_.slave(), F_GETFD), -1);
}

TEST(PosixRandom, SameSeedSameDrawsInRange) {
  PosixRandom a, b;
  a.Seed(43210.25);
  b.Seed(43210.25);
  bool differs = false;
  PosixRandom c;
  c.Seed(43210.5);
  for (int i = 0; i < 1000; ++i) {
    double x = a.Next();
    EXPECT_EQ(x, b.Next());
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace flan

namespace flan::testing {
namespace {

// The log of a wrong password names where the connection comes from: the
// peer of a TCP socket on standard input (a socket unit's, inetd's, socat's
// nofork), else what the service manager or socat put in the environment.
TEST(PosixCallerAddress, ThePeerOfTheStandardStreamsOrTheEnvironmentsWord) {
  LoopbackListener listener;
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(listener.port()));
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  sockaddr_in mine{};
  socklen_t size = sizeof mine;
  ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr*>(&mine), &size), 0);
  const int served = accept(listener.fd(), nullptr, nullptr);
  ASSERT_GE(served, 0);
  FakeFiles files;
  {
    PosixEnv env(files, StandardStreams{served, served, false, -1});
    EXPECT_EQ(env.CallerAddress(), "127.0.0.1 port " + std::to_string(ntohs(mine.sin_port)));
  }
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  {
    PosixEnv env(files, StandardStreams{pair[0], pair[0], false, -1});
    ::unsetenv("REMOTE_ADDR");
    ::unsetenv("SOCAT_PEERADDR");
    EXPECT_EQ(env.CallerAddress(), std::nullopt);
    ::setenv("SOCAT_PEERADDR", "198.51.100.7\x1b[2J", 1);
    ::setenv("SOCAT_PEERPORT", "4242", 1);
    EXPECT_EQ(env.CallerAddress(), "198.51.100.7?[2J port 4242");
    ::unsetenv("SOCAT_PEERADDR");
    ::unsetenv("SOCAT_PEERPORT");
  }
  for (int fd : {client, served, pair[0], pair[1]}) close(fd);
}

}  // namespace
}  // namespace flan::testing
