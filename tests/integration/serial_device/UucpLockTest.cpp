/*
 * Checks the lock files by which programs claim a serial port: their name and content, when one
 * blocks us, when it is taken over and when it is removed. Each test plants or reads lock files
 * directly in a temporary folder and compares them with what UucpLock answers. acquire() returns 0
 * or an errno value, and 0 alone does not mean that a lock is held.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PosixTestSupport.h"
#include "platform/posix/UucpLock.h"

namespace z70 {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The PID right-aligned in ten columns plus a newline: 4242 becomes six spaces, four digits and
// the newline, 11 bytes.
std::string hdb(long pid) {
  char t[16];
  std::snprintf(t, sizeof t, "%10ld\n", pid);
  return t;
}

// A PID that surely runs no process: a child that has ended and been reaped.
long deadPid() {
  pid_t child = ::fork();
  // _exit skips the exit handlers and the buffered output that the child inherited from the test
  // program.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

class UucpLockTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  const std::string device = "/dev/ttyUSB7";
  std::string lockPath() const { return dir / "LCK..ttyUSB7"; }
};

TEST_F(UucpLockTest, NamesTheLockAfterTheDevice) {
  EXPECT_EQ(UucpLock::fileName("/dev/ttyUSB0"), "LCK..ttyUSB0");
  EXPECT_EQ(UucpLock::fileName("/dev/pts/3"), "LCK..3");
  EXPECT_EQ(UucpLock::fileName("ttyS1"), "LCK..ttyS1");
}

TEST_F(UucpLockTest, WritesOurPidInHdbFormatAndRemovesItOnRelease) {
  UucpLock lock;
  ASSERT_EQ(lock.acquire(dir.path(), device), 0);
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(lock.path(), lockPath());
  std::string content = readFile(lockPath());
  EXPECT_EQ(content.size(), 11u);
  EXPECT_EQ(content, hdb(::getpid()));
  lock.release();
  EXPECT_FALSE(lock.held());
  EXPECT_FALSE(std::filesystem::exists(lockPath()));
  // No temporary files are left behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(UucpLockTest, ASecondLockOfTheSameDeviceIsBusy) {
  UucpLock first;
  UucpLock second;
  ASSERT_EQ(first.acquire(dir.path(), device), 0);
  // The file holds our own PID here, yet that does not let a second lock object in the same
  // process share it.
  EXPECT_EQ(second.acquire(dir.path(), device), EBUSY);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(readFile(lockPath()), hdb(::getpid()));
  first.release();
  EXPECT_EQ(second.acquire(dir.path(), device), 0);
}

TEST_F(UucpLockTest, ALockOfAnotherRunningProcessIsBusy) {
  // The parent process is still running, so its PID makes the lock a live one.
  writeFile(lockPath(), hdb(::getppid()));
  UucpLock lock;
  EXPECT_EQ(lock.acquire(dir.path(), device), EBUSY);
  EXPECT_EQ(readFile(lockPath()), hdb(::getppid()));
}

TEST_F(UucpLockTest, TakesOverStaleLocks) {
  // A PID without a process, text without a number and an empty file: none names a running owner,
  // so each counts as stale.
  const std::string stale[] = {hdb(deadPid()), "garbage\n", ""};
  for (const std::string& content : stale) {
    writeFile(lockPath(), content);
    UucpLock lock;
    EXPECT_EQ(lock.acquire(dir.path(), device), 0) << "content '" << content << "'";
    EXPECT_EQ(readFile(lockPath()), hdb(::getpid()));
  }
}

TEST_F(UucpLockTest, ReadsTheOldBinaryForm) {
  std::int32_t pid = 4242;
  // The old form is the raw four-byte integer in the machine's byte order: on a little-endian
  // machine 4242 is 92 10 00 00.
  writeFile(lockPath(), std::string(reinterpret_cast<const char*>(&pid), sizeof pid));
  EXPECT_EQ(UucpLock::readOwner(lockPath()), 4242);
  writeFile(lockPath(), "  1234\n");
  EXPECT_EQ(UucpLock::readOwner(lockPath()), 1234);
  EXPECT_EQ(UucpLock::readOwner(dir / "missing"), -1);
}

TEST_F(UucpLockTest, LocksNothingWithoutALockFolder) {
  UucpLock lock;
  // A missing folder is no error, so a port can still be used without lock files; held() is what
  // tells the difference.
  EXPECT_EQ(lock.acquire(dir / "absent", device), 0);
  EXPECT_FALSE(lock.held());
}

TEST_F(UucpLockTest, LeavesALockThatIsNoLongerOurs) {
  UucpLock lock;
  ASSERT_EQ(lock.acquire(dir.path(), device), 0);
  // Plays another program replacing our file while we hold the lock. release() has to look at the
  // owner in the file first, since removing it blindly would delete the other program's claim.
  writeFile(lockPath(), hdb(::getppid()));
  lock.release();
  EXPECT_EQ(readFile(lockPath()), hdb(::getppid()));
}

TEST_F(UucpLockTest, TheLockFolderComesFromTheEnvironment) {
  ::setenv("Z70_LOCK_DIR", dir.path().c_str(), 1);
  // The folder is looked up at each call: a value remembered from here would fail the check after
  // the variable is unset.
  EXPECT_EQ(UucpLock::defaultDir(), dir.path());
  ::unsetenv("Z70_LOCK_DIR");
  EXPECT_EQ(UucpLock::defaultDir(), "/var/lock");
}

}  // namespace
}  // namespace z70
