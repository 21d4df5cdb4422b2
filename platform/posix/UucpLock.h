#pragma once

#include <optional>
#include <string>

#include "platform/SerialDevice.h"

namespace z70 {

// A UUCP lock file (HDB format: the owner's PID as ten right-aligned digits and a newline) in
// the lock folder, so that two programs never share a serial port silently. A lock whose owner
// no longer runs is taken over.
class UucpLock {
 public:
  UucpLock() = default;
  ~UucpLock() { release(); }
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;

  // Z70_LOCK_DIR when set, otherwise /var/lock.
  static std::string defaultDir();
  // "LCK.." + the device's file name.
  static std::string fileName(const std::string& devicePath);

  // Locks devicePath (the real device, symbolic links resolved) in lockDir. Returns 0 when the
  // lock is held afterwards, and also when lockDir is missing or not writable (then nothing is
  // locked); EBUSY when a running process holds it (this one included); another errno when the
  // lock file cannot be written or a stale one cannot be removed. conflict() then tells whose
  // lock it is.
  int acquire(const std::string& lockDir, const std::string& devicePath);
  // The lock that made the last acquire() fail, when it was someone's lock file.
  const std::optional<PortLockConflict>& conflict() const { return conflict_; }
  // Removes the lock file when it is still ours.
  void release();
  bool held() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // The PID recorded in a lock file, or -1 when it is unreadable.
  static long readOwner(const std::string& lockPath);

 private:
  std::string path_;
  std::optional<PortLockConflict> conflict_;
};

}  // namespace z70
