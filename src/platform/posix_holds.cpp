// The holds of the file layer: open-file-description record locks
// (F_OFD_SETLK), tied to the one open of the file that takes them and seen
// by F_OFD_GETLK from any process: a call's hold of a whole file with its
// note, and the one-byte places of a file that count calls at once.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix_file_steps.h"
#include "platform/posix_files.h"

namespace flan {

using namespace file_steps;

namespace {

// The hold of TryHold and TryHoldPlace: an open-file-description record
// lock (F_OFD_SETLK) of the whole file or of one byte, which F_OFD_GETLK
// sees from any process.
class OfdRecordLock : public DescriptorLock {
 public:
  using DescriptorLock::DescriptorLock;
};

// The whole file, as an open-file-description lock: tied to the one open
// of the file that holds it, so that no other descriptor's close drops it,
// and seen by F_OFD_GETLK from any process.
struct flock WholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  return range;
}

// The byte at `at`, as the lock of one place.
struct flock OnePlace(short type, long long at) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(at);
  range.l_len = 1;
  return range;
}

}  // namespace

std::unique_ptr<FileLock> PosixFiles::TryHold(const std::string& path, std::string_view note) {
  // Opened for writing, as a write lock needs; one this call creates is the
  // shared group's, as every lock file is, so that the player's next call
  // on another node (another user) can open it for writing too.
  Fd fd(OpenOrCreateGameFile(path, O_RDWR, Links::kRefuse));
  if (fd.get() < 0) ThrowFileError(path);
  struct flock range = WholeFile(F_WRLCK);
  while (::fcntl(fd.get(), F_OFD_SETLK, &range) != 0) {
    if (errno == EAGAIN || errno == EACCES) return nullptr;
    if (errno != EINTR) ThrowFileError(path);
  }
  // The note is for the sysop's eyes only: a hold whose note could not be
  // written still holds.
  if (::ftruncate(fd.get(), 0) == 0) (void)!::pwrite(fd.get(), note.data(), note.size(), 0);
  return std::make_unique<OfdRecordLock>(fd.Release());
}

std::optional<std::string> PosixFiles::HeldNote(const std::string& path) {
  Fd fd(OpenGameFile(path, O_RDONLY, Links::kRefuse));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowFileError(path);
  }
  struct flock range = WholeFile(F_WRLCK);
  if (::fcntl(fd.get(), F_OFD_GETLK, &range) != 0) ThrowFileError(path);
  if (range.l_type == F_UNLCK) return std::nullopt;
  char buffer[256];
  ssize_t n;
  do {
    n = ::pread(fd.get(), buffer, sizeof buffer, 0);
  } while (n < 0 && errno == EINTR);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::unique_ptr<FileLock> PosixFiles::TryHoldPlace(const std::string& path, long long first, int count) {
  Fd fd(OpenOrCreateGameFile(path, O_RDWR, Links::kRefuse));
  if (fd.get() < 0) ThrowFileError(path);
  for (int k = 0; k < count; ++k) {
    struct flock place = OnePlace(F_WRLCK, first + k);
    int rc;
    do {
      rc = ::fcntl(fd.get(), F_OFD_SETLK, &place);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return std::make_unique<OfdRecordLock>(fd.Release());
    if (errno != EAGAIN && errno != EACCES) ThrowFileError(path);
  }
  return nullptr;
}

int PosixFiles::HeldPlaces(const std::string& path, long long first, int count) {
  Fd fd(OpenGameFile(path, O_RDONLY, Links::kRefuse));
  if (fd.get() < 0) {
    if (errno == ENOENT) return 0;
    ThrowFileError(path);
  }
  // A look names one lock held in a range, any of them: the parts of the
  // range on either side of it are looked at in turn, so that the looks
  // are at most twice the places held and one, however wide the range.
  int held = 0;
  std::vector<std::pair<long long, long long>> ranges = {{first, first + count}};
  while (!ranges.empty()) {
    const auto [from, to] = ranges.back();
    ranges.pop_back();
    if (from >= to) continue;
    struct flock range = OnePlace(F_WRLCK, from);
    range.l_len = static_cast<off_t>(to - from);
    if (::fcntl(fd.get(), F_OFD_GETLK, &range) != 0) ThrowFileError(path);
    if (range.l_type == F_UNLCK) continue;
    const long long start = std::max<long long>(range.l_start, from);
    const long long end = range.l_len == 0 ? to : std::min<long long>(range.l_start + range.l_len, to);
    held += static_cast<int>(end - start);
    ranges.emplace_back(from, start);
    ranges.emplace_back(end, to);
  }
  return held;
}

}  // namespace flan
