// The port's names as flaninst sees them: forgetting a password and taking
// a name from the port (both root's, since the hashes are the port user's
// alone), and what --show and --check say of the port's files: who vouched
// for the names, the clashes between the port and the BBS, names that look
// alike, and what this user cannot read.
#pragma once

#include <string>
#include <vector>

#include "tools/tool_io.h"

namespace flan {
class Files;
class FileView;
}  // namespace flan

namespace flan::tools {

// --forget-password NAME: the port's name NAME means (exactly, else by its
// look-alike key) keeps its place and loses its password. Root only.
int ForgetPortPassword(const std::string& name, ToolStreams io, Files& files, FileView& view, const Confirmation& confirm);
// --remove-port-name NAME: the name is the port's no more (its hash and its
// voucher go), so that a caller of the board may have it. Root only.
int RemovePortName(const std::string& name, ToolStreams io, Files& files, FileView& view, const Confirmation& confirm);

// The lines --show adds after the roster: the port's players, clashes and
// look-alikes, and the port's files this user cannot read.
std::string PortReport(Files& files);

// One finding of --check about the port's files.
struct PortFinding {
  enum class Kind { kOk, kFix, kNote } kind;
  std::string file;  // the game file's name
  std::string detail;
  std::string mend;  // for kFix
};
std::vector<PortFinding> CheckPortFiles(Files& files, FileView& view);

}  // namespace flan::tools
