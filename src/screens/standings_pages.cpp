// The ANSI and text bulletins: the same pages drawn once as cells (a
// character and a colour pair each) and written either in code page 437
// with the colour codes of the sysop's scheme or in plain ASCII.
//
// Page 1 is a board in the play board's manner: a shaded frame with half
// blocks round the "Throwers & points" list, one line a place, the free
// places shaded, and the game's news in the bottom edge. Page 2 is the hero
// screen's arrangement: the banner, the hall of fame and, beside it, the
// current leader or winner.
#include <array>
#include <cstdio>
#include <vector>

#include "door/base/text.h"
#include "screens/bulletin_text.h"
#include "screens/hero_screen.h"
#include "screens/standings_bulletins.h"
#include "screens/standings_facts.h"

namespace flan {

namespace {

const char kShade = '\xB0';      // 176 light shade
const char kDarkShade = '\xB2';  // 178
const char kRule = '\xC4';       // 196
const char kLowerHalf = '\xDC';  // 220
const char kLeftHalf = '\xDD';   // 221
const char kRightHalf = '\xDE';  // 222
const char kUpperHalf = '\xDF';  // 223

// The colour pairs of kolor.txt the pages take; 0 is plain white on black.
constexpr int kPlain = 0;
constexpr int kHeading = 2;  // the joining messages' pair
constexpr int kBoard = 4;    // the play board's
constexpr int kHelp = 10;    // the help screens'
constexpr int kWinner = 12;  // the winner's screen's
constexpr int kTrap = 9;     // the trap box's

constexpr size_t kNameWidth = 28;  // as on the play board

struct Cell {
  char ch = ' ';
  int pair = kPlain;
};
using PageLine = std::array<Cell, kStandingsPageWidth>;
using Page = std::vector<PageLine>;

// Writes `text` from column `col` (0-based), cut at the page's edge.
void Put(PageLine& line, int col, std::string_view text, int pair) {
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t c = static_cast<size_t>(col) + i;
    if (c >= line.size()) break;
    line[c] = {text[i], pair};
  }
}

void Fill(PageLine& line, int from, int to, char ch, int pair) {
  for (int c = from; c <= to && c < kStandingsPageWidth; ++c) line[static_cast<size_t>(c)] = {ch, pair};
}

std::string Cut(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? Cut(text, width) : std::string(width - text.size(), ' ') + text;
}

// How the pages spell a name: code page 437, or ASCII for the text form.
struct Spelling {
  bool ascii = false;
  std::string operator()(std::string_view name) const {
    const std::string shown = ShownName(name);
    return ascii ? AsciiText(shown) : shown;
  }
};

// The news of the game in one line: who has won, or who leads.
std::string News(const GameStandings& s, const Spelling& spell) {
  const PlayerStanding* winner = WinnerOf(s);
  const PlayerStanding* leader = LeaderOf(s);
  if (s.winner_slot > 0 && winner)
    return Cut(spell(winner->name), kNameWidth) + " has won the game with " + Whole(winner->points) + " points!";
  if (s.winner_slot > 0) return "The game is won!";
  if (s.players.empty()) return "Nobody has joined this game yet";
  if (leader) return Cut(spell(leader->name), kNameWidth) + " leads with " + Whole(leader->points) + " points";
  return "Nobody leads the game yet";
}

// Columns of the list, counted from the page's left edge.
constexpr int kPlaceAt = 3, kNameAt = 9, kBoardAt = 39, kPointsAt = 50, kPiesAt = 58, kTodayAt = 64, kMarkAt = 70;
constexpr size_t kBoardWidth = 10;
constexpr int kInnerFrom = 2, kInnerTo = 76;

PageLine FrameRow(int pair_inside) {
  PageLine line;
  Put(line, 0, std::string(1, kShade) + kRightHalf, kBoard);
  Fill(line, kInnerFrom, kInnerTo, ' ', pair_inside);
  Put(line, kInnerTo + 1, std::string(1, kLeftHalf) + kShade, kBoard);
  return line;
}

PageLine EdgeRow(char edge, const std::string& left, const std::string& right) {
  PageLine line;
  Put(line, 0, std::string(1, kShade), kBoard);
  Fill(line, 1, kInnerTo + 1, edge, kBoard);
  Put(line, kInnerTo + 2, std::string(1, kShade), kBoard);
  if (!left.empty()) Put(line, 4, "  " + left + "  ", kHeading);
  if (!right.empty()) Put(line, kInnerTo - 3 - static_cast<int>(right.size()), "  " + right + "  ", kHeading);
  return line;
}

Page ThrowersPage(const StandingsBulletin& b, const Spelling& spell) {
  const GameStandings& s = b.standings;
  Page page;
  page.push_back(EdgeRow(kLowerHalf, "Throwers & points", BulletinDate(b.written)));
  PageLine heading = FrameRow(kBoard);
  Put(heading, kPlaceAt, "Place", kHeading);
  Put(heading, kNameAt, "Thrower", kHeading);
  Put(heading, kBoardAt, "Board", kHeading);
  Put(heading, kPointsAt, "Points", kHeading);
  Put(heading, kPiesAt, "Pies", kHeading);
  Put(heading, kTodayAt, "Today", kHeading);
  page.push_back(heading);
  PageLine rule = FrameRow(kBoard);
  Fill(rule, kInnerFrom + 1, kInnerTo - 1, kRule, kBoard);
  page.push_back(rule);
  for (size_t i = 0; i < kRosterSlots; ++i) {
    if (i >= s.players.size()) {
      PageLine free = FrameRow(kBoard);
      Fill(free, kInnerFrom + 1, kInnerTo - 1, kShade, kBoard);
      page.push_back(free);
      continue;
    }
    const PlayerStanding& p = s.players[i];
    const bool winner = p.slot == s.winner_slot, leader = p.slot == s.leader_slot;
    const int pair = winner ? kTrap : leader ? kWinner : kBoard;
    PageLine line = FrameRow(pair);
    Put(line, kPlaceAt, RightAligned(std::to_string(p.place) + ".", 4), pair);
    Put(line, kNameAt, Cut(spell(p.name), kNameWidth), pair);
    Put(line, kBoardAt, Cut(spell(p.board), kBoardWidth), pair);
    Put(line, kPointsAt, RightAligned(Whole(p.points), 6), pair);
    Put(line, kPiesAt, RightAligned(Whole(p.pies), 4), pair);
    if (p.played_today) Put(line, kTodayAt + 1, "yes", pair);
    if (winner || leader) Put(line, kMarkAt, winner ? "Winner" : "Leader", pair);
    page.push_back(line);
  }
  page.push_back(EdgeRow(kUpperHalf, News(s, spell), ""));
  return page;
}

Page HeroesPage(const StandingsBulletin& b, const Spelling& spell) {
  const GameStandings& s = b.standings;
  Page page;
  page.push_back(EdgeRow(kLowerHalf, "All Time Heroes", BulletinDate(b.written)));
  for (int r = 1; r < kStandingsPageLines - 1; ++r) page.push_back(FrameRow(kBoard));
  page.push_back(EdgeRow(kUpperHalf, News(s, spell), ""));
  // The hero screen's banner, in the middle of the frame.
  const std::array<std::string, 5> banner = HeroBanner();
  for (int r = 0; r < 5; ++r)
    for (size_t c = 0; c < banner[r].size(); ++c)
      if (banner[r][c] != ' ') Put(page[2 + r], static_cast<int>(c), std::string(1, kDarkShade), kWinner);
  Put(page[8], 14, std::string(51, kRule), kBoard);
  Put(page[10], 4, "Game #  - Date  -  Pie Master", kHeading);
  for (int k = 1; k <= kFameEntries; ++k) {
    char label[16];
    std::snprintf(label, sizeof label, "%5d -", k);
    Put(page[11 + k], 3, label, kHelp);
  }
  for (const FameLine& f : FameLines(b.fame)) {
    Put(page[11 + f.game], 14, Cut(spell(f.date), 10), kHelp);
    Put(page[11 + f.game], 25, Cut(spell(f.name), 23), kHelp);
  }
  // The current game, beside the hall of fame.
  constexpr int kRight = 49;
  const PlayerStanding* winner = WinnerOf(s);
  const PlayerStanding* shown = s.winner_slot > 0 ? winner : LeaderOf(s);
  Put(page[10], kRight, s.winner_slot > 0 ? "Winner of this Game" : "Current Leader", kHeading);
  const int name_pair = s.winner_slot > 0 ? kTrap : kWinner;
  Put(page[12], kRight, shown ? Cut(spell(shown->name), kNameWidth) : std::string("nobody yet"), name_pair);
  if (shown) {
    Put(page[14], kRight, "Points", kHeading);
    Put(page[15], kRight, Whole(shown->points), kHelp);
  }
  Put(page[17], kRight, "Throwers", kHeading);
  Put(page[18], kRight, std::to_string(s.players.size()) + " of " + std::to_string(kRosterSlots), kHelp);
  Put(page[20], kRight, "Date Last Updated", kHeading);
  Put(page[21], kRight, BulletinDate(b.written), kHelp);
  return page;
}

std::vector<Page> Pages(const StandingsBulletin& b, const Spelling& spell) {
  return {ThrowersPage(b, spell), HeroesPage(b, spell)};
}

// Where a line's last cell worth writing is: trailing plain blanks go.
size_t UsedWidth(const PageLine& line) {
  size_t n = line.size();
  while (n > 0 && line[n - 1].ch == ' ' && line[n - 1].pair == kPlain) --n;
  return n;
}

// A pair's colour code as the door makes it for the screens. Numbers that
// name no colour of the PC's sixteen (or of the eight backgrounds) would
// give a broken sequence in a file every caller of the board is shown:
// they are taken as white on black, a bright background as its dim one.
std::string PairCode(const ColourScheme& scheme, int pair) {
  if (pair == kPlain) return ColourCode(7, 0);
  int fore = scheme.pairs[static_cast<size_t>(pair)].fore;
  int back = scheme.pairs[static_cast<size_t>(pair)].back;
  if (fore < 0 || fore > 15) fore = 7;
  if (back < 0 || back > 15) back = 0;
  return ColourCode(fore, back & 7);
}

// ASCII of the pictures' characters.
char AsciiCell(char ch) {
  switch (ch) {
    case kShade: return ' ';
    case kDarkShade: return '#';
    case kRule: return '-';
    case kLowerHalf: return '_';
    case kUpperHalf: return '-';
    case kLeftHalf:
    case kRightHalf: return '|';
    default: return ch;
  }
}

}  // namespace

std::string StandingsAnsi(const StandingsBulletin& bulletin) {
  std::string out = "\x1b[0m\x1b[2J\x1b[1;1H";
  for (const Page& page : Pages(bulletin, Spelling{false})) {
    for (const PageLine& line : page) {
      std::string code;
      for (size_t c = 0; c < UsedWidth(line); ++c) {
        const std::string want = PairCode(bulletin.colours, line[c].pair);
        if (want != code) out += code = want;
        out += line[c].ch;
      }
      // Reset before the line ends, so that a scrolling screen fills no new
      // line with the last background.
      out += "\x1b[0m\r\n";
    }
  }
  return out;
}

std::string StandingsText(const StandingsBulletin& bulletin) {
  std::string out;
  for (const Page& page : Pages(bulletin, Spelling{true})) {
    for (const PageLine& line : page) {
      std::string text;
      for (const Cell& cell : line) text += AsciiCell(cell.ch);
      out += TrimmedRight(text) + "\r\n";
    }
  }
  return out;
}

}  // namespace flan
