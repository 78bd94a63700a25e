/*
 * Turns what a FileView tells of a path into the words and shell commands of the check's lines.
 * Look gives the facts, GameGroup picks the group to share through, and WriteMend and
 * GroupDirectoryMend build a command that ByOwner words for whoever may run it. The Report
 * functions test one condition each and pass problem and mend to Fix. They read sharing, which
 * starts all false, so until it is filled in the tests for the several-nodes set-up stay silent.
 */
#include "tools/check_report.h"

#include <cstdio>
#include <optional>

namespace flan::tools {

std::string Octal(unsigned mode) {
  char text[8];
  // The mask drops the file type bits, so 0100664 prints as "0664"; four digits at most and the
  // terminator fit in text.
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

std::string NodeReport::Full(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string here = view_.CurrentDirectory();
  if (path.empty() || path == ".") return here;
  // Only a leading "./" is taken off: in /srv/game, "./a" gives /srv/game/a, while "../a" gives
  // /srv/game/../a.
  const std::string rest = path.starts_with("./") ? path.substr(2) : path;
  return here == "/" ? "/" + rest : here + "/" + rest;
}

std::string NodeReport::UserWords(unsigned uid) {
  std::string words = "user " + std::to_string(uid);
  if (std::optional<std::string> name = view_.UserName(uid)) words += " (" + *name + ")";
  return words;
}

std::string NodeReport::GroupWords(unsigned gid) { return view_.GroupName(gid).value_or(std::to_string(gid)); }

unsigned NodeReport::GameGroup() {
  const FileFacts dir = view_.Look(".");
  // Group 0 is passed over so that no mend opens the game's files to root's group.
  if (dir.kind != FileKind::kMissing && dir.group != 0) return dir.group;
  if (std::optional<unsigned> flanbash = view_.GroupNamed("flanbash")) return *flanbash;
  return view_.UserGroup();
}

std::string NodeReport::ByOwner(const std::string& path, const std::string& command) {
  const FileFacts facts = view_.Look(path);
  const unsigned me = view_.UserId();
  // A missing file has no owner to name, so its command stays as it is.
  if (me == 0 || facts.kind == FileKind::kMissing || facts.owner == me) return command;
  if (facts.owner == 0) return "it belongs to " + UserWords(0) + ": as root, " + command;
  return "it belongs to " + UserWords(facts.owner) + ": as that user or as root, " + command;
}

std::string NodeReport::WriteMend(const std::string& path, bool directory, const std::string& bits) {
  const FileFacts facts = view_.Look(path);
  if (facts.kind == FileKind::kMissing || facts.owner == view_.UserId()) return "chmod u+" + bits + " " + Full(path);
  const unsigned game = GameGroup();
  // For a directory the default bits give "g+ws", for a file "g+w".
  std::string command = "chmod g+" + bits + (directory ? "s " : " ") + Full(path);
  // The chgrp goes first, joined by &&: if it fails, the old group is not given the write bit.
  if (facts.group != game) command = "chgrp " + GroupWords(game) + " " + Full(path) + " && " + command;
  std::string mend = ByOwner(path, command);
  // Group bits alone do not help a user outside the group, so the mend then names both steps.
  if (!view_.InGroup(view_.UserId(), game)) {
    const std::string user = view_.UserName(view_.UserId()).value_or(std::to_string(view_.UserId()));
    mend += ", and add this user to the group " + GroupWords(game) + " (as root, adduser " + user + " " +
            GroupWords(game) + "; the shared group of docs/sysop-setup.md)";
  }
  return mend;
}

std::string NodeReport::GroupDirectoryMend(const std::string& dir) {
  const unsigned game = GameGroup();
  const std::string chgrp = view_.Look(dir).group == game ? "" : "chgrp " + GroupWords(game) + " " + Full(dir) + " && ";
  return ByOwner(dir, chgrp + "chmod g+ws " + Full(dir));
}

bool NodeReport::ReportGroupCannotWrite(const std::string& path, const FileFacts& facts,
                                        const std::string& consequence) {
  // 020 is the group's write bit: 0664 passes, 0644 is reported.
  if (!sharing.group || (facts.mode & 020) != 0) return true;
  Fix(Full(path), "its group cannot write it (mode " + Octal(facts.mode) + "): " + consequence,
      ByOwner(path, "chmod g+w " + Full(path)));
  return false;
}

bool NodeReport::ReportForeignGroup(const std::string& path, const FileFacts& facts, const std::string& failure) {
  const unsigned game = GameGroup();
  // Where the game directory itself is not shared right yet, its own
  // line comes first: every file made there until then has this fault.
  if (facts.group == game || !sharing.game_directory) return true;
  Fix(Full(path),
      "it belongs to the group " + GroupWords(facts.group) + ", not the game's group " + GroupWords(game) +
          ": the other nodes' calls that write it end with " + failure,
      ByOwner(path, "chgrp " + GroupWords(game) + " " + Full(path)));
  return false;
}

bool NodeReport::ReportUncreatable(const std::string& what, const std::vector<std::string>& missing,
                                   const std::string& consequence) {
  if (missing.empty()) return false;
  const FileFacts dir = view_.Look(".");
  std::string who, mend;
  // This user's own access is tested first, so a directory with both faults gets one line, with
  // the mend for this user.
  if (!view_.MayUse(".", true)) {
    who = "this user cannot";
    mend = "give this user write access to the game directory: " + WriteMend(".", true);
  } else if (sharing.group && (dir.mode & 020) == 0) {
    who = "the other nodes' users (its group " + GroupWords(dir.group) + ") cannot";
    mend = GroupDirectoryMend(".");
  } else {
    return false;
  }
  // One fault covers the whole list and names only its first file, with "..." when there are more.
  Fix(what,
      std::to_string(missing.size()) + " not there yet (" + missing.front() + (missing.size() > 1 ? "..." : "") +
          "), and " + who + " create them in the game directory " + Full(".") + ": " + consequence,
      mend);
  return true;
}

}  // namespace flan::tools
