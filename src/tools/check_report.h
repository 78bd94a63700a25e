// The report of flaninst --check and its mends. Report writes the lines:
// "ok", "FIX" with its mend, or "note", and counts the checks that found
// something to mend. NodeReport adds the words every room of the check
// writes its lines with: a file by its whole path, a user and a group by
// name, and a mend this user can carry out in the set-up the nodes share
// the game in (Sharing, as the game directory's check finds it).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "env/file_view.h"

namespace flan::tools {

class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}
  void Ok(std::string_view subject, std::string_view detail) {
    ++checks_;
    out_ << "ok    " << subject << ": " << detail << "\n";
  }
  void Fix(std::string_view subject, std::string_view problem, std::string_view mend) {
    ++checks_;
    ++faults_;
    out_ << "FIX   " << subject << ": " << problem << ". Mend: " << mend << ".\n";
  }
  void Note(std::string_view subject, std::string_view detail) { out_ << "note  " << subject << ": " << detail << "\n"; }
  int checks() const { return checks_; }
  int faults() const { return faults_; }

 private:
  std::ostream& out_;
  int checks_ = 0;
  int faults_ = 0;
};

// A file's permission bits as the check prints them: "0664".
std::string Octal(unsigned mode);

// How the nodes share the game directory. Found by the game directory's
// check (CheckDirectories); the mends of every check after it follow it.
struct Sharing {
  // Files of a group other than this user's: the several-nodes set-up,
  // where every node's user must be able to write through the group.
  bool group = false;
  // The game directory is its group's to write, with the set-group-ID bit.
  bool game_directory = false;
};

class NodeReport : public Report {
 public:
  NodeReport(std::ostream& out, FileView& view) : Report(out), view_(view) {}

  Sharing sharing;

  // `path` from the root, as every line names a file: the sysop may run
  // the check, and its mends, from anywhere.
  std::string Full(const std::string& path);
  // "user 1001 (jane)": a user by id, and by name where the system gives it.
  std::string UserWords(unsigned uid);
  // A group by name where the system gives one, else by number.
  std::string GroupWords(unsigned gid);
  // The group the nodes share the game in: the game directory's, unless
  // that is root's own (a directory nobody shared yet), where it is the
  // package's group flanbash where there is one, else this user's own.
  unsigned GameGroup();

  // `command` on `path` as a mend this user can carry out: as it is when
  // this user owns the file or is root; else for the one who can, the
  // file's owner or root.
  std::string ByOwner(const std::string& path, const std::string& command);
  // A mend that lets this user write `path`, a file or a directory (or do
  // what `bits` say): its own bits when this user owns it, else the shared
  // group's. A file of another group than the game's is given to the
  // game's group first; a user not in that group is told to join it, never
  // to join root's group or another user's own.
  std::string WriteMend(const std::string& path, bool directory, const std::string& bits = "w");
  // The mend of a directory its group (the other nodes' users) cannot
  // write in: with the set-group-ID bit every file a door or flaninst
  // creates there is the group's, whatever the umask.
  std::string GroupDirectoryMend(const std::string& dir);

  // A file the nodes write (`facts` its look) that, in the several-nodes
  // set-up, its group cannot write; `consequence` says what then fails.
  // Returns false when it reported one.
  bool ReportGroupCannotWrite(const std::string& path, const FileFacts& facts, const std::string& consequence);
  // A file the nodes write that belongs to another group than the game's
  // (a node user's own, made where the directory lacked the set-group-ID
  // bit, or root's): the other nodes cannot write it whatever its mode.
  // Returns false when it reported one.
  bool ReportForeignGroup(const std::string& path, const FileFacts& facts, const std::string& failure);
  // The files `missing` of kind `what`, still to be created in the game
  // directory: a fault when this user, or in the several-nodes set-up
  // another node's user, cannot create them there; `consequence` says what
  // then fails. Returns whether it reported one.
  bool ReportUncreatable(const std::string& what, const std::vector<std::string>& missing,
                         const std::string& consequence);

 private:
  FileView& view_;
};

}  // namespace flan::tools
