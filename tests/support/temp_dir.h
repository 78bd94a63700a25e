// Temporary directories for tests that need real files.
#pragma once

#include <string>

namespace flan::testing {

// A fresh temporary directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  // Copies the file `name` of directory `from` into this one.
  void CopyFrom(const std::string& from, const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace flan::testing
