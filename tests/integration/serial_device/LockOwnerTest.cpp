/*
 * Checks how LockOwner finds the process holding a flock on a file, and that process's name, using
 * a fake proc folder in place of the kernel's. The fixture creates the file and one comm entry;
 * each test then writes its own lock table before it asks, using the file's real device and inode
 * numbers where a match is wanted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "PosixTestSupport.h"
#include "platform/posix/LockOwner.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;

// A /proc of the test's own: the kernel's lock table and a process's name.
class LockOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir / "device") << "";
    fs::create_directories(proc / "4242");
    std::ofstream(proc / "4242/comm") << "minicom\n";
  }
  std::string where() const {
    struct stat st {};
    EXPECT_EQ(::stat((dir / "device").c_str(), &st), 0);
    char text[64];
    // The lock table names a file by device major and minor in hex and inode in decimal: device
    // 8:17, inode 99 gives 08:11:99.
    std::snprintf(text, sizeof text, "%02x:%02x:%lu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    return text;
  }
  test::TempDir dir;
  test::TempDir proc;
};

TEST_F(LockOwnerTest, FindsTheFlockHolderOfAFileAndItsCommandName) {
  // Only the second line may match: the first is a POSIX lock, the arrow marks a waiter that holds
  // nothing yet, and the last is for another file.
  std::ofstream(proc / "locks") << "1: POSIX  ADVISORY  WRITE 77 " << where() << " 0 EOF\n"
                                << "2: FLOCK  ADVISORY  WRITE 4242 " << where() << " 0 EOF\n"
                                << "2: -> FLOCK  ADVISORY  WRITE 99 " << where() << " 0 EOF\n"
                                << "3: FLOCK  ADVISORY  WRITE 555 00:01:1 0 EOF\n";
  LockOwner owner(proc.path());
  const long pid = owner.flockHolderOf(dir / "device");
  EXPECT_EQ(pid, 4242);
  EXPECT_EQ(owner.commandOf(pid), "minicom");
}

TEST_F(LockOwnerTest, NoHolderAndUnknownProcessesGiveNothing) {
  std::ofstream(proc / "locks") << "3: FLOCK  ADVISORY  WRITE 555 00:01:1 0 EOF\ngarbage\n";
  LockOwner owner(proc.path());
  EXPECT_EQ(owner.flockHolderOf(dir / "device"), -1);
  EXPECT_EQ(owner.flockHolderOf(dir / "absent"), -1);
  EXPECT_EQ(owner.commandOf(31337), "");
  EXPECT_EQ(owner.commandOf(-1), "");
}

}  // namespace
}  // namespace z70
