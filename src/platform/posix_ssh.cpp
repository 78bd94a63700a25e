#include "platform/posix_ssh.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/posix_env.h"

namespace flan {

namespace {

// Printable bytes only, at most `longest` of them, up to the first blank.
std::string Word(std::string_view& text, size_t longest) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::string word;
  while (!text.empty() && text.front() != ' ' && text.front() != '\n') {
    if (word.size() < longest) word += (text.front() > ' ' && text.front() < 127) ? text.front() : '?';
    text.remove_prefix(1);
  }
  return word;
}

bool Base64Text(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return false;
  return true;
}

// A key's line of the file is at most a few kilobytes (an RSA key of
// 16384 bits); anything longer is no file sshd wrote.
constexpr size_t kLongestAuthInfo = 64 * 1024;

}  // namespace

std::optional<std::string> SshCallerAddress() {
  const char* connection = std::getenv("SSH_CONNECTION");
  if (connection == nullptr || *connection == '\0') return std::nullopt;
  std::string_view text = connection;
  const std::string address = Word(text, 64);
  std::string port = Word(text, 5);
  for (char c : port)
    if (c < '0' || c > '9') port.clear();
  if (address.empty()) return std::nullopt;
  return port.empty() ? address : address + " port " + port;
}

std::optional<std::string> KeyOfAuthInfo(std::string_view auth_info) {
  while (!auth_info.empty()) {
    const size_t end = auth_info.find('\n');
    std::string_view line = auth_info.substr(0, end);
    auth_info = end == std::string_view::npos ? std::string_view() : auth_info.substr(end + 1);
    if (Word(line, 32) != "publickey") continue;
    const std::string type = Word(line, 64);
    const std::string blob = Word(line, kLongestAuthInfo);
    if (!type.empty() && Base64Text(blob)) return type + " " + blob;
  }
  return std::nullopt;
}

std::optional<std::string> PosixEnv::CallerKey() {
  // sshd writes the file as the session's user, private to it, before the
  // door starts: a file of anyone else, or a link, is not believed.
  const char* path = std::getenv("SSH_USER_AUTH");
  if (path == nullptr || *path != '/') return std::nullopt;
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string bytes;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0) {
    char buffer[4096];
    ssize_t n;
    while (bytes.size() < kLongestAuthInfo && (n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  }
  close(fd);
  if (bytes.size() >= kLongestAuthInfo) return std::nullopt;
  return KeyOfAuthInfo(bytes);
}

}  // namespace flan
