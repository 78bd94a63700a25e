// The files a game directory starts from, for tests and benchmarks: the
// demo game's in samples/ (the sample colour scheme, hall of fame, roster
// and flan.cfg) and DORINFO1.DEF and DOOR32.SYS drop files as a BBS writes
// them, every line named, so that a test writes only what it is about:
// DorinfoText({.port = "COM0", .first = "NEW"}).
#pragma once

#include <initializer_list>
#include <string>

#include "support/temp_dir.h"

namespace flan::testing {

// The bytes of samples/`name`.
std::string SampleFile(const std::string& name);
// Copies samples/`name` for each of `names` into `dir`.
void CopySamples(const TempDir& dir, std::initializer_list<const char*> names);
// The sample colour scheme and hall of fame, which every game has.
inline void CopyColoursAndFame(const TempDir& dir) { CopySamples(dir, {"kolor.txt", "hiscores.txt"}); }

struct DorinfoLines {
  std::string board = "DUX BBS";                         // 1
  std::string sysop_first = "The", sysop_last = "Sysop";  // 2, 3
  std::string port = "COM1";                              // 4: COM0 is a local call
  std::string rate = "38400 BAUD,N,8,1";                  // 5
  std::string network = "0";                              // 6
  std::string first = "JOE", last = "CALLER";             // 7, 8: the caller's name
  std::string town = "TOWN";                              // 9
  std::string graphics = "2";                             // 10
  std::string security = "100";                           // 11
  std::string minutes = "45";                             // 12: the minutes left
};

// The twelve lines, each ended by CR LF.
inline std::string DorinfoText(const DorinfoLines& d = {}) {
  std::string text;
  for (const std::string* line : {&d.board, &d.sysop_first, &d.sysop_last, &d.port, &d.rate, &d.network, &d.first,
                                  &d.last, &d.town, &d.graphics, &d.security, &d.minutes})
    text += *line + "\r\n";
  return text;
}

struct Door32Lines {
  std::string type = "2";               // 1: 0 local, 1 serial, 2 telnet
  std::string handle = "7";             // 2: the line's descriptor
  std::string rate = "38400";           // 3
  std::string board = "Crumb Castle";   // 4
  std::string record = "12";            // 5: the caller's record number
  std::string real = "Jane Doe";        // 6
  std::string alias = "JD";             // 7
  std::string security = "10";          // 8
  std::string minutes = "45";           // 9: the minutes left
  std::string emulation = "1";          // 10: 1 ANSI
  std::string node = "1";               // 11
};

// The eleven lines, each ended by CR LF.
inline std::string Door32Text(const Door32Lines& d = {}) {
  std::string text;
  for (const std::string* line : {&d.type, &d.handle, &d.rate, &d.board, &d.record, &d.real, &d.alias, &d.security,
                                  &d.minutes, &d.emulation, &d.node})
    text += *line + "\r\n";
  return text;
}

}  // namespace flan::testing
