// The score bulletins, each form read back as its readers read it: the ANSI
// pages through the test terminal, the text as bytes, the HTML by html5lib
// (read_html.py) and the JSON by nlohmann-json.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "codecs/cp437.h"
#include "screens/bulletin_text.h"
#include "screens/standings_bulletins.h"
#include "support/temp_dir.h"
#include "support/vt_screen.h"

namespace flan::testing {
namespace {

using nlohmann::json;

// The sample scheme: the board white on blue, the winner's pair yellow on
// blue.
const char kKolor[] = "7 0 14 1 11 0 15 1 10 0 13 0 14 4 12 0 15 4 11 1 7 0 14 1";
constexpr int kToday = 14;
constexpr int kLines = 2 * kStandingsPageLines;

StandingsBulletin BulletinOf(const RosterRows& rows, const std::string& fame = EmptyHallOfFame(),
                             const std::string& kolor = kKolor) {
  return {StandingsOf(rows, kToday), ParseHallOfFame(fame), ParseColourScheme(kolor),
          LocalTime{21, 7, 33, 0, kToday, 5, 2025}};
}

// Code page 437 as UTF-8, as a reader of the web forms sees it; the double
// quote the roster cannot keep shows as an apostrophe.
std::string SeenAs(const std::string& cp437) {
  std::string out;
  for (unsigned char b : cp437) AppendUtf8(out, b == '"' ? U'\'' : Cp437Glyph(b));
  return out;
}

// Every byte a caller can type (32 to 126 and 128 to 255), 28 to a name.
std::vector<std::string> EveryByteNames() {
  std::string all;
  for (int b = 32; b <= 255; ++b)
    if (b != 127) all += static_cast<char>(b);
  std::vector<std::string> names;
  for (size_t i = 0; i < all.size(); i += 28) names.push_back(all.substr(i, 28));
  return names;
}

std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// What each reader got from the four forms.
struct ReadBack {
  std::vector<std::string> ansi_rows;  // the terminal's rows 1..48, code page 437
  std::vector<std::string> text_lines;
  json html;  // read_html.py's report
  json data;  // standings.json
};

// Reads every form back, checking what holds for every game: the ANSI stays
// within its pages and columns and sends no control byte but its own
// sequences, the text is ASCII, the page parses as HTML5 and neither runs
// nor fetches anything, the JSON parses.
ReadBack ReadAll(const StandingsBulletin& bulletin) {
  ReadBack back;
  const std::string ansi = StandingsAnsi(bulletin);
  for (size_t i = 0; i < ansi.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(ansi[i]);
    if (b == '\x1b') {
      size_t end = i + 1;
      EXPECT_EQ(ansi[end], '[') << "at byte " << i;
      while (end < ansi.size() && (std::isdigit(static_cast<unsigned char>(ansi[end + 1])) || ansi[end + 1] == ';')) ++end;
      EXPECT_NE(std::string("mHJ").find(ansi[end + 1]), std::string::npos) << "at byte " << i;
      i = end + 1;
    } else if (b == '\r') {
      EXPECT_EQ(ansi[i + 1], '\n') << "at byte " << i;
      ++i;
    } else {
      EXPECT_GE(b, 32) << "a control byte at " << i;
      EXPECT_NE(b, 127) << "at byte " << i;
    }
  }
  size_t line_ends = 0;
  for (size_t at = ansi.find("\r\n"); at != std::string::npos; at = ansi.find("\r\n", at + 2)) ++line_ends;
  EXPECT_EQ(line_ends, static_cast<size_t>(kLines));
  // A terminal wider than the pages shows whether anything passes column 79.
  VtScreen screen(kLines + 2, 132);
  screen.Feed(ansi);
  for (int r = 1; r <= kLines + 2; ++r) {
    EXPECT_EQ(screen.Text(r, kStandingsPageWidth + 1, 132 - kStandingsPageWidth), std::string(132 - kStandingsPageWidth, ' '))
        << "row " << r;
    back.ansi_rows.push_back(screen.Text(r, 1, kStandingsPageWidth));
  }
  EXPECT_EQ(screen.Row(kLines + 1), "");

  const std::string text = StandingsText(bulletin);
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    back.text_lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "the text ends with a line end";
  EXPECT_EQ(back.text_lines.size(), static_cast<size_t>(kLines));
  for (const std::string& line : back.text_lines) {
    EXPECT_LE(line.size(), static_cast<size_t>(kStandingsPageWidth)) << line;
    for (unsigned char b : line) EXPECT_TRUE(b >= 32 && b < 127) << "byte " << int(b) << " in " << line;
  }

  TempDir dir;
  dir.Write("standings.html", StandingsHtml(bulletin));
  const std::string command = std::string(TEST_PYTHON) + " '" + READ_HTML + "' '" + dir.path() + "/standings.html'";
  FILE* reader = popen(command.c_str(), "r");
  EXPECT_NE(reader, nullptr);
  std::string report;
  char buffer[4096];
  for (size_t n; reader && (n = fread(buffer, 1, sizeof buffer, reader)) > 0;) report.append(buffer, n);
  EXPECT_EQ(reader ? pclose(reader) : -1, 0) << report;
  back.html = json::parse(report);
  EXPECT_FALSE(back.html.contains("error")) << back.html.dump();
  EXPECT_EQ(back.html["active"], json::array());
  EXPECT_EQ(back.html["charset"], "utf-8");

  back.data = json::parse(StandingsJson(bulletin));
  EXPECT_EQ(back.data["format"], "flanbash-standings");
  EXPECT_EQ(back.data["version"], kStandingsJsonVersion);
  EXPECT_EQ(back.data["written"], "2025-05-14T21:07:33");
  return back;
}

// The rows of the page's throwers' table below its heading.
json PlayerRowsOfPage(const ReadBack& back) {
  json rows = back.html["tables"][0]["rows"];
  rows.erase(rows.begin());
  return rows;
}

TEST(StandingsBulletins, NamesOfEveryByteACallerCanTypeReadBackInEveryForm) {
  std::vector<std::string> names = EveryByteNames();
  names.push_back("<b>");
  names.push_back("\x1b[31mRed & <script>");  // a hand edit's control byte
  RosterRows rows{};
  for (size_t i = 0; i < names.size(); ++i)
    rows[i + 1] = {names[i], 400.0 - 10 * static_cast<double>(i), 7, kToday, 0, 0, 0};
  const ReadBack back = ReadAll(BulletinOf(rows, "<i>Pie & Co</i>,\"01-02-03\"\r\n" + EmptyHallOfFame()));

  const json players = PlayerRowsOfPage(back);
  ASSERT_EQ(back.data["players"].size(), names.size());
  ASSERT_EQ(players.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    // The control byte shows as a blank, as on every screen.
    std::string shown = names[i];
    if (shown[0] == '\x1b') shown[0] = ' ';
    EXPECT_EQ(back.data["players"][i]["name"], SeenAs(shown));
    EXPECT_EQ(players[i][1], SeenAs(shown));
    std::string on_screen = shown;
    for (char& c : on_screen) c = c == '"' ? '\'' : c;
    EXPECT_EQ(back.ansi_rows[3 + i].substr(9, 28), Padded(on_screen.substr(0, 28), 28));
    EXPECT_EQ(back.text_lines[3 + i].substr(9, 28).find_first_not_of(
                  " !#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"),
              std::string::npos);
  }
  EXPECT_EQ(back.html["tables"][1]["rows"][1], json::array({"1", "01-02-03", "<i>Pie & Co</i>"}));
  EXPECT_EQ(back.data["hall_of_fame"][0]["name"], "<i>Pie & Co</i>");
  // The text form spells the PC's letters in ASCII.
  EXPECT_EQ(AsciiText("Fa\x87" "ade \xE1 \x91 \xAB \x9A"), "Facade ss ae 1/2 U");
}

TEST(StandingsBulletins, TwentyPlayersOfTwentyEightCharactersFillTheFirstPage) {
  RosterRows rows{};
  for (int n = 1; n <= kRosterSlots; ++n)
    rows[n] = {std::string(27, static_cast<char>('a' + n - 1)) + "Z", 90.0 + n, 3, kToday - 1, 0, -5, 0};
  const ReadBack back = ReadAll(BulletinOf(rows));
  ASSERT_EQ(back.data["players"].size(), 20u);
  for (int i = 0; i < kRosterSlots; ++i) {
    SCOPED_TRACE(i);
    const std::string name = std::string(27, static_cast<char>('a' + kRosterSlots - 1 - i)) + "Z";
    const std::string row = back.ansi_rows[3 + i];
    EXPECT_EQ(row.substr(9, 28), name);
    EXPECT_EQ(back.text_lines[3 + i].substr(9, 28), name);
    // A new day's ration with the adjustment: 15 - 5 pies, not played today.
    const std::string points = std::to_string(110 - i);
    EXPECT_EQ(row.substr(50, 6), std::string(6 - points.size(), ' ') + points);
    EXPECT_EQ(row.substr(58, 4), "  10");
    EXPECT_EQ(row.substr(64, 5), "     ");
    const json& p = back.data["players"][i];
    EXPECT_EQ(p["place"], i + 1);
    EXPECT_EQ(p["name"], name);
    EXPECT_EQ(p["slot"], std::string(1, SlotLetter(kRosterSlots - i)));
    EXPECT_EQ(p["pies"], 10);
    EXPECT_EQ(p["played_today"], false);
    EXPECT_EQ(p["board"], nullptr);
    EXPECT_EQ(PlayerRowsOfPage(back)[i][1], name);
  }
  EXPECT_EQ(back.ansi_rows[2].substr(1, 1), "\xDE");
  EXPECT_NE(back.ansi_rows[23].find(std::string(27, 't') + "Z leads with 110 points"), std::string::npos);
  EXPECT_EQ(back.data["leader"], json({{"slot", "T"}, {"name", std::string(27, 't') + "Z"}, {"points", 110}}));
}

TEST(StandingsBulletins, AnEmptyGameSaysNobodyHasJoined) {
  const ReadBack back = ReadAll(BulletinOf(RosterRows{}));
  EXPECT_EQ(back.data["players"], json::array());
  EXPECT_EQ(back.data["leader"], nullptr);
  EXPECT_EQ(back.data["winner"], nullptr);
  EXPECT_EQ(back.data["won"], false);
  EXPECT_EQ(back.data["hall_of_fame"], json::array());
  EXPECT_NE(back.ansi_rows[23].find("Nobody has joined this game yet"), std::string::npos);
  EXPECT_NE(back.text_lines[23].find("Nobody has joined this game yet"), std::string::npos);
  // The free places keep the board's shade.
  EXPECT_EQ(back.ansi_rows[3].substr(3, 60), std::string(60, '\xB0'));
  EXPECT_EQ(back.html["news"], "Nobody has joined this game yet.");
  EXPECT_EQ(back.html["tables"].size(), 1u) << "no hall of fame table without a finished game";
}

TEST(StandingsBulletins, AWonGameNamesItsWinnerAndTheLeaderApart) {
  RosterRows rows{};
  rows[1] = {"Early Bird", 620, 4, kToday, 1, 0, 0};   // the most points: the leader
  rows[2] = {"Sam & <Ella>", 120, 9, 3, 0, 0, 0};
  rows[5] = {"Late Crosser", 505, 0, kToday, 0, 0, 0};  // the highest slot past 500: the door's winner
  const ReadBack back = ReadAll(BulletinOf(rows, "Cream Pie Charlie,03-02-24\r\n" + EmptyHallOfFame()));
  EXPECT_EQ(back.data["won"], true);
  EXPECT_EQ(back.data["winner"], json({{"slot", "E"}, {"name", "Late Crosser"}, {"points", 505}}));
  EXPECT_EQ(back.data["leader"]["slot"], "A");
  const json& players = back.data["players"];
  ASSERT_EQ(players.size(), 3u);
  EXPECT_EQ(players[0]["leader"], true);
  EXPECT_EQ(players[1]["winner"], true);
  EXPECT_EQ(players[1]["played_today"], true);
  EXPECT_EQ(players[2]["pies"], 15) << "a new day's ration";
  EXPECT_NE(back.ansi_rows[23].find("Late Crosser has won the game with 505 points!"), std::string::npos);
  EXPECT_NE(back.ansi_rows[4].find("Winner"), std::string::npos);
  EXPECT_NE(back.ansi_rows[3].find("Leader"), std::string::npos);
  EXPECT_NE(back.ansi_rows[24 + 10].find("Winner of this Game"), std::string::npos);
  EXPECT_EQ(back.ansi_rows[24 + 12].substr(49, 12), "Late Crosser");
  EXPECT_EQ(back.ansi_rows[24 + 12].substr(25, 17), "Cream Pie Charlie");
  EXPECT_EQ(back.html["news"], "Late Crosser has won the game with 505 points!");
  EXPECT_EQ(PlayerRowsOfPage(back)[1],
            json::array({"2", "Late Crosser", "", "505", "0", "yes", "Winner"}));
  EXPECT_EQ(PlayerRowsOfPage(back)[2][1], "Sam & <Ella>");
}

TEST(StandingsBulletins, TheAnsiPagesTakeTheSysopsColours) {
  RosterRows rows{};
  rows[1] = {"Pat", 150, 5, kToday, 0, 0, 0};
  struct {
    const char* name;
    std::string kolor;
    int board_back;  // ANSI index of the board's background
  } cases[] = {
      {"the sample: blue", kKolor, 4},
      {"the board on red", "7 0 14 1 11 0 14 4 10 0 13 0 14 4 12 0 15 4 11 1 7 0 14 1", 1},
      // No colour of the PC's: the page still holds its columns, white on
      // black for the pair that names none.
      {"numbers no colour has", "7 0 20 9 11 0 -1 0 10 0 13 0 14 4 12 0 15 4 11 1 7 0 14 1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadBack back = ReadAll(BulletinOf(rows, EmptyHallOfFame(), c.kolor));
    VtScreen screen(kLines + 2, 132);
    screen.Feed(StandingsAnsi(BulletinOf(rows, EmptyHallOfFame(), c.kolor)));
    EXPECT_EQ(back.ansi_rows[0].substr(0, 2), "\xB0\xDC");
    EXPECT_EQ(screen.Back(1, 1), c.board_back);
    EXPECT_EQ(screen.Back(6, 40), c.board_back);  // a free place
    EXPECT_EQ(back.ansi_rows[3].substr(9, 3), "Pat");
  }
}

TEST(StandingsBulletins, JsonStringsKeepEveryCharacter) {
  std::string all;
  for (int b = 1; b < 128; ++b) all += static_cast<char>(b);
  all += "\xC3\xA9\xE2\x96\x93";  // UTF-8 passes as it is
  EXPECT_EQ(json::parse(JsonString(all)), all);
}

}  // namespace
}  // namespace flan::testing
