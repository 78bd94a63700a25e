/*
 * Checks the game's files for what would end a call or spoil its result. CheckDirectories has to
 * run first, for it finds out whether a group shares the files and keeps that in report.sharing.
 * CheckGameFiles then sends each file through CheckFile, which looks at kind, size and rights
 * before it reads, and gives the text to the door's own parsers, whose DoorError becomes a Fix
 * line. The free functions do likewise for the port's files, the boards' files and the failure
 * log. The roster's rows are returned for the caller's later checks.
 */
#include "tools/check_game_files.h"

#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

#include "door/base/error_log.h"
#include "door/base/error_texts.h"
#include "door/base/items.h"
#include "door/base/text.h"
#include "env/env.h"
#include "env/file_view.h"
#include "env/paths.h"
#include "gamefiles/board_calls.h"
#include "gamefiles/boards.h"
#include "gamefiles/colour_scheme.h"
#include "gamefiles/hall_of_fame.h"
#include "gamefiles/history.h"
#include "gamefiles/names.h"
#include "gamefiles/roster_identity.h"
#include "gamefiles/standing.h"
#include "gamefiles/steps.h"
#include "tools/check_config.h"
#include "tools/check_looks.h"
#include "tools/port_names.h"

namespace flan::tools {

namespace {

// The mend of a game file the door cannot parse.
constexpr char kMendAsDocumented[] = "mend the file as docs/gamefiles.md describes it, or put the sample back";

// Keeps nothing between calls: what one check learns for another goes into report_.sharing. That
// is why CheckDirectories and CheckGameFiles can each make an object of their own.
class GameFilesCheck {
 public:
  GameFilesCheck(NodeReport& report, Files& files, FileView& view) : report_(report), files_(files), view_(view) {}

  void CheckDirectories(const std::optional<std::string>& bulletin_path) {
    const std::optional<std::string> bulletin_dir =
        bulletin_path ? std::optional(DirectoryOf(*bulletin_path)) : std::nullopt;
    // The several-nodes set-up: files that belong to a group other than
    // this user's, which every node's user must be able to write through.
    const unsigned mine = view_.UserGroup();
    // One entry of another group is enough, and nothing here sets the flag back. With this user in
    // group 100 and players.txt of group 200, the later checks also ask whether the group can
    // write. A missing file is passed over, having no group to tell of.
    for (const char* name : {".", kRosterFile, kColourFile, kHallOfFameFile}) {
      // The comparison goes through std::string because two char pointers would be compared by
      // address and not by their text.
      const FileFacts facts = view_.Look(name == std::string(".") ? name : DoorPath(files_, name));
      if (facts.kind != FileKind::kMissing && facts.group != mine) report_.sharing.group = true;
    }
    CheckWritable("game directory", ".");
    if (bulletin_dir) CheckWritable("bulletin directory", *bulletin_dir);
    // A full file system fails every save, and flan.err with it.
    CheckRoom(report_, view_, "game directory " + report_.Full("."), ".", report_.Full("."));
    if (bulletin_dir && view_.Look(*bulletin_dir).kind != FileKind::kMissing) {
      // The bulletin directory gets a room line of its own only when it lies on another file
      // system, or when that cannot be told. Otherwise the same free room would be reported twice.
      const std::optional<FreeRoom> game = view_.Room("."), bulletin = view_.Room(*bulletin_dir);
      if (!game || !bulletin || game->system != bulletin->system)
        CheckRoom(report_, view_, "bulletin directory " + report_.Full(*bulletin_dir), *bulletin_dir,
                  report_.Full(*bulletin_dir));
    }
  }

  std::optional<RosterRows> CheckGameFiles() {
    CheckParsed(kColourFile, kStepColourRead, true, [](std::string_view text) {
      ParseColourScheme(text);
      return std::string("24 colour numbers, read as the door reads them");
    });
    CheckParsed(kHallOfFameFile, kStepFameRead, true, [](std::string_view text) {
      const HallOfFame fame = ParseHallOfFame(text);
      int games = 0;
      for (int k = 1; k <= kFameEntries; ++k) games += Trimmed(fame[k].FameName).empty() ? 0 : 1;
      // A new hall of fame holds ten empty places: say how many hold a game.
      const std::string recorded = games == 0   ? std::string("no past game recorded yet")
                                   : games == 1 ? std::string("1 past game recorded")
                                                : std::to_string(games) + " past games recorded";
      return recorded + " (room for " + std::to_string(kFameEntries) + "), read as the door reads them";
    });
    std::optional<RosterRows> rows = CheckRoster();
    // Not required, so a missing file gives the note as an Ok line. It has a mend of its own,
    // because a damaged one can simply be removed, whereas the two files above need proper content
    // put back.
    CheckParsed(
        kRosterIdentityFile, kStepIdentityRead, false,
        [](std::string_view text) {
          const RosterIdentity identity = ParseRosterIdentity(text, kStepIdentityParse);
          return "the game's number " + std::to_string(static_cast<long long>(identity.game)) +
                 " and the slots' numbers, read as the door reads them";
        },
        "none: the door reads the game's and the slots' numbers as zeros (the next new game writes it)",
        "remove it while no call is on (a missing one reads as zeros)");
    // A slot without a history is passed over in silence. The files are tested as appended ones,
    // so the right to write counts as well. Their text is read but not parsed, and since the
    // optional is tested and not the text, an empty history passes too.
    for (int slot = 1; slot <= kRosterSlots; ++slot) {
      const std::string path = HistoryFileName(slot);
      if (view_.Look(path).kind == FileKind::kMissing) continue;
      if (CheckFile(path, kStepHistoryRead, false, true)) report_.Ok(report_.Full(path), "readable and writable");
    }
    return rows;
  }

 private:
  // A directory the door writes in: the game directory, the bulletin's.
  void CheckWritable(const std::string& subject, const std::string& dir) {
    // Asks in turn whether this user can write, whether the group can, and whether new files will
    // keep the group; the first "no" ends it with one Fix. The last two are asked only when the
    // files are shared.
    if (view_.Look(dir).kind == FileKind::kMissing) return;  // the settings' lines said so
    const std::string shown = subject + " " + report_.Full(dir);
    if (!view_.MayUse(dir, true)) {
      report_.Fix(shown, "this user cannot write in it: saves there end with " + ErrorWords(kPermissionDenied),
                  report_.WriteMend(dir, true));
      return;
    }
    if (report_.sharing.group) {
      const FileFacts facts = view_.Look(dir);
      // 020 is the group's write bit and 02000, below, the set-group-ID bit. For a shared game
      // directory, mode 2755 fails here, 0775 passes here but fails the next test, and 2775 passes
      // both.
      if ((facts.mode & 020) == 0) {
        report_.Fix(shown,
                    "its group " + report_.GroupWords(facts.group) +
                        " (the other nodes' users) cannot write in it (mode " + Octal(facts.mode) +
                        "): their saves end with " + ErrorWords(kPermissionDenied),
                    report_.GroupDirectoryMend(dir));
        return;
      }
      // Without the set-group-ID bit a file a node creates there gets that
      // node user's own group, and the next node cannot write it: seen
      // here before the first such file is.
      if ((facts.mode & 02000) == 0 && (dir == "." || facts.group != view_.UserGroup())) {
        // The game directory needs the bit whatever its group is. A bulletin directory needs it
        // only when its group is not this user's own, as a file this user creates there otherwise
        // gets the right group anyway.
        report_.Fix(shown,
                    "shared by its group " + report_.GroupWords(facts.group) +
                        ", but without the set-group-ID bit (mode " + Octal(facts.mode) +
                        "): a file a node's door or flaninst creates there gets that user's own "
                        "group, which the other nodes' users cannot write, and their calls end with " +
                        ErrorWords(kPermissionDenied),
                    report_.GroupDirectoryMend(dir));
        return;
      }
      // Set only once the game directory has passed every test above, so it says more than
      // sharing.group, which tells merely that a foreign group was seen.
      if (dir == ".") report_.sharing.game_directory = true;
      report_.Ok(shown, "writable by this user and by its group");
      return;
    }
    report_.Ok(shown, "writable by this user");
  }

  // A file the door reads (and perhaps appends to). Returns its text when
  // it is there and the door could read it.
  std::optional<std::string> CheckFile(const std::string& name, int step, bool required, bool appended) {
    // The tests go from the file's kind to its size and rights, and the first that fails ends the
    // check, so one file does not draw several Fix lines. An empty result therefore means that the
    // matter has been reported, except for a missing file that is not required: there the caller
    // must look at the kind again and say what it means.
    const std::string path = DoorPath(files_, name);
    const std::string shown = report_.Full(path);
    const FileFacts facts = view_.Look(path);
    const std::string refused = "the door refuses it: calls end with ";
    switch (facts.kind) {
      case FileKind::kMissing:
        if (required)
          report_.Fix(shown, "missing: calls end with " + FailureWords({kFileNotFound, step}),
                      name == kColourFile || name == kHallOfFameFile
                          ? "run flaninst, which writes the usual one when it is missing"
                          : "put it back");
        return std::nullopt;
      case FileKind::kLink:
        // The door refuses a link even when it leads to a good file, so the mend copies the target
        // over the link. Without --remove-destination cp would find that source and target are the
        // same file and copy nothing.
        report_.Fix(shown, "a symbolic link: " + refused + FailureWords({kBadFileMode, step}),
                    "put the file itself in its place (cp --remove-destination \"$(readlink -f " + shown + ")\" " +
                        shown + ")");
        return std::nullopt;
      case FileKind::kOther:
        report_.Fix(shown, "a FIFO, device or socket: " + refused + FailureWords({kBadFileMode, step}),
                    "remove it and put the plain file in its place");
        return std::nullopt;
      case FileKind::kDirectory:
        report_.Fix(shown, "a directory: " + refused + FailureWords({kBadFileName, step}),
                    "move the directory away and put the file in its place");
        return std::nullopt;
      case FileKind::kRegular:
        break;
    }
    // Tested before the read, so that an overgrown file is not loaded just to be refused. A file
    // of exactly kLargestFileRead bytes still passes.
    if (facts.size > kLargestFileRead) {
      report_.Fix(shown,
                  std::to_string(facts.size) + " bytes, beyond what the door reads: calls end with " +
                      FailureWords({kFileTooLong, step}),
                  "look at what filled it, then cut it down or remove it");
      return std::nullopt;
    }
    if (!view_.MayUse(path, false)) {
      report_.Fix(shown, "this user cannot read it: calls end with " + FailureWords({kPermissionDenied, step}),
                  report_.ByOwner(path, "chmod a+r " + shown) + " (or the shared group of docs/sysop-setup.md)");
      return std::nullopt;
    }
    // Within this class only the histories are passed as appended; the other files are asked for
    // reading alone.
    if (appended && !view_.MayUse(path, true)) {
      report_.Fix(shown, "this user cannot write it: calls that add to it end with " + ErrorWords(kPermissionDenied),
                  report_.WriteMend(path, false));
      return std::nullopt;
    }
    // From here on the question is the other nodes' users: first whether the file's mode lets the
    // group write, then, if the files are shared, whether the file belongs to the right group. A
    // false answer ends the check of this file.
    if (appended && !report_.ReportGroupCannotWrite(path, facts,
                                                    "the other nodes' calls end with " + ErrorWords(kPermissionDenied)))
      return std::nullopt;
    if (appended && report_.sharing.group && !report_.ReportForeignGroup(path, facts, ErrorWords(kPermissionDenied)))
      return std::nullopt;
    try {
      return files_.Read(path);
    } catch (const FileError& e) {
      // The read can fail although the rights looked right. The errno is turned into the door's
      // own error number, so that the words are those a call would end with.
      report_.Fix(shown, "calls end with " + FailureWords({ErrorNumberForErrno(e.errno_value), step}),
                  "make it a plain file this user can read");
      return std::nullopt;
    }
  }

  // parse returns the words of the Ok line or throws DoorError. missing_note matters only when
  // required is false, so the callers with required files leave it out.
  void CheckParsed(const std::string& name, int step, bool required,
                   const std::function<std::string(std::string_view)>& parse, const std::string& missing_note = "",
                   const std::string& mend = kMendAsDocumented) {
    const std::string path = DoorPath(files_, name);
    std::optional<std::string> text = CheckFile(name, step, required, false);
    if (!text) {
      // The one case CheckFile leaves unreported; for the others its Fix line is already out.
      if (!required && view_.Look(path).kind == FileKind::kMissing) report_.Ok(report_.Full(path), missing_note);
      return;
    }
    try {
      // parse runs before Ok is entered, so a text that fails to parse leaves no Ok line behind,
      // only the Fix below.
      report_.Ok(report_.Full(path), parse(*text));
    } catch (const DoorError& e) {
      report_.Fix(report_.Full(path), "calls end with " + FailureWords(e), mend);
    }
  }

  // players.txt as the door reads it, then what a hand edit may have left
  // in it that the door reads without a failure, each named with its line:
  // the door writes one row per line, slot 1 on line 1.
  std::optional<RosterRows> CheckRoster() {
    // A parse that fails does not end this check: the tests for the mark, the quotes and the
    // surplus rows work on the text alone and may show what is wrong. Only the duplicate names and
    // the winner need the parsed rows.
    const std::string path = kRosterFile;
    std::optional<std::string> text = CheckFile(kRosterFile, kStepRosterRead, false, false);
    if (!text) {
      if (view_.Look(path).kind == FileKind::kMissing)
        report_.Ok(report_.Full(path), "none yet: the next call starts a new game");
      return std::nullopt;
    }
    const std::string shown = report_.Full(path);
    const std::vector<std::string> lines = SplitLines(*text);
    // The line of each row: the n-th line that holds anything.
    std::vector<int> row_line;
    for (size_t i = 0; i < lines.size(); ++i)
      if (!Trimmed(lines[i]).empty()) row_line.push_back(static_cast<int>(i) + 1);
    auto line_of = [&](int slot) {
      return slot <= static_cast<int>(row_line.size()) ? "line " + std::to_string(row_line[slot - 1])
                                                       : "slot " + std::string(1, SlotLetter(slot));
    };
    std::optional<RosterRows> rows;
    try {
      rows = ParseRoster(*text, kStepRosterParse);
      int players = 0;
      for (int n = 1; n <= kRosterSlots; ++n) players += (*rows)[n].PlayerName.empty() ? 0 : 1;
      report_.Ok(shown, std::to_string(players) + " of " + std::to_string(kRosterSlots) +
                            " slots taken, read as the door reads it");
    } catch (const DoorError& e) {
      report_.Fix(shown, "calls end with " + FailureWords(e), kMendAsDocumented);
    }
    const std::string bom = "\xEF\xBB\xBF";
    if (text->starts_with(bom)) {
      report_.Fix(shown + " line 1",
                  "it begins with a byte-order mark (the bytes EF BB BF, as Windows editors save a file): the door "
                  "takes them for part of the first name, so that slot's player is a stranger to it",
                  "save the file without the mark (sed -i '1s/^\\xEF\\xBB\\xBF//' " + shown + ")");
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      // The mark is cut off before the quotes are looked at. Left on, a properly quoted first name
      // would seem to begin without a quote and be reported a second time, for a quote inside it.
      std::string line = i == 0 && lines[0].starts_with(bom) ? lines[0].substr(bom.size()) : lines[i];
      line = TrimmedLeft(line);
      // The name is the first item: quoted, or up to the first comma.
      std::string name, read_as;
      // With "Ann "Bee" Cee",5 the second quote closes the name after Ann, and text still stands
      // between it and the comma. So name is the whole quoted item, read_as is what stands before
      // that second quote, and the mend proposes Ann 'Bee' Cee. In "Ann Bee",5 nothing stands
      // between the closing quote and the comma, and the line is passed over.
      if (line.starts_with("\"")) {
        const size_t close = line.find('"', 1);
        const size_t comma = line.find(',', close == std::string::npos ? 1 : close);
        // A line without a comma makes comma npos; the count is then very large, and substr stops
        // at the line's end. A name whose quote is never closed is left to the parser.
        if (close == std::string::npos || Trimmed(line.substr(close + 1, comma - close - 1)).empty()) continue;
        name = line.substr(0, comma);
        read_as = line.substr(1, close - 1);
      } else {
        // Without an opening quote the item is taken as it stands, so a quote inside it belongs to
        // the name. A blank line ends up here as well and is passed over, as it holds no quote.
        name = line.substr(0, line.find(','));
        if (name.find('"') == std::string::npos) continue;
        read_as = name;
      }
      // No caller's name holds one: the door turns a quote in a drop
      // file's name into an apostrophe, and a save does the same here.
      report_.Fix(shown + " line " + std::to_string(i + 1),
                  "a double quote inside the name " + name + ": the door reads the name as \"" + read_as +
                      "\", which no caller's name matches",
                  "write the name without the quote (an apostrophe instead), as \"" +
                      QuotesAsApostrophes(Trimmed(name.front() == '"' ? name.substr(1, name.size() - 2) : name)) +
                      "\"");
    }
    if (row_line.size() > static_cast<size_t>(kRosterSlots)) {
      // row_line counts from 0, so the entry at kRosterSlots is the first row past the last slot.
      // The line numbers come from row_line and not from the count of rows, so blank lines in
      // between do not falsify them.
      const int first = row_line[kRosterSlots], last = row_line.back();
      report_.Fix(shown + (first == last ? " line " + std::to_string(first)
                                         : " lines " + std::to_string(first) + " to " + std::to_string(last)),
                  std::to_string(row_line.size() - kRosterSlots) + " row" +
                      (row_line.size() - kRosterSlots > 1 ? "s" : "") + " beyond the " + std::to_string(kRosterSlots) +
                      " slots: the door never reads them, and the next save drops them",
                  "move their players into free slots (rows with an empty name) and remove the lines");
    }
    if (!rows) return std::nullopt;
    CheckDuplicateNames(*rows, shown, line_of);
    // WinnerSlot gives 0 when nobody has won, which also makes the condition false.
    if (const int winner = WinnerSlot(*rows)) {
      report_.Fix(shown + " " + line_of(winner),
                  "the game is won: " + (*rows)[winner].PlayerName + " (slot " + SlotLetter(winner) + ") has " +
                      std::to_string(static_cast<long long>((*rows)[winner].PlayerPoints)) +
                      " points, so every call shows the winner's screen and nobody plays until a new game",
                  "flaninst --new-game (it records the winner in the hall of fame)");
    }
    return rows;
  }

  // Two rows of one name: a caller of that name plays the slot the door's
  // load gives (the highest), and the other is never played again.
  void CheckDuplicateNames(const RosterRows& rows, const std::string& shown,
                           const std::function<std::string(int)>& line_of) {
    for (int n = 1; n <= kRosterSlots; ++n) {
      const std::string& name = rows[n].PlayerName;
      if (name.empty()) continue;
      std::vector<int> slots;
      for (int m = 1; m <= kRosterSlots; ++m)
        if (SameName(rows[m].PlayerName, name)) slots.push_back(m);
      // Reports a shared name once, at its lowest slot. With one name in slots 2, 5 and 7 the list
      // is 2, 5, 7 for each of them, and only n = 2 gets past this test. A name that stands alone
      // stops here on the count.
      if (slots.front() != n || slots.size() < 2) continue;
      // The door's own load function is asked which slot the caller gets, so this report follows
      // its rule and holds no copy of it. The roster it fills is thrown away.
      PlayerRoster roster;
      const int played = ApplyLoadedRoster(rows, 1, name, roster).caller_slot;
      // Three texts for one line: where lists the rows and letters the slots, both with commas and
      // a last "and", as in "2, 5 and 7". others leaves out the slot still played and puts mere
      // spaces between, since it goes into a command.
      std::string where, letters, others;
      for (size_t i = 0; i < slots.size(); ++i) {
        const std::string sep = i == 0 ? "" : i + 1 == slots.size() ? " and " : ", ";
        where += sep + line_of(slots[i]).substr(line_of(slots[i]).find(' ') + 1);
        letters += sep + SlotLetter(slots[i]);
        if (slots[i] != played) others += std::string(others.empty() ? "" : " ") + SlotLetter(slots[i]);
      }
      const bool by_line = line_of(slots.front()).starts_with("line");
      report_.Fix(shown + (by_line ? " lines " : " slots ") + where,
                  "the name \"" + name + "\" in slots " + letters + ": the door gives a caller of that name slot " +
                      SlotLetter(played) + ", and the other" + (slots.size() > 2 ? "s are" : " is") +
                      " never played again",
                  "flaninst --remove-player " + others + " (or give those rows another name)");
    }
  }

  NodeReport& report_;
  Files& files_;
  FileView& view_;
};

}  // namespace

// Two of the files are found through SysopFilePath; any other name is used as it stands, relative
// to the current directory. Checks that look at a file again must come through here too, or they
// may look in another place than the door does.
std::string DoorPath(Files& files, const std::string& name) {
  return name == kColourFile || name == kHallOfFameFile ? SysopFilePath(files, name) : name;
}

void CheckDirectories(NodeReport& report, Files& files, FileView& view,
                      const std::optional<std::string>& bulletin_path) {
  GameFilesCheck(report, files, view).CheckDirectories(bulletin_path);
}

std::optional<RosterRows> CheckGameFiles(NodeReport& report, Files& files, FileView& view) {
  return GameFilesCheck(report, files, view).CheckGameFiles();
}

// The port's files (tools/port_names.h).
void CheckPortNames(NodeReport& report, Files& files, FileView& view) {
  // The findings come ready made, and the kind only chooses the report's call. The mend is used
  // for kFix alone.
  for (const PortFinding& f : CheckPortFiles(files, view)) {
    if (f.kind == PortFinding::Kind::kOk) report.Ok(report.Full(f.file), f.detail);
    if (f.kind == PortFinding::Kind::kFix) report.Fix(report.Full(f.file), f.detail, f.mend);
    if (f.kind == PortFinding::Kind::kNote) report.Note(report.Full(f.file), f.detail);
  }
}

void CheckBoardFiles(NodeReport& report, Files& files, FileView& view) {
  const std::string boards = kBoardFile, keys = kBoardSecretFile, aliases = kBoardAliasFile, last = kBoardLastFile;
  // Tells whether the file's content is worth checking. A missing file gives false without a word,
  // since a game need not serve boards; a directory, device or link gives false after a Fix. So
  // each block below is skipped in both cases.
  const auto plain = [&](const std::string& path) {
    const FileKind kind = view.Look(path).kind;
    if (kind == FileKind::kMissing) return false;
    if (kind != FileKind::kRegular) {
      report.Fix(report.Full(path), "no plain file: every board's call ends with a failure",
                 path == last ? "remove it (each board's next call writes it again)"
                              : "remove it; as root, flaninst --add-board writes the boards' files again");
      return false;
    }
    return true;
  };
  if (plain(boards)) {
    // The rights are settled before the content is read, so that a matter of rights is not told as
    // a damaged file. 040 is the group's read bit: mode 0644 has it, while 0604 lacks it although
    // everyone else may read.
    const FileFacts facts = view.Look(boards);
    if (!view.MayUse(boards, false)) {
      report.Fix(report.Full(boards), "this user cannot read it: every board's call ends with " +
                                          FailureWords({kPermissionDenied, kStepBoardRead}),
                 "as root: chmod 644 " + report.Full(boards));
    } else if ((facts.mode & 040) == 0) {
      // The rlogin calls run as the port's user, through the group.
      report.Fix(report.Full(boards),
                 "its group cannot read it (mode " + Octal(facts.mode) + "): the boards' calls may end with " +
                     FailureWords({kPermissionDenied, kStepBoardRead}),
                 "as root: chmod 644 " + report.Full(boards));
    } else {
      try {
        const size_t n = ReadBoards(files).size();
        report.Ok(report.Full(boards), std::to_string(n) + (n == 1 ? " board" : " boards") +
                                           ", read as the door reads them");
      } catch (const DoorError& e) {
        report.Fix(report.Full(boards), "every board's call ends with " + FailureWords(e),
                   "restore it from a backup, or remove the board and add it again with flaninst as root");
      }
    }
    // Asked whatever came out above: a file can be read properly and still be open to changes by
    // the wrong user.
    NoteOthersMayChange(report, view, boards,
                        "can change which addresses a board calls from, its minutes and its calls at once");
  }
  if (plain(keys)) {
    const FileFacts facts = view.Look(keys);
    // The other way round than for the boards: that this user cannot read the file is the wanted
    // state and only a Note. 077 covers all rights of group and others, so mode 0600 passes and
    // 0640 is a fault. The content is not read here.
    if (!view.MayUse(keys, false))
      report.Note(report.Full(keys),
                  "this user cannot read it: it is the port's user's alone, as it should be (check it as root)");
    else if ((facts.mode & 077) == 0)
      report.Ok(report.Full(keys), "readable by its owner alone");
    else
      report.Fix(report.Full(keys), "its group or others may read it: a member of the group can copy what it holds",
                 "as root: chmod 600 " + report.Full(keys));
  }
  // Each board's last call, which its calls write as the port's user and
  // every node's flaninst --show reads.
  if (plain(last)) {
    const FileFacts facts = view.Look(last);
    if (!view.MayUse(last, false)) {
      report.Note(report.Full(last), "this user cannot read it: --show here cannot tell when each board last called");
    } else if ((facts.mode & 040) == 0) {
      report.Fix(report.Full(last),
                 "its group cannot read it (mode " + Octal(facts.mode) +
                     "): --show of the nodes' users cannot tell when each board last called",
                 "chmod g+r " + report.Full(last) + " as its owner or root (the calls keep its mode)");
    } else {
      // Parsed only when this user and the group may both read it. A failure here weighs more than
      // one of rights: that costs --show the last calls, this ends the boards' calls.
      try {
        const size_t n = ReadBoardLastCalls(files).size();
        report.Ok(report.Full(last),
                  "the last calls of " + std::to_string(n) + (n == 1 ? " board" : " boards") + ", read as the door reads them");
      } catch (const DoorError& e) {
        report.Fix(report.Full(last), "every board's call ends with " + FailureWords(e),
                   "remove it (each board's next call writes its row again)");
      }
    }
  }
  if (plain(aliases)) {
    try {
      const size_t n = ReadBoardAliases(files).size();
      report.Ok(report.Full(aliases), std::to_string(n) + (n == 1 ? " name" : " names") +
                                              " boards' callers chose, read as the door reads them");
    } catch (const DoorError& e) {
      report.Fix(report.Full(aliases), "a board's call ends with " + FailureWords(e),
                 "restore it from a backup; a row cut short is the door's fault to report");
    }
  }
}

void CheckErrorLogFile(NodeReport& report, FileView& view) {
  const std::string path = kErrorLogFile;
  const FileFacts facts = view.Look(path);
  // No log is no fault and gives no line. Only writing is tested, as that is what the door needs;
  // ExplainErrorLog asks for itself whether it can read.
  if (facts.kind == FileKind::kMissing) return;
  if (facts.kind != FileKind::kRegular) {
    report.Fix(report.Full(path), "no plain file: the door cannot add the failures to it",
               "replace it with a plain file");
  } else if (!view.MayUse(path, true)) {
    report.Fix(report.Full(path), "this user cannot write it: failures go to standard error or syslog instead",
               report.WriteMend(path, false));
  } else {
    report.Ok(report.Full(path), "the door can add to it");
  }
}

// The last failures in flan.err, in words.
void ExplainErrorLog(NodeReport& report, Files& files, FileView& view, std::ostream& out) {
  // Returns without a line whenever the log cannot be read, since the list only explains past
  // failures and is no check of its own.
  const std::string path = kErrorLogFile;
  if (view.Look(path).kind != FileKind::kRegular || !view.MayUse(path, false)) return;
  std::optional<std::string> text;
  try {
    text = files.Read(path);
  } catch (const FileError&) {
    return;
  }
  if (!text) return;
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(*text))
    if (!line.empty()) lines.push_back(line);
  constexpr size_t kShown = 5;
  // The comparison guards the subtraction, which would wrap around on an unsigned type: 12 lines
  // give 7 and show the last 5, while 3 lines give 0 and show all.
  const size_t from = lines.size() > kShown ? lines.size() - kShown : 0;
  if (lines.empty()) return;
  // CheckNode gives the report and this function the same stream, so the heading stands right
  // above the notes.
  out << "The last " << (lines.size() - from) << " of " << lines.size() << " failures in " << report.Full(path)
      << ":\n";
  for (size_t i = from; i < lines.size(); ++i) {
    const std::optional<ErrorLogEntry> entry = ParseErrorLogLine(lines[i]);
    // A line that is no entry is quoted as it stands and the loop goes on; it still takes one of
    // the five places.
    if (!entry) {
      report.Note(report.Full(path), "\"" + lines[i] + "\" is no failure line of the door");
      continue;
    }
    report.Note(entry->date + " " + entry->time, FailureWords(entry->error));
  }
}

}  // namespace flan::tools
