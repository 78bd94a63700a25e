// The score bulletins for the web and for scripts: one HTML page and one
// JSON document, both UTF-8, every name turned from code page 437 into the
// characters a caller sees and escaped for its form.
#include <cstdio>

#include "screens/bulletin_text.h"
#include "screens/standings_bulletins.h"
#include "screens/standings_facts.h"

namespace flan {

namespace {

// A name as UTF-8.
std::string Shown(std::string_view name) { return Utf8Text(ShownName(name)); }
// The conversion to UTF-8 comes before the escaping, so the result can go straight between tags.
std::string Html(std::string_view name) { return HtmlEscaped(Shown(name)); }

// The PC's sixteen colours as the screens show them (8, sent without
// brightness, shows as 7).
std::string CssColour(int pc, int otherwise) {
  // Indexed by the PC's colour number, where 1 is blue and 4 is red; ANSI numbers those two the
  // other way round.
  static const char* const kPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                           "#aa5500", "#aaaaaa", "#aaaaaa", "#5555ff", "#55ff55", "#55ffff",
                                           "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
  // `otherwise` is used as an index without a check, so callers must pass 0 to 15; PairOf passes 7
  // and 0.
  return kPalette[pc >= 0 && pc <= 15 ? pc : otherwise];
}

// The CSS colours of kolor.txt's pair k, a bright background as its dim
// one, as on the screens.
struct CssPair {
  std::string fore, back;
};
// `k` is not checked against the size of `pairs`; Style passes the fixed numbers 2, 4, 9, 10 and
// 12.
CssPair PairOf(const ColourScheme& scheme, int k) {
  const ColourPair& p = scheme.pairs[static_cast<size_t>(k)];
  // Masking with 7 drops the brightness bit: 12, bright red, becomes 4, dim red. A number outside
  // 0 to 15 becomes 0, black, so the value passed on as the background is in range.
  const int back = p.back >= 0 && p.back <= 15 ? p.back & 7 : 0;
  return {CssColour(p.fore, 7), CssColour(back, 0)};
}

// The headline sentence, chosen by the first test that holds. A won game comes before everything
// else, so a leader is not announced once winner_slot is set. The names go through Html because
// the result is put into the page as markup.
std::string NewsHtml(const GameStandings& s) {
  const PlayerStanding* winner = WinnerOf(s);
  const PlayerStanding* leader = LeaderOf(s);
  if (s.winner_slot > 0 && winner)
    return "<strong>" + Html(winner->name) + "</strong> has won the game with " + Whole(winner->points) +
           " points!";
  // Reached when a winner's slot is set but WinnerOf found no standing for it: the win is still
  // told, without a name or points.
  if (s.winner_slot > 0) return "The game is won!";
  if (s.players.empty()) return "Nobody has joined this game yet.";
  if (leader) return "<strong>" + Html(leader->name) + "</strong> leads with " + Whole(leader->points) + " points.";
  return "Nobody leads the game yet.";
}

// Builds the style sheet from five pairs of the colour scheme. The scheme's numbers reach the text
// only as entries of kPalette, so a strange value in the scheme cannot break the CSS.
std::string Style(const ColourScheme& scheme) {
  const CssPair board = PairOf(scheme, 4), heading = PairOf(scheme, 2), leader = PairOf(scheme, 12),
                winner = PairOf(scheme, 9), fame = PairOf(scheme, 10);
  // The `.frame` gradient draws one dot in the board's foreground and repeats it every 5 pixels
  // over the background. `pre-wrap` on the cells keeps runs of spaces in a name, which HTML would
  // otherwise fold into one.
  return "body{margin:0;padding:2em 1em;background:#000;color:#aaaaaa;"
         "font-family:\"DejaVu Sans Mono\",Menlo,Consolas,monospace;line-height:1.4}\n"
         "main{max-width:52em;margin:0 auto}\n"
         "h1{margin:0 0 .2em;color:" + leader.fore + ";letter-spacing:.5em;font-size:2.2em;text-align:center}\n"
         "h2{color:" + heading.fore + ";border-bottom:1px solid " + fame.fore + ";font-size:1.2em;margin-top:2em}\n"
         ".news{text-align:center;font-size:1.1em;color:#fff}\n"
         ".frame{background:radial-gradient(" + board.fore + " 18%,transparent 22%) 0 0/5px 5px," + board.back +
         ";padding:.7em;margin-top:1em}\n"
         "table{border-collapse:collapse;width:100%}\n"
         ".board{background:" + board.back + ";color:" + board.fore + "}\n"
         ".board caption{caption-side:top;background:" + board.back + ";color:" + heading.fore +
         ";font-weight:bold;padding:.3em}\n"
         "th{color:" + heading.fore + ";text-align:left;border-bottom:1px solid " + board.fore + "}\n"
         "th,td{padding:.15em .6em;white-space:pre-wrap}\n"
         ".n{text-align:right}\n"
         ".leader{background:" + leader.back + ";color:" + leader.fore + ";font-weight:bold}\n"
         ".winner{background:" + winner.back + ";color:" + winner.fore + ";font-weight:bold}\n"
         ".fame{background:" + fame.back + ";color:" + fame.fore + "}\n"
         ".fame th{color:" + heading.fore + ";border-color:" + fame.fore + "}\n"
         ".fame th:first-child{width:5em}.fame th:nth-child(2){width:8em}\n"
         ".updated{margin-top:2em;font-size:.9em;text-align:center}\n";
}

// The players' table, one row each in the order of `players`. It has seven columns; a column added
// to the heading needs a cell in the row loop and a larger colspan in the row for an empty game.
std::string ThrowersTable(const GameStandings& s) {
  std::string out =
      "<div class=\"frame\">\n<table class=\"board\">\n<caption>Throwers &amp; points</caption>\n"
      "<thead><tr><th scope=\"col\" class=\"n\">Place</th><th scope=\"col\">Thrower</th><th scope=\"col\">Board</th>"
      "<th scope=\"col\" class=\"n\">Points</th><th scope=\"col\" class=\"n\">Pies</th>"
      "<th scope=\"col\">Played today</th><th scope=\"col\"></th></tr></thead>\n<tbody>\n";
  if (s.players.empty()) out += "<tr><td colspan=\"7\">Nobody has joined this game yet.</td></tr>\n";
  for (const PlayerStanding& p : s.players) {
    // A player who is both winner and leader is shown as the winner. The row's class and the word
    // in its last cell test in the same order, so they agree.
    const bool winner = p.slot == s.winner_slot, leader = p.slot == s.leader_slot;
    out += std::string("<tr") + (winner ? " class=\"winner\"" : leader ? " class=\"leader\"" : "") + "><td class=\"n\">" +
           std::to_string(p.place) + "</td><td>" + Html(p.name) + "</td><td>" + Html(p.board) +
           "</td><td class=\"n\">" + Whole(p.points) + "</td><td class=\"n\">" + Whole(p.pies) + "</td><td>" +
           (p.played_today ? "yes" : "no") + "</td><td>" + (winner ? "Winner" : leader ? "Leader" : "") +
           "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n</div>\n";
}

// The table of finished games, in the order FameLines gives them. With no lines it is a plain
// sentence instead of a table with only a heading.
std::string FameTable(const HallOfFame& fame) {
  const std::vector<FameLine> lines = FameLines(fame);
  if (lines.empty()) return "<p>No game has been finished yet.</p>\n";
  std::string out =
      "<div class=\"frame\">\n<table class=\"fame\">\n<thead><tr><th scope=\"col\" class=\"n\">Game #</th><th scope=\"col\">Date</th>"
      "<th scope=\"col\">Pie Master</th></tr></thead>\n<tbody>\n";
  for (const FameLine& f : lines)
    out += "<tr><td class=\"n\">" + std::to_string(f.game) + "</td><td>" + Html(f.date) + "</td><td>" +
           Html(f.name) + "</td></tr>\n";
  return out + "</tbody>\n</table>\n</div>\n";
}

// A player as a short JSON object, or the bare word null when there is none, so that a script
// finds the "winner" and "leader" keys in either case.
std::string JsonPlayer(const PlayerStanding* p) {
  if (!p) return "null";
  return "{\"slot\": \"" + std::string(1, SlotLetter(p->slot)) + "\", \"name\": " + JsonString(Shown(p->name)) +
         ", \"points\": " + Whole(p->points) + "}";
}

}  // namespace

// Assembles the page as one string: the style sheet is inline, then come the headline, the two
// tables and the time of writing. Text from the game files passes through Html in the helpers
// before it gets here, so a new field holding such text needs the same treatment.
std::string StandingsHtml(const StandingsBulletin& b) {
  const GameStandings& s = b.standings;
  // The remainders keep each number to two digits: "23:05" and its closing zero take six of the
  // eight bytes.
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", b.written.hour % 100, b.written.minute % 100);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         // Nothing on the page may run or be fetched, whatever a name holds.
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
         "<title>Flanbash standings</title>\n<style>\n" +
         Style(b.colours) + "</style>\n</head>\n<body>\n<main>\n<h1>FLANBASH</h1>\n<p class=\"news\">" + NewsHtml(s) +
         "</p>\n" + ThrowersTable(s) + "<h2>Heroes of past games</h2>\n" + FameTable(b.fame) +
         "<p class=\"updated\">Last updated " + BulletinDate(b.written) + " at " + time + "</p>\n</main>\n</body>\n</html>\n";
}

// Writes the JSON by hand, so commas, quotes and brackets are this method's own business; text
// from the game files goes through JsonString. "won" follows winner_slot while "winner" follows
// WinnerOf, so a script can meet "won": true beside "winner": null.
std::string StandingsJson(const StandingsBulletin& b) {
  const GameStandings& s = b.standings;
  // The usual sortable form, such as 2001-02-03T04:05:06, in local time and without a zone. Its 19
  // characters and the closing zero fit well inside the 32 bytes.
  char written[32];
  std::snprintf(written, sizeof written, "%04d-%02d-%02dT%02d:%02d:%02d", b.written.year % 10000,
                b.written.month % 100, b.written.day % 100, b.written.hour % 100, b.written.minute % 100,
                b.written.second % 100);
  std::string out = "{\n  \"format\": \"flanbash-standings\",\n  \"version\": " +
                    std::to_string(kStandingsJsonVersion) + ",\n  \"written\": \"" + written +
                    "\",\n  \"winning_points\": " + Whole(kWinningPoints) + ",\n  \"slots\": " +
                    std::to_string(kRosterSlots) + ",\n  \"won\": " + (s.winner_slot > 0 ? "true" : "false") +
                    ",\n  \"winner\": " + JsonPlayer(WinnerOf(s)) + ",\n  \"leader\": " + JsonPlayer(LeaderOf(s)) +
                    ",\n  \"players\": [";
  for (size_t i = 0; i < s.players.size(); ++i) {
    const PlayerStanding& p = s.players[i];
    // The comma goes before each entry except the first, as JSON allows none after the last.
    // "board" is null when the game has no boards at all, which differs from a player whose board
    // is an empty string.
    out += std::string(i ? "," : "") + "\n    {\"place\": " + std::to_string(p.place) + ", \"slot\": \"" +
           SlotLetter(p.slot) + "\", \"name\": " + JsonString(Shown(p.name)) +
           ", \"board\": " + (s.has_boards ? JsonString(Shown(p.board)) : "null") + ", \"points\": " + Whole(p.points) +
           ", \"pies\": " + Whole(p.pies) + ", \"played_today\": " + (p.played_today ? "true" : "false") +
           ", \"leader\": " + (p.slot == s.leader_slot ? "true" : "false") + ", \"winner\": " +
           (p.slot == s.winner_slot ? "true" : "false") + "}";
  }
  // The closing bracket gets a line of its own only after entries; an empty list is written as [].
  out += std::string(s.players.empty() ? "" : "\n  ") + "],\n  \"hall_of_fame\": [";
  const std::vector<FameLine> fame = FameLines(b.fame);
  for (size_t i = 0; i < fame.size(); ++i)
    out += std::string(i ? "," : "") + "\n    {\"game\": " + std::to_string(fame[i].game) +
           ", \"date\": " + JsonString(Utf8Text(fame[i].date)) + ", \"name\": " + JsonString(Utf8Text(fame[i].name)) + "}";
  return out + (fame.empty() ? "" : "\n  ") + "]\n}\n";
}

}  // namespace flan
