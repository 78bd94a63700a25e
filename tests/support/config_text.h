// flan.cfg texts for tests and benchmarks: the twelve lines in the file's
// form (each ended by CR LF), every line named, so that a test writes only
// what it is about: ConfigText({.bulletin = "Y", .range = "1"}). The lines
// are texts, so that a test may give an item that is no number. Header only
// and free of the door's code, for the benchmarks too.
#pragma once

#include <string>

namespace flan::testing {

struct ConfigLines {
  std::string bbs_name = "Dux Test BBS";  // 1
  std::string drop_dir = ".";             // 2
  std::string bulletin = "N";             // 3: "N" writes no hero bulletin
  std::string bulletin_dir = ".";         // 4
  std::string bulletin_file = "HEROS.ANS";  // 5
  std::string line6 = "", line7 = "";     // read and not used
  std::string local_name = "The Sysop";   // 8
  std::string line9 = "";                 // read and not used
  std::string range = "4";                // item 10
  std::string min_players = "1";          // item 11
  std::string rate = "NO";                // item 12
  bool items_on_one_line = false;         // the three items as "4,1,NO"
};

inline std::string ConfigText(const ConfigLines& c = {}) {
  std::string text;
  for (const std::string* line : {&c.bbs_name, &c.drop_dir, &c.bulletin, &c.bulletin_dir, &c.bulletin_file,
                                  &c.line6, &c.line7, &c.local_name, &c.line9})
    text += *line + "\r\n";
  if (c.items_on_one_line) return text + c.range + "," + c.min_players + "," + c.rate + "\r\n";
  return text + c.range + "\r\n" + c.min_players + "\r\n" + c.rate + "\r\n";
}

// The first `count` lines of `text`: a file cut short.
inline std::string FirstLines(const std::string& text, int count) {
  size_t end = 0;
  for (int n = 0; n < count && end != std::string::npos; ++n) {
    end = text.find("\r\n", end);
    if (end != std::string::npos) end += 2;
  }
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace flan::testing
