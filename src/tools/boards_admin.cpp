/*
 * Runs the sysop's commands for the boards whose callers the game serves: adding, changing,
 * removing and giving a new secret. TakeBoardOption collects the command line into a BoardOptions,
 * BoardOptionsProblem judges the whole once everything is read, and RunBoardVerb carries it out.
 * That order matters, since RunBoardVerb converts numbers and uses the tag without checking them
 * again. The board list and the secrets' hashes are stored separately, so adding and removing
 * write both. BoardReport and BoardOfPlayer only read, and give text for display.
 */
#include "tools/boards_admin.h"

#include <map>
#include <ostream>

#include "codecs/rlogin.h"
#include "env/env.h"
#include "env/file_view.h"
#include "gamefiles/board_calls.h"
#include "gamefiles/boards.h"
#include "gamefiles/passwords.h"
#include "gamefiles/vouchers.h"

namespace flan::tools {

namespace {

// The user the port's calls run as, who alone reads the secrets' hashes:
// the owner of the port's passwords where there are any, else the
// package's user.
std::optional<unsigned> PortUser(FileView& view) {
  // A password file owned by root, user 0, does not tell who runs the calls, so the package's user
  // is looked up then as well.
  const FileFacts passwords = view.Look(kPasswordFile);
  if (passwords.kind == FileKind::kRegular && passwords.owner != 0) return passwords.owner;
  return view.UserNamed("flanbash");
}

// Stores the secret's hash and prints the secret, once, on its own line.
void GiveSecret(ToolStreams io, Files& files, FileView& view, const std::string& tag) {
  // Asked before the store below, which creates the file; afterwards a new file could not be told
  // from an old one.
  const bool fresh = view.Look(kBoardSecretFile).kind == FileKind::kMissing;
  std::string secret = NewBoardSecret();
  // Stored before it is printed: if the store throws, the sysop is not shown a secret that was not
  // kept.
  StoreBoardSecret(files, tag, secret);
  if (fresh) {
    const std::optional<unsigned> user = PortUser(view);
    if (!user || !files.GiveToUser(kBoardSecretFile, *user))
      io.out << "Note: " << kBoardSecretFile << " is this user's; give it to the user the rlogin calls run as"
             << " (chown USER " << kBoardSecretFile << "), or no board's caller gets in.\n";
  }
  io.out << "The secret of " << tag << " (shown this once; send it to the board's sysop privately):\n"
         << secret << "\n";
  secret.assign(secret.size(), '\0');
}

// Splits at each comma and keeps empty parts: "a,,b" gives "a", "" and "b", and an empty list
// gives one empty string. BoardOptionsProblem thus sees a stray comma as an address to judge,
// where dropping it would hide it.
std::vector<std::string> Addresses(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    out.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

}  // namespace

// Takes the option at `i` and returns true, with `i` left on the last argument used, so the
// caller's loop steps on by one as usual. For an argument that is not a board option it returns
// false and changes nothing. Mistakes are put in `o.problem` and still return true, as the option
// was recognised.
bool TakeBoardOption(const std::vector<std::string>& args, size_t& i, BoardOptions& o) {
  // Bound before value() moves `i`, so the messages still name the option and not its value.
  const std::string& a = args[i];
  auto value = [&]() -> std::string {
    if (i + 1 >= args.size()) {
      o.problem = a + " needs a value";
      return "";
    }
    return args[++i];
  };
  auto verb = [&](BoardOptions::Verb v) {
    if (o.verb != BoardOptions::Verb::kNone)
      o.problem = "one of --add-board, --set-board, --new-secret and --remove-board at a time";
    o.verb = v;
    o.tag = value();
    // Judged only while there is no problem yet, so a missing tag is reported as missing and not
    // as a bad tag.
    if (!o.problem && !IsBoardTag(o.tag)) o.problem = a + " takes a tag of 2 to 8 letters or digits, not \"" + o.tag + "\"";
    // RunBoardVerb compares tags exactly, so a tag typed in small letters has to be put in
    // capitals here.
    o.tag = BoardTagCapitals(o.tag);
  };
  if (a == "--add-board") {
    verb(BoardOptions::Verb::kAdd);
  } else if (a == "--set-board") {
    verb(BoardOptions::Verb::kSet);
  } else if (a == "--new-secret") {
    verb(BoardOptions::Verb::kNewSecret);
  } else if (a == "--remove-board") {
    verb(BoardOptions::Verb::kRemove);
  } else if (a == "--name") {
    o.name = value();
  } else if (a == "--from") {
    o.from = value();
  } else if (a == "--minutes") {
    o.minutes = value();
  } else if (a == "--calls") {
    o.calls = value();
  } else {
    return false;
  }
  return true;
}

// Returns the first problem found, or nothing when the options may be run. What was noted while
// reading comes first, then which options go together, then the values themselves.
std::optional<std::string> BoardOptionsProblem(const BoardOptions& o) {
  if (o.problem) return o.problem;
  const bool details = o.name || o.from || o.minutes || o.calls;
  if (o.verb != BoardOptions::Verb::kAdd && o.verb != BoardOptions::Verb::kSet) {
    if (details) return "--name, --from, --minutes and --calls go with --add-board or --set-board";
    return std::nullopt;
  }
  if (o.verb == BoardOptions::Verb::kAdd && (!o.name || !o.from)) return "--add-board needs --name and --from";
  if (!details) return "--set-board needs one of --name, --from, --minutes and --calls";
  if (o.name && (o.name->empty() || o.name->size() > 40 || o.name->find_first_of("\"\r\n") != std::string::npos))
    return "--name takes the board's name, 1 to 40 characters without a double quote";
  if (o.from)
    for (const std::string& address : Addresses(*o.from))
      if (!IsBoardAddress(address))
        return "--from takes IPv4 or IPv6 addresses or networks joined by commas, not \"" + address + "\"";
  // True for a bad number, false for a good one or an option not given. Length and digits are
  // tested before std::stoi, which therefore cannot throw: "12a" and "1000" stop earlier, while
  // "0" and "000" fail the last test.
  const auto count = [](const std::optional<std::string>& n) {
    return n && (n->empty() || n->size() > 3 || n->find_first_not_of("0123456789") != std::string::npos ||
                 std::stoi(*n) < 1);
  };
  if (count(o.minutes)) return "--minutes takes the minutes of a call, 1 to 999, not \"" + *o.minutes + "\"";
  if (count(o.calls))
    return "--calls takes the board's most calls at once, 1 to " + std::to_string(kMostBoardCalls) + ", not \"" +
           *o.calls + "\"";
  return std::nullopt;
}

namespace {

// The board's facts as the sysop gave them.
void TakeDetails(const BoardOptions& o, Board& board) {
  // Options not given leave the field as it is: --set-board keeps the board's present value, and
  // --add-board keeps what a new Board starts with.
  if (o.name) board.Name = *o.name;
  if (o.from) board.From = Addresses(*o.from);
  if (o.minutes) board.Minutes = std::stoi(*o.minutes);
  if (o.calls) board.Calls = std::stoi(*o.calls);
}

std::string Joined(const std::vector<std::string>& from) {
  std::string out;
  for (const std::string& a : from) out += (out.empty() ? "" : ",") + a;
  return out;
}

// "Crumb Castle, from 127.0.0.1, 30 minutes a call, at most 20 calls at once".
std::string Facts(const Board& b) {
  return b.Name + ", from " + Joined(b.From) + ", " + std::to_string(b.Minutes) + " minutes a call, at most " +
         std::to_string(b.Calls) + (b.Calls == 1 ? " call" : " calls") + " at once";
}

}  // namespace

// `o` must have passed BoardOptionsProblem and hold a verb: adding, changing and the new secret
// are tested for in turn, and what is left is treated as a removal. Each refusal returns kNotDone
// before anything is written.
int RunBoardVerb(const BoardOptions& o, ToolStreams io, Files& files, FileView& view, const Confirmation& confirm) {
  if (view.UserId() != 0) {
    io.err << "flaninst: the boards' secrets are the port's user's alone: run it as root (sudo /usr/games/flaninst"
           << " ...).\nNothing was changed.\n";
    return kNotDone;
  }
  std::vector<Board> boards = ReadBoards(files);
  // Points into `boards`, so it must not be used after the push_back below, which may move the
  // elements; that branch returns without touching it again.
  auto found = boards.end();
  for (auto it = boards.begin(); it != boards.end(); ++it)
    if (it->Tag == o.tag) found = it;
  if (o.verb == BoardOptions::Verb::kAdd) {
    if (found != boards.end()) {
      io.err << "flaninst: the game serves a board " << o.tag << " already (--new-secret " << o.tag
             << " gives it a new secret).\nNothing was changed.\n";
      return kNotDone;
    }
    Board board;
    board.Tag = o.tag;
    TakeDetails(o, board);
    boards.push_back(board);
    // The secret first: a board listed without one lets nobody in.
    GiveSecret(io, files, view, o.tag);
    WriteBoards(files, boards);
    io.out << "Added the board " << o.tag << ": " << Facts(board) << ".\n";
    return kDone;
  }
  if (found == boards.end()) {
    io.err << "flaninst: the game serves no board " << o.tag << " (flaninst --show lists them).\nNothing was changed.\n";
    return kNotDone;
  }
  if (o.verb == BoardOptions::Verb::kSet) {
    // Changes the entry inside `boards` itself, so writing the list back saves it.
    TakeDetails(o, *found);
    WriteBoards(files, boards);
    io.out << "The board " << o.tag << " is now: " << Facts(*found) << " (calls on now keep their minutes).\n";
    return kDone;
  }
  if (o.verb == BoardOptions::Verb::kNewSecret) {
    // The list of boards holds no secrets, so it is not rewritten here.
    GiveSecret(io, files, view, o.tag);
    io.out << "The old secret of " << o.tag << " works no more.\n";
    return kDone;
  }
  if (!confirm("Remove the board " + o.tag + " (" + found->Name + ")? Its callers' players stay in the game.")) {
    io.out << "Nothing was changed.\n";
    return kNotDone;
  }
  boards.erase(found);
  WriteBoards(files, boards);
  StoreBoardSecret(files, o.tag, "");
  io.out << "Removed the board " << o.tag << ".\n";
  // A board added later under the tag has not called yet.
  try {
    // The file is rewritten only when it has an entry for the tag. The board is already gone from
    // the list by now, so a failure is told as a note and the removal still counts as done.
    if (ReadBoardLastCalls(files).count(o.tag)) NoteBoardLastCall(files, o.tag, "");
  } catch (const DoorError&) {
    io.out << "Note: its last call stays in " << kBoardLastFile << ", which could not be rewritten (flaninst --check"
           << " looks at it).\n";
  }
  return kDone;
}

std::string BoardReport(Files& files) {
  const std::vector<Board> boards = ReadBoards(files);
  if (boards.empty()) return "";
  // Empty means the file could not be read, which is different from a map without the board. The
  // report then says "unknown" in the first case and "never" in the second.
  std::optional<std::map<std::string, std::string>> last;
  try {
    last = ReadBoardLastCalls(files);
  } catch (const DoorError&) {
    // Said below each board.
  }
  std::string out;
  for (const Board& b : boards) {
    const int now = BoardCallsNow(files, b.Tag);
    std::string when = "unknown (" + std::string(kBoardLastFile) + " cannot be read)";
    if (last) when = last->count(b.Tag) ? last->at(b.Tag) : "never";
    out += "Board " + b.Tag + ": " + Facts(b) + " (" + std::to_string(now) + " on now), last call " + when + ".\n";
  }
  return out;
}

// A label for the board that vouched for a player: the tag in brackets, then the board's name. A
// board no longer in the list leaves the tag alone, such as "[CRUMB]". A player vouched for in
// another way, or a file that cannot be read, gives an empty string, so a listing goes on without
// the label.
std::string BoardOfPlayer(Files& files, const std::string& name) {
  try {
    const std::string voucher = VoucherOf(files, name);
    const std::string prefix = kVouchedByBoard;
    if (!voucher.starts_with(prefix)) return "";
    const std::string tag = voucher.substr(prefix.size());
    const std::optional<Board> board = FindBoard(files, tag);
    return "[" + tag + "]" + (board ? " " + board->Name : std::string());
  } catch (const DoorError&) {
    return "";
  }
}

}  // namespace flan::tools
