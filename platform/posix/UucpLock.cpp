#include "platform/posix/UucpLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/LockOwner.h"

namespace z70 {

namespace {

std::string hdbContent(long pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10ld\n", pid);
  return text;
}

bool processAlive(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Writes the whole lock text to a new file; 0 or errno.
int writeNewFile(const std::string& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  ssize_t n = ::write(fd, content.data(), content.size());
  int err = n == static_cast<ssize_t>(content.size()) ? 0 : (n < 0 ? errno : EIO);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(path.c_str());
  return err;
}

// Creates lockPath holding our PID without ever showing a half-written file: the text goes
// to a private temporary file that is then hard-linked to the lock name. Falls back to an
// exclusive create on file systems without hard links. 0, EEXIST or another errno.
int createLockFile(const std::string& dir, const std::string& lockPath) {
  static std::atomic<unsigned> serial{0};
  const std::string content = hdbContent(static_cast<long>(::getpid()));
  const std::string tmp =
      dir + "/LTMP." + std::to_string(::getpid()) + "." + std::to_string(serial.fetch_add(1));
  int err = writeNewFile(tmp, content);
  if (err != 0) return err;
  int rc = ::link(tmp.c_str(), lockPath.c_str());
  err = rc == 0 ? 0 : errno;
  ::unlink(tmp.c_str());
  if (err == EPERM || err == ENOSYS || err == EOPNOTSUPP) return writeNewFile(lockPath, content);
  return err;
}

}  // namespace

std::string UucpLock::defaultDir() {
  const char* env = std::getenv("Z70_LOCK_DIR");
  if (env != nullptr && *env != '\0') return env;
  return "/var/lock";
}

std::string UucpLock::fileName(const std::string& devicePath) {
  auto slash = devicePath.find_last_of('/');
  return "LCK.." + (slash == std::string::npos ? devicePath : devicePath.substr(slash + 1));
}

long UucpLock::readOwner(const std::string& lockPath) {
  int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[32] = {};
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return -1;
  if (n == 4) {
    // The old binary form: a native 4-byte integer.
    std::int32_t pid = 0;
    std::memcpy(&pid, buf, sizeof pid);
    if (pid > 0 && buf[3] != '\n') return pid;
  }
  char* end = nullptr;
  long pid = std::strtol(buf, &end, 10);
  if (end == buf || pid <= 0) return -1;
  return pid;
}

int UucpLock::acquire(const std::string& lockDir, const std::string& devicePath) {
  release();
  conflict_.reset();
  struct stat st {};
  if (lockDir.empty() || ::stat(lockDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      ::access(lockDir.c_str(), W_OK) != 0) {
    return 0;
  }
  const std::string lockPath = lockDir + "/" + fileName(devicePath);
  for (int attempt = 0; attempt < 3; ++attempt) {
    int err = createLockFile(lockDir, lockPath);
    if (err == 0) {
      path_ = lockPath;
      return 0;
    }
    if (err != EEXIST) return err;
    // Our own PID counts as alive too: another port object of this program holds the device.
    const long owner = readOwner(lockPath);
    if (processAlive(owner)) {
      conflict_ = PortLockConflict{lockPath, owner, LockOwner().commandOf(owner), false};
      return EBUSY;
    }
    if (::unlink(lockPath.c_str()) != 0 && errno != ENOENT) {
      // Typically another user's lock in a sticky folder: group membership cannot help.
      const int err = errno;
      conflict_ = PortLockConflict{lockPath, owner, "", true};
      return err;
    }
  }
  return EBUSY;
}

void UucpLock::release() {
  if (path_.empty()) return;
  if (readOwner(path_) == static_cast<long>(::getpid())) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace z70
