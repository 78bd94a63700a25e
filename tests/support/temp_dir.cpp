/*
 * Makes a uniquely named directory under the system's temporary path, then writes, copies and
 * reads files by names relative to it, byte for byte, until the destructor deletes the whole tree.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace flan::testing {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "flan-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = templ;
}

TempDir::~TempDir() {
  // With an error_code a failed removal is passed over; the throwing form could end the test
  // program from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  std::filesystem::path p = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

void TempDir::CopyFrom(const std::string& from, const std::string& name) const {
  std::filesystem::copy_file(std::filesystem::path(from) / name, std::filesystem::path(path_) / name,
                             std::filesystem::copy_options::overwrite_existing);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
  // A file that cannot be opened gives this mark, so a comparison tells it from an empty one,
  // which gives "".
  if (!in) return "<missing>";
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace flan::testing
