/*
 * Turns the command line into an Options value and supplies the text of --help. ParseOptions walks
 * the words once from left to right, each branch moving the shared index over the values it takes,
 * and tests which options go together only when the whole line is read, so their order on the line
 * does not matter to those tests. The first problem found leaves as a UsageError. The kSettings
 * table drives both the parsing of the flan.cfg settings and their lines in the help, while the
 * other options are written out by hand in both places.
 */
#include "tools/flaninst_options.h"

#include <algorithm>
#include <cstdio>

#include "door/setup/settings_file.h"
#include "tools/remove_player.h"

namespace flan::tools {

// Counts a setting as given when its optional is engaged, whatever text it holds. The two settings
// kept in flanbash.conf count like those of flan.cfg, so the conflict tests in ParseOptions treat
// both kinds alike.
bool Options::AnySetting() const {
  for (const auto& s : set)
    if (s) return true;
  return doorsys_handle.has_value() || standings_dir.has_value();
}

namespace {

// The letters after --remove-player at args[i], up to the next option; `i`
// ends on the last of them.
std::vector<int> RemovalSlots(const std::vector<std::string>& args, size_t& i) {
  // Kept in the order the letters were typed, which is also the order in which RemovePlayers looks
  // at the slots and asks about them.
  std::vector<int> slots;
  // With "--remove-player A C --yes" this takes A and C and leaves `i` on C, so that the caller's
  // own ++i lands on --yes. Stepping past C here would skip an option.
  while (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
    // The index moves before the conversion, so args[i] in the message below is the word that was
    // refused.
    std::optional<int> slot = SlotOfLetter(args[++i]);
    if (!slot) throw UsageError{"--remove-player takes slot letters A to T, as --show prints them, not \"" + args[i] + "\""};
    // A letter given twice is kept once; otherwise the same slot would appear twice in the
    // question and be handed over for removal twice.
    if (std::find(slots.begin(), slots.end(), *slot) == slots.end()) slots.push_back(*slot);
  }
  // Reached when the option is the last word or another option follows at once, as in
  // "--remove-player --yes". The throw keeps an empty list from passing as a removal request.
  if (slots.empty()) throw UsageError{"--remove-player needs the letter of a slot (A to T, as --show prints them)"};
  return slots;
}

}  // namespace

// For the options stored here a repeat replaces the earlier value: "--config a --config b" leaves
// b, and a second --remove-player replaces the first list rather than adding to it.
Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    // A reference to the option's own word: it goes on naming the option after value() has moved
    // `i` to the argument, which the comparisons in the kSettings loop depend on.
    const std::string& a = args[i];
    // Takes the next word as it stands, even one that begins with a dash, so a value like -5 can
    // be given. The only failure is a line that ends right after the option. It captures `i` by
    // reference, so the outer loop goes on after the value.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      return args[++i];
    };
    // Assumed until the last branch finds no match. The board branch has an empty body because
    // TakeBoardOption is handed the index and o.board itself; its true result only has to end the
    // chain.
    bool known = true;
    if (a == "--yes" || a == "-y") {
      o.yes = true;
    } else if (a == "--show") {
      o.show = true;
    } else if (a == "--new-game") {
      o.new_game = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--remove-player") {
      o.remove = RemovalSlots(args, i);
    } else if (a == "--forget-password") {
      o.forget = value();
    } else if (a == "--remove-port-name") {
      o.unport = value();
    } else if (TakeBoardOption(args, i, o.board)) {
    } else if (a == "--clear-history") {
      o.clear_history = true;
    } else if (a == "--if-won") {
      o.if_won = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--config") {
      o.config = value();
    } else if (a == "--doorsys-handle") {
      // By the time the message below is built, value() has moved `i`, so args[i] there is the
      // refused word. What is stored is always plain "yes" or "no", whatever form YesNoValue
      // accepted.
      const std::optional<bool> yes = YesNoValue(value());
      if (!yes) throw UsageError{"--doorsys-handle takes yes or no, not \"" + args[i] + "\""};
      o.doorsys_handle = *yes ? "yes" : "no";
    } else if (a == "--standings-dir") {
      // Kept as typed: nothing here tests that the directory exists or singles out the word "off".
      o.standings_dir = value();
    } else if (a == "--write-standings") {
      // Without a directory: the one of flanbash.conf (the nightly care's).
      o.write_standings = i + 1 < args.size() && !args[i + 1].starts_with("-") ? args[++i] : "";
    } else {
      known = false;
      // The loop does not stop at a match, so option names in kSettings have to be distinct: two
      // rows with one name would each take a word from the line. Each row's id is an index into
      // o.set and must stay below kSettingCount.
      for (const SettingInfo& s : kSettings) {
        if (a == s.option) {
          o.set[s.id] = value();
          known = true;
        }
      }
    }
    if (!known) throw UsageError{"unknown option " + a};
  }
  // Tests whether --write-standings was given, not which directory it holds, so the form without a
  // directory is held to the same rule.
  if (o.write_standings && (o.remove || o.forget || o.unport || o.show || o.new_game || o.check || o.yes ||
                            o.clear_history || o.if_won || o.AnySetting()))
    throw UsageError{"--write-standings goes alone (with --config at most)"};
  // --clear-history and --if-won are not named in this test or the next two. They need --new-game,
  // which is refused here, and without it the tests further down reject them.
  if (o.remove && (o.show || o.new_game || o.check || o.AnySetting()))
    throw UsageError{"--remove-player goes without --show, --new-game, --check and settings"};
  // Each conflicting pair needs naming in one test only: --remove-player with --forget-password is
  // caught here, so the test above leaves it out. A new option that stands alone has to be added
  // with the same care.
  if (o.forget && (o.remove || o.unport || o.show || o.new_game || o.check || o.AnySetting()))
    throw UsageError{"--forget-password goes alone (with --yes at most)"};
  if (o.unport && (o.remove || o.show || o.new_game || o.check || o.AnySetting()))
    throw UsageError{"--remove-port-name goes alone (with --yes at most)"};
  // Sees only o.board, so it can judge how the board options fit each other; their clashes with
  // the rest of the line are left to the next test.
  if (std::optional<std::string> problem = BoardOptionsProblem(o.board)) throw UsageError{*problem};
  // --yes is left out of the list on purpose, because it may go with a board option, and so may
  // --config.
  if (o.board.verb != BoardOptions::Verb::kNone && (o.remove || o.forget || o.unport || o.show || o.new_game ||
                                                    o.check || o.write_standings || o.AnySetting()))
    throw UsageError{"a board's option goes alone (with --yes at most)"};
  if (o.show && o.new_game) throw UsageError{"--show and --new-game go one at a time"};
  // --yes beside settings remains allowed: it answers the question about replacing flan.cfg.
  if ((o.show || o.new_game) && o.AnySetting()) throw UsageError{"settings go without --show and --new-game"};
  if (o.clear_history && !o.new_game) throw UsageError{"--clear-history goes with --new-game"};
  if (o.if_won && !o.new_game) throw UsageError{"--if-won goes with --new-game"};
  // Unlike the other options that go alone, --check refuses --yes as well, since it changes
  // nothing that would need an answer.
  if (o.check && (o.show || o.new_game || o.yes || o.AnySetting()))
    throw UsageError{"--check goes alone (with --config at most)"};
  return o;
}

// The synopsis at the top and the descriptions below are separate texts, so an option added to
// ParseOptions by hand needs a line in both. A new kSettings row appears by itself.
std::string UsageText() {
  std::string text =
      "usage: flaninst [--config PATH] [settings] [--yes]   write flan.cfg\n"
      "       flaninst --show                              the current game\n"
      "       flaninst --check [--config PATH]             look the node over, change nothing\n"
      "       flaninst --new-game [--clear-history] [--if-won] [--yes]\n"
      "                                                    record the game's master, start a new game\n"
      "       flaninst --write-standings [DIR] [--config PATH]\n"
      "                                                    write the score bulletins (and the hero one) now\n"
      "       flaninst --remove-player LETTER... [--yes]   free the slots of these players\n"
      "       flaninst --forget-password NAME [--yes]      let NAME choose a new password on the port\n"
      "       flaninst --remove-port-name NAME [--yes]     give the port's name NAME up, for the BBS\n"
      "       flaninst --add-board TAG --name NAME --from ADDRESS[,ADDRESS...] [--minutes N] [--calls N]\n"
      "                                                    serve a board's callers over rlogin\n"
      "       flaninst --set-board TAG [--name NAME] [--from ADDRESS[,...]] [--minutes N] [--calls N]\n"
      "       flaninst --new-secret TAG | --remove-board TAG [--yes]\n"
      "Run it in the game directory. Without settings it asks for each one, showing the\n"
      "current value in brackets; with settings (or --yes) it asks nothing about them.\n"
      "It also writes kolor.txt and hiscores.txt when they are missing.\n\n"
      "Settings (each takes its value as the next argument):\n";
  for (const SettingInfo& s : kSettings) {
    // snprintf cuts a longer line at 199 characters, and the line break at its end would be lost
    // with the rest. Two spaces, a 16-wide option, a space and the line break take 20, which
    // leaves 179 for the help text of a row.
    char line[200];
    std::snprintf(line, sizeof line, "  %-16s %s\n", s.option, s.help);
    text += line;
  }
  // These two settings belong to flanbash.conf and have no row in the loop above, so their help is
  // written here.
  text +=
      "  --doorsys-handle YES/NO\n"
      "                   yes: take the caller's name from DOOR.SYS line 36, the handle, instead\n"
      "                   of line 10, the real name (no, the default); kept in flanbash.conf\n"
      "                   beside the configuration file\n"
      "  --standings-dir DIR|off\n"
      "                   the directory each completed call writes the score bulletins into\n"
      "                   (standings.ans, .txt, .html, .json), or off (the default); kept in\n"
      "                   flanbash.conf\n"
      "\nOther options:\n"
      "  --config PATH    the configuration file to write (default flan.cfg)\n"
      "  --yes            answer yes to every question (replace flan.cfg, start the new game,\n"
      "                   remove the players)\n"
      "  --show           every player's slot letter and number, name, points, pies, last day,\n"
      "                   adjustment and trap, the leader, whether the game is won, and who is\n"
      "                   in a call now\n"
      "  --check          check flan.cfg, the drop file and the game files as the door reads them,\n"
      "                   and explain the last failures in flan.err; exit status 1 when something needs\n"
      "                   mending (each line says how); nothing is created, locked or changed\n"
      "  --new-game       record the winner (or the leader) in hiscores.txt, remove players.txt\n"
      "  --clear-history  with --new-game: remove the history files FLAN1.HST to FLAN20.HST too\n"
      "  --write-standings [DIR]\n"
      "                   write the score bulletins into DIR now (without DIR: into the\n"
      "                   standings directory of flanbash.conf, none when it is off), and the\n"
      "                   hero bulletin where flan.cfg asks for it (line 3), where a call could\n"
      "                   write them\n"
      "  --if-won         with --new-game: only when the game is won (exit status 3 when it is not,\n"
      "                   with nothing done), for a cron job\n"
      "  --remove-player LETTER...\n"
      "                   take the players of these slots (the letters --show prints) off the\n"
      "                   roster, with their history files and the traps set for them\n"
      "  --forget-password NAME\n"
      "                   remove the telnet port's password of the player NAME (as --show prints\n"
      "                   it, or a name that looks like it), so that the next call of NAME on\n"
      "                   the port chooses a new one; as root, since the hashes are the port's\n"
      "                   user's alone\n"
      "  --remove-port-name NAME\n"
      "                   as root: NAME is the port's no more (its password goes), so that the\n"
      "                   BBS's caller of that name may play it\n"
      "  --add-board TAG --name NAME --from ADDRESS[,ADDRESS...] [--minutes N] [--calls N]\n"
      "                   as root: serve the board TAG (2 to 8 letters or digits) over rlogin\n"
      "                   (flanbash --rlogin), its callers coming from those IPv4 or IPv6\n"
      "                   addresses or networks, N minutes a call (60), at most N calls at once\n"
      "                   (--calls, 20); prints its new secret once, on a line of its own, and\n"
      "                   keeps only its hash\n"
      "  --set-board TAG  as root: change what --name, --from, --minutes or --calls give of the\n"
      "                   board, from its next call on\n"
      "  --new-secret TAG as root: a new secret for the board; the old one works no more\n"
      "  --remove-board TAG\n"
      "                   as root: the board's callers get in no more (asks first)\n"
      "  --help           this text\n"
      "Exit status: 0 done, 1 not done (the answer was no, or a file failed), 2 a bad option or value,\n"
      "3 --new-game --if-won of a game that is not won (nothing was done).\n";
  return text;
}

}  // namespace flan::tools
