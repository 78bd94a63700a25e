// The game directory's files on Linux. Paths are relative to the current
// directory (or absolute), "/" separated. Every failure throws FileError
// with the system's errno or one of the layer's refusals. Every open is
// non-blocking and checks what it opened: a FIFO or a device fails at once
// instead of waiting for a writer. Replace is atomic (temporary file beside
// the target, fsync, rename, fsync of the directory); Lock is an flock on a
// separate file, tied to its own open file description, so closing any
// other descriptor of that file cannot drop it. A lock another process
// holds is waited for as posix_lock_wait.h tells. A file any of them
// creates (an appended file, a lock file, a replaced file that was not
// there) in a directory with the set-group-ID bit gets that directory's
// group and group read and write, whatever the umask and the user;
// elsewhere it gets mode 0666 less the umask.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "env/env.h"
#include "platform/posix_lock_wait.h"

namespace flan {

class PosixFiles : public Files {
 public:
  // `lock_wait_seconds`: how long Lock waits for another holder, measured
  // on `clock`'s monotonic seconds (nullptr: CLOCK_MONOTONIC).
  explicit PosixFiles(double lock_wait_seconds = kLockWaitSeconds, Clock* clock = nullptr)
      : lock_wait_seconds_(lock_wait_seconds), clock_(clock) {}
  // How Lock waits for another holder: in the door's one wait (PosixEnv
  // sets it), or in a wait of its own (WaitOfItsOwn) that no signal ends
  // unless it is given the signals to watch.
  void WaitForLocksWith(ReleaseWait wait) { release_wait_ = std::move(wait); }
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  // The whole file; nullopt when it does not exist. A symbolic link is
  // refused (ELOOP) unless `links` allows it.
  std::optional<std::string> Read(const std::string& path, Links links = Links::kRefuse) override;
  // Reads in pieces of a fixed buffer, stopping after the last line wanted.
  std::optional<std::vector<std::string>> ReadLines(const std::string& path, Links links,
                                                    LineBounds bounds) override;
  // The last bytes from a read at their offset, without reading the rest;
  // links are refused.
  std::optional<FileEnd> ReadEnd(const std::string& path, long long max_bytes) override;
  // One write of all bytes with O_APPEND. A short write throws FileError;
  // the part written is cut off again when nothing was written after it.
  void Append(const std::string& path, std::string_view bytes) override;
  // Old content or new content for every reader, never a mix or nothing.
  // The temporary file is "<path>.tmp" and a random suffix, created
  // exclusively (another name is drawn when one exists).
  void Replace(const std::string& path, std::string_view bytes) override;
  // Read, links refused, with fstat's owner and mode of what was opened.
  std::optional<PrivateFile> ReadPrivate(const std::string& path) override;
  // Replace with the new file made 0600 before a byte is written; the
  // owner and group kept as Replace keeps them.
  void ReplacePrivate(const std::string& path, std::string_view bytes) override;
  bool GiveToUser(const std::string& path, unsigned uid) override;
  void ReplaceUnflushed(const std::string& path, std::string_view bytes) override;
  // The directory opened once, then the write as Replace does it through
  // the descriptor; the new file as the header says.
  void ReplaceSettings(const std::string& path, std::string_view bytes) override;
  bool ReplaceUnflushedIfAdmitted(const std::string& path, std::string_view bytes,
                                  const std::function<bool(const PlaceFacts&)>& admit) override;
  // fsync of the directory that holds `path`.
  void FlushDirectory(const std::string& path) override;
  // Unlinks every regular "<path>.tmp*" beside `path`.
  void RemoveTemporaries(const std::string& path) override;
  // Unlinks the file; a missing file is no error.
  void Remove(const std::string& path) override;
  // Waits until the exclusive lock is held, at most the wait's bound
  // (then ETIMEDOUT); a termination signal the wait watches ends it at
  // once with WaitInterrupted. A lock this thread holds already, through
  // any PosixFiles and any spelling of its path, fails at once (EDEADLK). Released when the returned object is
  // destroyed. The lock file is opened for writing where this user may
  // (an NFS mount needs that for an exclusive lock), else read-only, so
  // lines running as other users share it; a missing one is created as
  // the header says.
  std::unique_ptr<FileLock> Lock(const std::string& path) override;
  std::unique_ptr<FileLock> TryLock(const std::string& path) override;
  // An open-file-description lock (F_OFD_SETLK) of the whole file, which
  // F_OFD_GETLK sees from any process without taking it; the file is
  // created with 0666 less the umask, opened for writing (the note).
  std::unique_ptr<FileLock> TryHold(const std::string& path, std::string_view note) override;
  std::optional<std::string> HeldNote(const std::string& path) override;
  // Open-file-description locks of one byte each, tried in order through
  // one descriptor, which the hold keeps; the file is created as TryHold's.
  std::unique_ptr<FileLock> TryHoldPlace(const std::string& path, long long first, int count) override;
  int HeldPlaces(const std::string& path, long long first, int count) override;
  // The path as written if it exists, else the first case-insensitive match
  // of each component; from the first component that matches nothing on,
  // the rest stays as written (a file about to be created keeps its name).
  std::string Resolve(const std::string& path) override;

 private:
  // ReplaceUnflushed with the new file's permission bits `mode`, or the
  // old file's when nullopt.
  void Write(const std::string& path, std::string_view bytes, std::optional<mode_t> mode);
  double Monotonic();

  double lock_wait_seconds_;
  Clock* clock_;
  ReleaseWait release_wait_ = WaitOfItsOwn(nullptr);
};

}  // namespace flan
