// Lines for the journal: each line written through a JournalLines buffer
// starts with its priority ("<3>" a failure, "<4>" what needs the sysop,
// "<6>" a note), which the journal reads off standard output and error of
// a service and `journalctl -p` sorts by.
#pragma once

#include <functional>
#include <streambuf>
#include <string>

namespace flan {

class JournalLines : public std::streambuf {
 public:
  // `priority_of` gives the priority of each whole line (without its end).
  JournalLines(std::streambuf& target, std::function<int(const std::string&)> priority_of)
      : target_(target), priority_of_(std::move(priority_of)) {}
  ~JournalLines() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    line_ += traits_type::to_char_type(c);
    if (line_.back() == '\n') Send();
    return c;
  }
  int sync() override {
    if (!line_.empty()) Send();
    return target_.pubsync();
  }

 private:
  void Send() {
    const std::string body = line_.back() == '\n' ? line_.substr(0, line_.size() - 1) : line_;
    const std::string text = "<" + std::to_string(priority_of_(body)) + ">" + line_ + (line_.back() == '\n' ? "" : "\n");
    target_.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    line_.clear();
  }
  std::streambuf& target_;
  std::function<int(const std::string&)> priority_of_;
  std::string line_;
};

}  // namespace flan
