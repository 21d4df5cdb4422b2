#pragma once

#include <string>

namespace z70 {

// Who holds a lock, as the kernel tells it in /proc: for naming the owner of a port in a
// message. Nothing here changes a lock. Holds no state beyond the folder; any thread.
class LockOwner {
 public:
  explicit LockOwner(std::string procDir = "/proc") : procDir_(std::move(procDir)) {}

  // The command name of a running process (/proc/PID/comm); empty when unknown.
  std::string commandOf(long pid) const;
  // The process holding a flock() on the file at path (/proc/locks); -1 when none is found.
  long flockHolderOf(const std::string& path) const;

 private:
  std::string procDir_;
};

}  // namespace z70
