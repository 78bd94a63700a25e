// Drop files of the three kinds and the command line, read into the facts
// start-up needs.
#include "door/setup/drop_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <utility>

#include "door/base/door_error.h"
#include "door/base/steps.h"
#include "door/base/items.h"
#include "door/base/text.h"
#include "env/bounded_lines.h"

namespace flan {

namespace {

std::string Chars(const std::string& s, size_t from, size_t count) {
  if (from < 1 || from > s.size()) return "";
  return s.substr(from - 1, count);
}

// A rate written as a plain number ("38400"), or 0 when it has no digits
// (a local caller writes 0). A number beyond any line's speed is held at
// 999999999, which is no speed either.
long PlainRate(std::string_view line) {
  const std::string s = Trimmed(line);
  long rate = 0;
  for (size_t i = 0; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
    rate = std::min(rate * 10 + (s[i] - '0'), 999999999L);
  return rate;
}

std::vector<std::string> Lines(std::vector<std::string> lines, size_t count) {
  lines.resize(count);
  return lines;
}

DropFileFacts ReadDorinfo(std::vector<std::string> text) {
  std::vector<std::string> d = Lines(std::move(text), 13);
  DropFileFacts f;
  f.FirstName = d[6];
  f.LastName = d[7];
  const std::string graphics = TrimmedLeft(d[9]);
  if (graphics == "2") {
    f.GraphicsMode = "COLOR";
  } else if (graphics == "1" || graphics == "0") {
    f.GraphicsMode = "MONO";
  }
  f.MinutesText = d[11];
  f.LocalSession = d[3] == "COM0";
  f.PortName = d[3];
  f.CallerRate = DorinfoCallerRate(d[4]);
  f.EvenParity7Bits = Chars(d[4], 9, 1) == "7";
  return f;
}

DropFileFacts ReadDoor32(std::vector<std::string> text) {
  std::vector<std::string> d = Lines(std::move(text), 11);
  DropFileFacts f;
  SplitName(Trimmed(d[6]).empty() ? d[5] : d[6], f.FirstName, f.LastName);
  std::string emulation = Trimmed(d[9]);
  if (emulation == "0") {
    f.GraphicsMode = "MONO";
  } else if (emulation.size() == 1 && emulation[0] >= '1' && emulation[0] <= '4') {
    f.GraphicsMode = "COLOR";
  }
  f.MinutesText = d[8];
  f.CallerRate = PlainRate(d[2]);
  std::string type = Trimmed(d[0]);
  if (type == "0") {
    f.LocalSession = true;
    return f;
  }
  if (type == "1") {
    f.Kind = Handover::kSerialHandle;
  } else if (type == "2") {
    f.Kind = Handover::kSocketHandle;
  } else {
    Fail(kBadData, kStepConnectionType);
  }
  std::string handle = Trimmed(d[1]);
  // A board that runs native doors on a pseudo-terminal (ENiGMA, say) cannot
  // hand over its socket and says so with the handle -1: the caller is on
  // the standard streams, as a DORINFO1.DEF of COM1 would put it.
  if (type == "2" && handle == "-1") {
    f.Kind = Handover::kNone;
    return f;
  }
  const char* end = handle.data() + handle.size();
  auto [ptr, ec] = std::from_chars(handle.data(), end, f.Handle);
  if (handle.empty() || ec != std::errc() || ptr != end || f.Handle < 0) Fail(kBadData, kStepHandleNumber);
  return f;
}

DropFileFacts ReadDoorSys(std::vector<std::string> text, const MoreSettings& settings) {
  std::vector<std::string> d = Lines(std::move(text), 36);
  DropFileFacts f;
  std::string port = Trimmed(d[0]);
  if (!port.empty() && port.back() == ':') port.pop_back();
  // A device path keeps its case; a port name is matched as COM1 to COM4.
  if (port.empty() || port[0] != '/') port = Upper(port);
  f.PortName = port;
  f.LocalSession = port == "COM0";
  f.CallerRate = PlainRate(d[1]);
  // Line 10 is the caller's real name; a board whose players go by their
  // handles has the sysop take line 36 instead.
  SplitName(settings.DoorSysHandle && !Trimmed(d[35]).empty() ? d[35] : d[9], f.FirstName, f.LastName);
  f.MinutesText = d[18];
  std::string graphics = Upper(Trimmed(d[19]));
  if (graphics == "GR") {
    f.GraphicsMode = "COLOR";
  } else if (graphics == "NG") {
    f.GraphicsMode = "MONO";
  } else if (graphics == "7E") {
    // A caller on seven bits cannot take the code-page graphics either.
    f.GraphicsMode = "MONO";
    f.EvenParity7Bits = true;
  }
  return f;
}
}  // namespace

DropFileKind DropFileKindOf(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name == "DOOR32.SYS") return DropFileKind::kDoor32;
  if (name == "DOOR.SYS") return DropFileKind::kDoorSys;
  // DORINFO1.DEF, DORINFO2.DEF...: some boards number nodes past 9 with
  // letters (DORINFOA.DEF) or more digits.
  const std::string head = "DORINFO", tail = ".DEF";
  if (name.size() <= head.size() + tail.size() || name.rfind(head, 0) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return DropFileKind::kNone;
  for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return DropFileKind::kNone;
  return DropFileKind::kDorinfo;
}

DropFileFacts ReadDropFile(DropFileKind kind, std::vector<std::string> lines, const MoreSettings& settings) {
  switch (kind) {
    case DropFileKind::kDoor32: return ReadDoor32(std::move(lines));
    case DropFileKind::kDoorSys: return ReadDoorSys(std::move(lines), settings);
    default: return ReadDorinfo(std::move(lines));
  }
}

DropFileFacts ReadDropFile(DropFileKind kind, std::string_view text, const MoreSettings& settings) {
  return ReadDropFile(kind, BoundedLinesOf(text, kDropFileBounds), settings);
}

void SplitName(std::string_view name, std::string& first, std::string& last) {
  // Cleaned first, so that a tab between the names splits like a blank.
  std::string clean = SanitiseDropFileName(name);
  size_t blank = clean.find(' ');
  first = clean.substr(0, blank);
  last = blank == std::string::npos ? "" : clean.substr(blank + 1);
}

long DorinfoCallerRate(const std::string& rate_line) {
  std::string s = Chars(rate_line, 3, 3);
  if (s != "300") s = Chars(rate_line, 3, 4);
  double v = NumberValue(s);
  return v == 0 ? 2400 : v == 1 ? 300 : v == 2 ? 1200 : v == 3 ? 9600 : 0;
}

long SecondsAllowed(std::string_view minutes_text) {
  const double minutes = std::clamp(NumberValue(minutes_text), -1e6, 1e6);
  return static_cast<long>(std::floor(minutes * 60)) - 60;
}

std::string CallerNameOf(const DropFileFacts& facts) {
  // Names are cleaned before their trailing blanks go, so a control byte
  // at the end of a name leaves no second blank before the last name.
  const std::string first = TrimmedRight(SanitiseDropFileName(facts.FirstName));
  const std::string last = TrimmedRight(SanitiseDropFileName(facts.LastName));
  // A drop file that names nobody (a port of the door's own, where each
  // caller says who they are) must not make every caller the player " ".
  if (first.empty() && last.empty()) return "";
  return first + " " + last;
}

std::string ConfiguredPath(Files& files, std::string_view dir, std::string_view name) {
  std::string path = ForwardSlashes(dir);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return files.Resolve(path);
}

DropFileFound FindDropFile(Files& files, const std::string& where) {
  DropFileFound found;
  found.kind = DropFileKindOf(where);
  auto read = [&](const std::string& path) {
    found.path = path;
    found.tried.push_back(path);
    try {
      found.lines = files.ReadLines(path, Links::kFollow, kDropFileBounds);
    } catch (const FileError& e) {
      if (e.errno_value != ENOENT && e.errno_value != ENOTDIR) Fail(ErrorNumberForErrno(e.errno_value), kStepDropFileRead);
    }
  };
  if (found.kind != DropFileKind::kNone) {
    size_t slash = where.find_last_of("/\\");
    if (slash == std::string::npos) {
      read(ConfiguredPath(files, "", where));
    } else {
      read(ConfiguredPath(files, where.substr(0, slash + 1), where.substr(slash + 1)));
    }
    return found;
  }
  // A directory: the door's own file first, then the other kinds, each by
  // the name BBSes write (one look) before a search in other cases.
  for (auto [name, kind] : {std::pair{"DORINFO1.DEF", DropFileKind::kDorinfo},
                            std::pair{"DOOR32.SYS", DropFileKind::kDoor32},
                            std::pair{"DOOR.SYS", DropFileKind::kDoorSys}}) {
    read(ConfiguredPath(files, where, name));
    found.kind = kind;
    if (found.lines) break;
  }
  return found;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  const std::string kCharset = "--charset=";
  // This program's options stand anywhere, before the configuration path
  // or after it; every other argument is the tail, in its order.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      c.Help = true;
    } else if (arg == "--rlogin") {
      c.Rlogin = true;
    } else if (arg == "--log-calls") {
      c.LogCalls = true;
    } else if (arg == "-D" || arg == "-d") {
      if (c.DropFile || i + 1 >= args.size() || args[i + 1].empty()) {
        c.Invalid = true;
        return c;
      }
      c.DropFile = args[++i];
    } else if (arg.compare(0, kCharset.size(), kCharset) == 0) {
      std::string which = arg.substr(kCharset.size());
      for (char& ch : which) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (which == "cp437") {
        c.ForcedCharset = Charset::kCp437;
      } else if (which == "utf-8" || which == "utf8") {
        c.ForcedCharset = Charset::kUtf8;
      } else if (which == "auto") {
        c.ForcedCharset.reset();
      } else {
        c.Invalid = true;
        return c;
      }
    } else {
      c.Tail += (c.Tail.empty() ? "" : " ") + arg;
    }
  }
  // A board's call names its caller in the handshake: a drop file has no
  // meaning beside it.
  if (c.Rlogin && c.DropFile) c.Invalid = true;
  return c;
}

const char kUsageText[] =
    "Usage: flanbash [-D DROPFILE] [--charset=auto|cp437|utf-8] [--log-calls] [LOCAL | CFG]\n"
    "       (the options may also follow LOCAL or CFG)\n"
    "\n"
    "  flanbash                  a call from the BBS: flan.cfg in the current directory,\n"
    "                            the drop file where its line 2 says\n"
    "  flanbash CFG              the same with the configuration file CFG\n"
    "  flanbash LOCAL            the sysop plays at the console; no drop file is read\n"
    "  flanbash -D DROPFILE      a call with the drop file DROPFILE (DORINFOn.DEF,\n"
    "  flanbash -D DROPFILE CFG  DOOR32.SYS or DOOR.SYS, or a directory holding one),\n"
    "                            so that one flan.cfg serves every node\n"
    "  flanbash --rlogin [CFG]   a board's caller on an rlogin connection on the\n"
    "                            standard streams (inetd style); no drop file\n"
    "  flanbash --help           this text\n"
    "\n"
    "  --charset=auto            (the default) at the start of each call the door asks\n"
    "                            the caller's terminal whether it takes UTF-8; one that\n"
    "                            does not answer within 0.3 s gets code page 437\n"
    "  --charset=cp437           code page 437 to every caller of this node\n"
    "  --charset=utf-8           UTF-8 to every caller of this node\n"
    "  --log-calls               one line on standard error as each call ends: who, the\n"
    "                            way in, from where, how long, how it ended (the journal\n"
    "                            gets it without this option; where standard error is\n"
    "                            the caller's screen, the system log gets it)\n"
    "\n"
    "In a directory the door looks for DORINFO1.DEF, then DOOR32.SYS, then DOOR.SYS,\n"
    "in any case. A DOOR32.SYS of connection type 2 hands the caller's telnet socket\n"
    "to the door; type 1 an open serial device.\n";

}  // namespace flan
