// The lines of flaninst --check: "ok", "FIX" with its mend, or "note", and
// how many checks found something to mend.
#pragma once

#include <ostream>
#include <string_view>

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

}  // namespace flan::tools
