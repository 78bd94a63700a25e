// The BBS's drop files and the command line that may name one. Three kinds
// are read: DORINFOn.DEF (the door's own), DOOR32.SYS and DOOR.SYS; a
// file's name says its kind. Each is read into the same facts, so that
// start-up fills the session the same way whichever the BBS wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/setup/settings_file.h"
#include "env/env.h"

namespace flan {

enum class DropFileKind { kNone, kDorinfo, kDoor32, kDoorSys };

// The kind of drop file the last component of `path` names, without regard
// to case ("node2/door32.sys" is kDoor32); kNone for any other name.
DropFileKind DropFileKindOf(std::string_view path);

// How a DOOR32.SYS hands the caller over. kNone: by no handle, the port
// name says where the caller is (a DOOR32.SYS of type 2 with the handle -1:
// on the standard streams).
enum class Handover { kNone, kSerialHandle, kSocketHandle };

// What a drop file tells of the caller and the line.
struct DropFileFacts {
  // The names DORINFO1.DEF lines 7 and 8 hold; trailing blanks not removed.
  std::string FirstName;
  std::string LastName;
  std::string GraphicsMode;  // "COLOR", "MONO" or empty
  std::string MinutesText;
  bool LocalSession = false;
  // The caller's line.
  std::string PortName;
  long CallerRate = 0;  // bits per second; 0 when the file gives none
  bool EvenParity7Bits = false;
  Handover Kind = Handover::kNone;
  int Handle = -1;  // the descriptor the BBS left open, for a handle
};

// How much of a drop file is read: no kind uses a line past the 36th (the
// handle of DOOR.SYS), and no field of a real one comes near 4 KiB. A longer line (a name of
// megabytes) is cut there and the rest skipped unread into memory; a name
// up to the bound is taken whole, so a player is found by it as ever.
inline constexpr LineBounds kDropFileBounds{36, 4096};

// Reads a drop file of `kind` (not kNone) from its lines as Files::ReadLines
// gives them under kDropFileBounds. DORINFO1.DEF lines are taken as the door
// always took them; the caller's rate then comes from line 5 when the line
// is opened. Throws DoorError for a DOOR32.SYS whose connection type or
// handle cannot be used. `settings` of the settings file: DoorSysHandle
// takes a DOOR.SYS's name from line 36 (line 10 when 36 is blank).
DropFileFacts ReadDropFile(DropFileKind kind, std::vector<std::string> lines, const MoreSettings& settings = {});
// The same from the file's text, split as the file is read.
DropFileFacts ReadDropFile(DropFileKind kind, std::string_view text, const MoreSettings& settings = {});

// A name in one piece, split at its first blank into a first and a last
// name ("JANE" alone gives an empty last name).
void SplitName(std::string_view name, std::string& first, std::string& last);

// The caller's rate from DORINFO1.DEF line 5 ("2400 BAUD,N,8,1"), or 0.
long DorinfoCallerRate(const std::string& rate_line);

// The seconds a call may last from its start, as the session clock counts
// them: the drop file's minutes left (a fraction allowed, a number beyond
// any real allowance held to a million minutes) less the one minute the
// door keeps back. With 0 or less, the first line sent ends the call with
// the time limit; flaninst --check warns of such a drop file by this rule.
long SecondsAllowed(std::string_view minutes_text);

// The caller's name as start-up sets it from the facts: each name cleaned
// (SanitiseDropFileName), its trailing blanks removed, joined by a blank.
// Empty when both names are: the caller is then asked for a name.
std::string CallerNameOf(const DropFileFacts& facts);

// Path of `name` in a configured directory: "\" separates like "/", and
// what exists is found without regard to case (Files::Resolve).
std::string ConfiguredPath(Files& files, std::string_view dir, std::string_view name);

// The drop file as start-up finds it: `where` (configuration line 2 or -D)
// names the file itself, whose name gives its kind, or the directory that
// holds it, where DORINFO1.DEF, DOOR32.SYS and DOOR.SYS are looked for in
// this order. `lines` (under kDropFileBounds) is empty when none is there;
// `path` is what was read (the last name looked for when none was found),
// `tried` every path looked for, in order, as the door looked for it ("/"
// separated, the directories as found). A file that is there but cannot be
// read is DoorError at step 104.
struct DropFileFound {
  DropFileKind kind = DropFileKind::kNone;
  std::string path;
  std::optional<std::vector<std::string>> lines;
  std::vector<std::string> tried;
};
DropFileFound FindDropFile(Files& files, const std::string& where);

// The command line: the options "-D DROPFILE", "--charset=WHICH" and
// "--help", anywhere; the other arguments, in their order, are the tail.
struct CommandLine {
  std::optional<std::string> DropFile;  // as written, not upper-cased
  // The caller's terminal as the sysop sets it for the node ("cp437" or
  // "utf-8"); nullopt ("auto", the default): the door finds out.
  std::optional<Charset> ForcedCharset;
  std::string Tail;                     // the rest, joined by blanks
  bool Help = false;                    // --help
  // --rlogin: the standard streams carry a board's rlogin connection, whose
  // handshake says who calls; no drop file is read.
  bool Rlogin = false;
  bool LogCalls = false;                // --log-calls: each call's note on standard error
  bool Invalid = false;                 // -D without a file or twice (or with --rlogin), an unknown charset
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The forms of the command line, for --help.
extern const char kUsageText[];

}  // namespace flan
