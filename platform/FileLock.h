#pragma once

#include <string>

namespace z70 {

// An exclusive advisory lock (flock) on a small file, for a job that two must never run at
// once. The lock belongs to the open file, so two holders in one process exclude each other
// as two processes do, and the kernel drops it when its process ends however it ends (a kill,
// a power cut): a lock file left behind blocks nobody. The holder writes its process ID into
// the file, so that a refused taker can say who holds it; a release removes the file.
// A move-only value; one thread at a time.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the file at path (created when missing) without waiting.
  static FileLock tryTake(const std::string& path);

  bool held() const { return fd_ >= 0; }
  // Why it is not held: EWOULDBLOCK when another holder has it, another errno when the file
  // could not be opened or locked; 0 while held.
  int error() const { return error_; }
  // The holder's process ID as its file says, when EWOULDBLOCK; -1 when unknown.
  long holder() const { return holder_; }
  const std::string& path() const { return path_; }

  // Removes the file and lets the lock go (nothing when not held).
  void release();

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  long holder_ = -1;
};

}  // namespace z70
