/*
 * Puts error numbers and step numbers into words, from two constant tables and the functions that
 * read them. FailureWords hands the error number to ErrorWords, which takes the short name from
 * the row FindErrorText returns, then asks FindStepText about the step and joins the pieces.
 * ErrorTexts and StepTexts give out the whole tables instead, with the rows that a lookup by step
 * passes over. The rows never change while the program runs, so the functions can be called in any
 * order. A number without a row is no failure: it appears in the words bare.
 */
#include "door/base/error_texts.h"

namespace flan {

namespace {

// A row holds the error number, the short name that ErrorWords puts in brackets, and a longer
// explanation, which may be empty as for 7. The numbers are plain literals, not the enumerators of
// ErrorNumber, so a change to the enum does not reach this table and its row has to be changed by
// hand. Numbers must stay unique, because FindErrorText stops at the first match and would hide a
// second row. Some explanations name steps, as 76 names step 103 and 54 names step 257, and have
// to follow if those steps move.
constexpr ErrorText kErrorTexts[] = {
    {7, "out of memory", ""},
    {13, "bad data", "a number expected in a game or configuration file holds something else"},
    {17, "the program cannot continue", "an unexpected internal failure"},
    {53, "file not found", "a file the game needs is missing (kolor.txt, hiscores.txt, COM3.DEF...)"},
    {54, "bad file mode", "a FIFO, device or socket where a file belongs, or a symbolic link in place of a game file (players.txt, FLAN*.HST, the lock files, kolor.txt, hiscores.txt, flan.err, and the hero bulletin at step 257); refused at once, never waited on. flan.cfg, the drop file and COM3.DEF may be links"},
    {55, "file already open", "another line held a lock file (players.lck, FLAN*.LCK, bulletin.lck) for more than 30 seconds: a node stopped or hung in the middle of a save"},
    {57, "device input/output error", "the line or a file returned EIO; a line that cannot be set up"},
    {59, "file too large", "a file of more than 64 MiB where the game reads one whole (the game writes nothing near that: a roster is a few kilobytes, a history file grows by well under 100 kilobytes a day); refused before any of it is read. The history review reads no more than the newest megabyte of a history file, so it never meets this"},
    {61, "disk full", "ENOSPC, EDQUOT, EFBIG while writing"},
    {62, "input past end of file", "a file ends before all its items were read (no message line)"},
    {64, "bad file name", "a name too long, or a directory where a file belongs"},
    {68, "device unavailable", "the serial device named on drop-file line 4 does not exist or is busy; the descriptor a DOOR32.SYS names is not open, or is no socket where the file says telnet"},
    {70, "permission denied", "EACCES, EPERM, EROFS"},
    {75, "path/file access error", "any other failure of the file system (no message line)"},
    {76, "path does not exist", "a configured directory is missing when a file is written there, or the drop file's directory at the start of a call (step 103)"},
};

// A row holds its table, the first and last step it covers, what the step is about, and the error
// numbers that go with it as text, such as "62, 13". Rows are grouped by table and not sorted by
// step over the whole array: 501 to 503 stand before 201, so a binary search would miss rows. Two
// rows cover a range, 127 to 129 and 132 to 139; putting one of those steps to use means splitting
// its row, or FindStepText will not find it. Some texts refer to other steps by number, as 221
// does to 220.
constexpr StepText kStepTexts[] = {
    {StepTable::kDoor, 0, 0, "a file failure that no step numbered, caught at the program entry", ""},
    {StepTable::kDoor, 100, 100, "flan.cfg not found or unreadable: the missing-configuration exit, logged only", "53"},
    {StepTable::kDoor, 101, 101, "flan.cfg has fewer than nine lines", "62"},
    {StepTable::kDoor, 102, 102, "items 10 to 12 of flan.cfg", "62, 13"},
    {StepTable::kDoor, 103, 103, "no drop file where the door looked for one: the missing-drop-file exit, logged only (76: its directory is missing)", "53, 76"},
    {StepTable::kDoor, 104, 104, "the drop file cannot be read", "54, 59, 70, 75"},
    {StepTable::kDoor, 120, 120, "DOOR32.SYS connection type not 0, 1 or 2", "13"},
    {StepTable::kDoor, 121, 121, "DOOR32.SYS handle not a number", "13"},
    {StepTable::kDoor, 122, 122, "the DOOR32.SYS handle is not an open descriptor", "68"},
    {StepTable::kDoor, 123, 123, "a telnet (type 2) handle that is no socket", "68"},
    {StepTable::kDoor, 124, 124, "a serial (type 1) handle that takes no line settings", "57"},
    {StepTable::kDoor, 125, 125, "`-D` names neither a drop file of a known kind (DORINFOn.DEF, DOOR32.SYS, DOOR.SYS) nor a directory", "64"},
    {StepTable::kDoor, 126, 126, "a board's rlogin call was refused; the line goes on with the address and the reason (an unknown tag, a wrong secret, an address not the board's, a faulty or late handshake)", "70"},
    {StepTable::kDoor, 127, 129, "kept for drop files and transports", ""},
    {StepTable::kDoor, 130, 130, "flan.cfg is a FIFO, a device or too large (a missing or unreadable one is step 100)", "54, 59"},
    {StepTable::kDoor, 131, 131, "the settings file `flanbash.conf` beside flan.cfg cannot be read (a missing one is no failure)",
     "54, 59, 64, 70, 75"},
    {StepTable::kDoor, 132, 139, "kept for fault fixes (lock waits, refused files)", ""},
    {StepTable::kDoor, 199, 199, "an unexpected failure outside every stage", "7, 17"},
    {StepTable::kDoor, 501, 501, "COM3.DEF / COM4.DEF missing or short, or a number in it outside -2147483648..2147483647", "53, 62, 13"},
    {StepTable::kDoor, 502, 502, "the caller's line cannot be opened", "57, 68, 70"},
    {StepTable::kDoor, 503, 503, "the wait for keys, the line and the clock cannot be made (poll fails)", "7, 75"},
    {StepTable::kGameFiles, 201, 201, "reading players.txt at the load", "54, 59, 70, 75"},
    {StepTable::kGameFiles, 202, 202, "players.txt at the load is short, holds a non-number, a fraction, a number beyond 2147483647, or a trap target outside 0..20", "62, 13"},
    {StepTable::kGameFiles, 203, 203, "writing the empty roster of a new game", "61, 70, 76"},
    {StepTable::kGameFiles, 204, 204, "taking the roster lock players.lck (save, or the new-game check)", "70, 76"},
    {StepTable::kGameFiles, 205, 205, "re-reading players.txt under the roster lock (a save, flaninst's changes); in a save, 53 when the sysop removed it or started a new game during the call: nothing of the call is saved", "53, 70"},
    {StepTable::kGameFiles, 206, 206, "players.txt under the roster lock (a save, flaninst's changes) is short or damaged", "62, 13"},
    {StepTable::kGameFiles, 207, 207, "writing players.txt: a call's merged roster, or the rows flaninst --remove-player empties", "61, 70"},
    {StepTable::kGameFiles, 208, 208, "a roster slot outside 1..20 was asked for (a fault of the caller's code)", "17"},
    {StepTable::kGameFiles, 209, 209, "the save of a call whose player the sysop removed during the call (flaninst --remove-player): nothing of the call is saved", "53"},
    {StepTable::kGameFiles, 210, 210, "taking a history lock FLAN<n>.LCK", "70, 76"},
    {StepTable::kGameFiles, 211, 211, "appending a history entry (a short write counts as a failure)", "61, 70"},
    {StepTable::kGameFiles, 212, 212, "reading the caller's history file for the review", "70"},
    {StepTable::kGameFiles, 213, 213, "removing what the review showed", "61, 70"},
    {StepTable::kGameFiles, 214, 214, "a history file for a slot outside 1..20 was asked for", "17"},
    {StepTable::kGameFiles, 215, 215, "removing what a newcomer's slot's history file held for its last player, at the newcomer's first save", "61, 70"},
    {StepTable::kGameFiles, 216, 216, "taking the hold CALL<n>.LCK that keeps a player to one call at a time", "54, 70, 76"},
    {StepTable::kGameFiles, 220, 220, "writing the hero bulletin, under bulletin.lck (logged only; the call still returns to the BBS normally)", "61, 70, 76"},
    {StepTable::kGameFiles, 221, 221, "writing the score bulletins standings.ans, .txt, .html and .json into the standings directory of flanbash.conf, under bulletin.lck (logged only, as 220; a missing, read-only or full directory)", "61, 70, 76"},
    {StepTable::kGameFiles, 230, 230, "reading hiscores.txt; 53 when it is missing", "53, 70"},
    {StepTable::kGameFiles, 231, 231, "hiscores.txt has fewer than 20 items", "62"},
    {StepTable::kGameFiles, 240, 240, "reading kolor.txt; 53 when it is missing", "53, 70"},
    {StepTable::kGameFiles, 241, 241, "kolor.txt has fewer than 24 numbers, or a non-number / a number no colour can be", "62, 13"},
    {StepTable::kGameFiles, 250, 250, "the roster lock players.lck was held by another line for more than 30 seconds", "55"},
    {StepTable::kGameFiles, 251, 251, "a history lock FLAN<n>.LCK was held for more than 30 seconds", "55"},
    {StepTable::kGameFiles, 252, 252, "the bulletin lock bulletin.lck was held for more than 30 seconds (logged only, as 220)", "55"},
    {StepTable::kGameFiles, 253, 253, "reading players.id, the numbers of the game and of each slot's player", "54, 59, 70, 75"},
    {StepTable::kGameFiles, 254, 254, "players.id is short or holds something other than whole numbers", "62, 13"},
    {StepTable::kGameFiles, 255, 255, "writing players.id: a new game (a call's or flaninst's), a removal by flaninst", "61, 70"},
    {StepTable::kGameFiles, 256, 256, "kept for fault fixes (lock waits, refused files)", ""},
    {StepTable::kGameFiles, 257, 257, "the hero bulletin was not written: its directory is neither the game directory nor one of root's or of the game directory's owner (70), or its name there is a link or no plain file (54); logged only, as 220, with its reason in words on standard error or in the system log", "54, 70"},
    {StepTable::kGameFiles, 258, 258, "a score bulletin was not written: its directory is neither the game directory nor one of root's or of the game directory's owner (70), or its name there is a link or no plain file (54); logged only, as 220, with its reason in words on standard error or in the system log", "54, 70"},
    {StepTable::kGameFiles, 259, 259, "kept for fault fixes (lock waits, refused files)", ""},
    {StepTable::kGameFiles, 260, 260, "writing hiscores.txt when flaninst --new-game records the game's master", "61, 70"},
    {StepTable::kGameFiles, 261, 261, "removing players.txt when flaninst --new-game ends the game", "70"},
    {StepTable::kGameFiles, 262, 262, "removing a history file: flaninst --remove-player, --new-game --clear-history", "70"},
    {StepTable::kGameFiles, 270, 270, "reading passwords.txt, the telnet port's password hashes (70 also for a file another user put there)", "54, 59, 70, 75"},
    {StepTable::kGameFiles, 271, 271, "passwords.txt holds a row cut short", "62"},
    {StepTable::kGameFiles, 272, 272, "taking passwords.lck to add or remove a password", "70, 76"},
    {StepTable::kGameFiles, 273, 273, "writing passwords.txt", "61, 70"},
    {StepTable::kGameFiles, 274, 274, "passwords.lck was held by another line for more than 30 seconds", "55"},
    {StepTable::kGameFiles, 275, 275,
     "hashing a password: out of memory (the hash takes 64 MiB for a moment), or the hashing library could not start",
     "7, 17"},
    {StepTable::kGameFiles, 276, 276, "reading vouchers.txt, who vouched for each name (the BBS, the port)", "54, 59, 70, 75"},
    {StepTable::kGameFiles, 277, 277, "vouchers.txt holds a row cut short", "62"},
    {StepTable::kGameFiles, 278, 278, "taking vouchers.lck to write who vouched for a name", "70, 76"},
    {StepTable::kGameFiles, 279, 279, "vouchers.lck was held by another line for more than 30 seconds", "55"},
    {StepTable::kGameFiles, 280, 280, "writing vouchers.txt", "61, 70"},
    {StepTable::kGameFiles, 281, 281, "reading logins.txt, the count of each port name's wrong passwords (70 also for a file another user put there)", "54, 59, 70, 75"},
    {StepTable::kGameFiles, 282, 282, "logins.txt holds a row cut short or a non-number", "62, 13"},
    {StepTable::kGameFiles, 283, 283, "writing logins.txt", "61, 70"},
    {StepTable::kGameFiles, 284, 284, "reading boards.txt, the boards whose callers come in over rlogin", "54, 59, 75"},
    {StepTable::kGameFiles, 285, 285, "boards.txt holds a row cut short or a non-number", "62, 13"},
    {StepTable::kGameFiles, 286, 286, "writing boards.txt", "61, 70"},
    {StepTable::kGameFiles, 287, 287, "reading board_keys.txt, the hashes of the boards' secrets (70 also for a file another user put there)", "54, 59, 70, 75"},
    {StepTable::kGameFiles, 288, 288, "board_keys.txt holds a row cut short", "62"},
    {StepTable::kGameFiles, 289, 289, "writing board_keys.txt", "61, 70"},
    {StepTable::kGameFiles, 290, 290, "reading board_last.txt, each board's last call", "54, 59, 75"},
    {StepTable::kGameFiles, 291, 291, "board_last.txt holds a row cut short", "62"},
    {StepTable::kGameFiles, 292, 292, "taking board_last.lck to note a board's call", "70, 76"},
    {StepTable::kGameFiles, 293, 293, "board_last.lck was held by another line for more than 30 seconds", "55"},
    {StepTable::kGameFiles, 294, 294, "writing board_last.txt", "61, 70"},
    {StepTable::kGameFiles, 295, 295, "taking a place of the board's calls at once in board_calls.lck", "70, 75"},
    {StepTable::kGameFiles, 296, 296, "reading ssh_keys.txt, the keys tied to the port's names (70 also for a file another user put there)", "54, 59, 70, 75"},
    {StepTable::kGameFiles, 297, 297, "ssh_keys.txt holds a row cut short", "62"},
    {StepTable::kGameFiles, 298, 298, "writing ssh_keys.txt", "61, 70"},
    {StepTable::kStages, 301, 301, "set-up of the call: status line, outcome tables, re-seeding, colour scheme", ""},
    {StepTable::kStages, 302, 302, "the caller's name entry (LOCAL calls, and the port's callers with their passwords)", ""},
    {StepTable::kStages, 303, 303, "loading the roster", ""},
    {StepTable::kStages, 304, 304, "joining: the join prompt, the decline, the roster-full screen", ""},
    {StepTable::kStages, 305, 305, "the caller's history review", ""},
    {StepTable::kStages, 306, 306, "the not-enough-players screen and its save", ""},
    {StepTable::kStages, 307, 307, "drawing the play board and the list of throwers", ""},
    {StepTable::kStages, 308, 308, "the throwing loop", ""},
    {StepTable::kStages, 309, 309, "the end of the turn: the save and the throw lines", ""},
    {StepTable::kStages, 310, 310, "the daily theft offer and its history entry", ""},
    {StepTable::kStages, 311, 311, "the arrival cartoon and the trap warning", ""},
    {StepTable::kStages, 312, 312, "snide remarks: the offer, the target list, the editor and the saved remarks", ""},
    {StepTable::kStages, 313, 313, "the trap offer", ""},
    {StepTable::kStages, 401, 401, "the title screen and its question", ""},
    {StepTable::kStages, 402, 402, "the winner's screen", ""},
    {StepTable::kStages, 403, 403, "game over: the leader, the hall of fame, the hero bulletin", ""},
    {StepTable::kStages, 404, 404, "the help screens after the title's question", ""},
};

}  // namespace

// The span borrows the array, which has static storage, so the span and pointers to its rows stay
// valid for as long as the program runs. Its length is taken from the array, so a new row reaches
// the callers with no count to keep in step.
std::span<const ErrorText> ErrorTexts() { return kErrorTexts; }
// The rows come in the order of the array, grouped by table, and the ranges are among them.
// Whoever goes through them has to look at both first and last, since 132 to 139 is one row and
// not eight.
std::span<const StepText> StepTexts() { return kStepTexts; }

// Scans from the top and returns a pointer to the constant row itself, which the caller must not
// free. A number without a row, zero and negative ones included, gives null, so the result has to
// be tested before use, as ErrorWords does.
const ErrorText* FindErrorText(int number) {
  // e has to stay a reference: with a copy, &e would point at a loop variable that is gone once
  // the function returns.
  for (const ErrorText& e : kErrorTexts)
    if (e.number == number) return &e;
  return nullptr;
}

// Finds only rows that stand for a single step, and gives null for the rest, such as 105, which
// has no row. Step 0 is not a miss: it has a row of its own, for a file failure that no step
// numbered. 256 and 259 are found as well, although their text says they are kept, because each is
// a row with first equal to last; a failure given one of these numbers needs a new text there.
const StepText* FindStepText(int step) {
  // Both ends have to equal the step, so a range never matches. For 127 the row 127 to 129 agrees
  // on first but not on last, for 129 on last but not on first, and for 128 on neither. A test for
  // lying between the two ends would describe a failure at step 128 as "kept for drop files and
  // transports".
  for (const StepText& s : kStepTexts)
    if (s.first == step && s.last == step) return &s;
  return nullptr;
}

// Adds the row's short name to the number, so 53 becomes "error 53 (file not found)"; the longer
// explanation is left out. A number without a row, say 99, gives just "error 99". The words end
// without a full stop or a line end, which lets FailureWords carry straight on with the step.
std::string ErrorWords(int number) {
  // std::to_string puts no blank before the digits, so the one in the literal is needed;
  // ErrorLogLine has none there and takes its blank from NumberText.
  std::string words = "error " + std::to_string(number);
  if (const ErrorText* e = FindErrorText(number)) words += std::string(" (") + e->failure + ")";
  return words;
}

// Extends ErrorWords with the step in the same pattern: error 62 at step 101 gives "error 62
// (input past end of file) at step 101 (flan.cfg has fewer than nine lines)". The two lookups miss
// independently, so error 62 at step 128 keeps the words of the error and ends after "at step
// 128". The result is no line for flan.err: ParseErrorLogLine looks for "ERROR" in capitals and
// "at line", and gives nullopt for it.
std::string FailureWords(const DoorError& error) {
  std::string words = ErrorWords(error.number) + " at step " + std::to_string(error.step);
  // The error number is not compared with the numbers listed in the step's row. A pair the table
  // does not list, such as error 7 at step 101, is still described from both rows.
  if (const StepText* s = FindStepText(error.step)) words += std::string(" (") + s->what + ")";
  return words;
}

}  // namespace flan
