#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

namespace z70 {

namespace {

// The process ID written in the file; -1 when it holds none (a holder that has not written
// it yet, or another file).
long recordedHolder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return -1;
  long pid = -1;
  const auto [end, ec] = std::from_chars(text, text + n, pid);
  if (ec != std::errc() || pid <= 0 || (end != text + n && *end != '\n')) return -1;
  return pid;
}

// Whether fd is still the file at path: a holder's release removes the file, so a lock won
// on a removed file guards nothing.
bool stillThere(int fd, const std::string& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      holder_(other.holder_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    holder_ = other.holder_;
  }
  return *this;
}

FileLock FileLock::tryTake(const std::string& path) {
  FileLock lock;
  lock.path_ = path;
  // A release between our open and our lock removes the file we opened: open the new one.
  // Each round needs another holder's whole release, so a few rounds are plenty.
  for (int round = 0; round < 16; ++round) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      lock.error_ = errno;
      return lock;
    }
    int taken = ::flock(fd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR) taken = ::flock(fd, LOCK_EX | LOCK_NB);
    if (taken != 0) {
      lock.error_ = errno;
      if (lock.error_ == EWOULDBLOCK) lock.holder_ = recordedHolder(fd);
      ::close(fd);
      return lock;
    }
    if (!stillThere(fd, path)) {
      ::close(fd);
      continue;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The process ID only names the holder in a message; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    lock.fd_ = fd;
    lock.error_ = 0;
    return lock;
  }
  lock.error_ = EWOULDBLOCK;
  return lock;
}

void FileLock::release() {
  if (fd_ < 0) return;
  // Removed while still held, so that no one takes the lock of a file about to vanish.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace z70
