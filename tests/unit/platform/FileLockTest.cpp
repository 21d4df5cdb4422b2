/*
 * Checks a lock file that excludes other holders, both within one process and between processes.
 * tryTake() gives back either a held lock or a value that tells the error and, where known, the
 * holder's process ID. The lock ends with release(), with the value's lifetime or with the
 * process. What blocks is a live holder, not the presence of the file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/FileLock.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;

class FileLockTest : public ::testing::Test {
 protected:
  FileLockTest() {
    // Process ID and test name together keep test runs at the same time out of each other's files.
    dir_ = fs::temp_directory_path() /
           ("z70-filelock-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "job.lock").string();
  }
  ~FileLockTest() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string path_;
};

TEST_F(FileLockTest, TwoHoldersInOneProcessExcludeEachOtherAndTheRefusedOneKnowsWho) {
  FileLock first = FileLock::tryTake(path_);
  ASSERT_TRUE(first.held()) << first.error();
  const FileLock second = FileLock::tryTake(path_);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(second.error(), EWOULDBLOCK);
  EXPECT_EQ(second.holder(), ::getpid());
}

TEST_F(FileLockTest, AReleasedLockCanBeTakenAgainAndLeavesNoFile) {
  {
    FileLock first = FileLock::tryTake(path_);
    ASSERT_TRUE(first.held());
    FileLock moved = std::move(first);  // the lock goes with the value
    // The emptied value must not hold the lock any more, or its destruction would release what
    // moved now owns.
    EXPECT_FALSE(first.held());
    EXPECT_FALSE(FileLock::tryTake(path_).held());
  }
  EXPECT_FALSE(fs::exists(path_));
  FileLock again = FileLock::tryTake(path_);
  EXPECT_TRUE(again.held());
  again.release();
  EXPECT_FALSE(again.held());
  EXPECT_TRUE(FileLock::tryTake(path_).held());
}

TEST_F(FileLockTest, AFileLeftWithoutAHolderDoesNotBlock) {
  std::ofstream(path_) << "4194304\n";  // a process ID that no longer holds anything
  FileLock lock = FileLock::tryTake(path_);
  ASSERT_TRUE(lock.held()) << lock.error();
  // The refused attempt reads our own ID, so taking the lock replaced the stale one in the file.
  EXPECT_EQ(FileLock::tryTake(path_).holder(), ::getpid());
}

TEST_F(FileLockTest, TheLockOfAKilledProcessIsFreeAndItsFileBlocksNobody) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must not return from this block, or it would go on to run the tests as a second
  // process.
  if (child == 0) {
    FileLock held = FileLock::tryTake(path_);
    const char c = held.held() ? '1' : '0';
    (void)!::write(ready[1], &c, 1);
    for (;;) ::pause();  // until killed, with the lock held
  }
  ::close(ready[1]);
  struct Reaped {  // the child never outlives the test, whatever fails
    pid_t pid;
    ~Reaped() {
      if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    }
  } reaped{child};
  char c = 0;
  // The parent closed its write end above, so a child that dies early gives end of file here and
  // not an endless wait.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the child holds it now
  ::close(ready[0]);
  EXPECT_EQ(c, '1');
  const FileLock refused = FileLock::tryTake(path_);
  EXPECT_FALSE(refused.held());
  EXPECT_EQ(refused.holder(), child);

  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child is reaped and its ID may be used again, so the guard must not signal it.
  reaped.pid = -1;
  // SIGKILL runs no destructors, so the file stays although the lock is gone.
  EXPECT_TRUE(fs::exists(path_));  // nobody removed it
  EXPECT_TRUE(FileLock::tryTake(path_).held());
}

TEST_F(FileLockTest, AFileThatCannotBeCreatedIsAnErrorNotAHolder) {
  const FileLock lock = FileLock::tryTake((dir_ / "missing" / "job.lock").string());
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(lock.error(), ENOENT);
  EXPECT_EQ(lock.holder(), -1);
}

}  // namespace
}  // namespace z70
