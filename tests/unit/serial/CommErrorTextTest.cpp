/*
 * Pins the exact user-facing text that commErrorText gives for a serial or network port error
 * number, and the two predicates that sort such numbers. The first table passes the number alone;
 * the second adds a PortLockConflict, which turns the same number into a message about the lock
 * and its owner. Whole strings are compared, so a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "serial/CommErrorText.h"

using namespace z70;

namespace {

// Follows the permission sentence after a newline. $USER is plain text for the reader's shell to
// expand; C++ leaves it as it stands.
const std::string kHint =
    "To get access, add your user to the dialout group (sudo usermod -a -G dialout $USER), then "
    "log out and in again.";

struct TextCase {
  int number;
  std::string text;
};

// One true reason per number; only a permission problem gets the group advice.
TEST(CommErrorText, EachNumberGivesItsTrueReason) {
  // EBUSY and EINVAL carry their numbers as literal text, 16 and 22, which are the Linux values,
  // so these two rows depend on the platform.
  const TextCase cases[] = {
      {0, "The communication port is not open."},
      {EBADF, "The communication port is not open."},
      {EIO, "The communication port is no longer available."},
      {ENXIO, "The communication port is no longer available."},
      {ENODEV, "The communication port is no longer available."},
      {ENOENT, "The communication port does not exist. Check that the device is plugged in."},
      {ETIMEDOUT,
       "The communication port stopped taking data: a write did not finish in time. Check the "
       "cable and the device."},
      {EACCES, "You have no permission to use the communication port.\n" + kHint},
      {EPERM, "You have no permission to use the communication port.\n" + kHint},
      {EBUSY, "The communication port is already in use. Error: 16"},
      {EINVAL, "The communication port failed: Invalid argument. Error: 22"},
      {ECONNREFUSED,
       "The device server refused the connection. Check the host and the TCP port of the "
       "network port."},
      {EHOSTUNREACH,
       "The device server cannot be reached. Check the host of the network port and the "
       "network."},
      {ETIME,
       "The device server did not answer in time. Check the host, the TCP port and the kind of "
       "the network port."},
      {EPROTO,
       "The device server does not take the serial settings (RFC 2217). Choose the raw TCP kind "
       "for this network port, or set the server's port to RFC 2217."},
      {EADDRNOTAVAIL, "The host name of the network port cannot be resolved."},
      {ECONNRESET, "The device server closed the connection."},
  };
  for (const auto& c : cases) EXPECT_EQ(commErrorText(c.number), c.text) << c.number;
}

// The lock's initialisers are, in order, its path, the owner's process number (-1 when unknown),
// the owner's command name (may be empty) and whether the owner has ended.
struct LockCase {
  const char* name;
  int number;
  PortLockConflict lock;
  std::string text;
};

TEST(CommErrorText, ALockOfSomeoneElseNamesTheLockAndItsOwnerWithoutGroupAdvice) {
  // The lock outweighs the number's usual text: EPERM alone gives the dialout advice, but with a
  // stale lock it says who can delete the file, since joining a group is not the remedy there.
  const LockCase cases[] = {
      {"RunningOwner",
       EBUSY,
       {"/var/lock/LCK..ttyUSB0", 4242, "minicom", false},
       "The communication port is in use by process 4242 (minicom) (lock "
       "/var/lock/LCK..ttyUSB0)."},
      {"OwnerWithoutCommandName",
       EBUSY,
       {"/var/lock/LCK..ttyUSB0", 4242, "", false},
       "The communication port is in use by process 4242 (lock /var/lock/LCK..ttyUSB0)."},
      {"DeviceLockOwnerUnknown",
       EBUSY,
       {"/dev/ttyUSB0", -1, "", false},
       "The communication port is in use by another program (lock /dev/ttyUSB0)."},
      {"StaleLockOfAnotherUser",
       EPERM,
       {"/var/lock/LCK..ttyS0", 777, "", true},
       "The communication port is locked by /var/lock/LCK..ttyS0, left behind by process 777, "
       "which no longer runs. This user may not remove it: ask its owner or an administrator to "
       "delete it."},
  };
  for (const auto& c : cases) {
    std::string text = commErrorText(c.number, c.lock);
    EXPECT_EQ(text, c.text) << c.name;
    // Holds apart from the table, so group advice copied into an expected text would still fail.
    EXPECT_EQ(text.find("dialout"), std::string::npos) << c.name;
  }
}

TEST(CommErrorText, Classification) {
  for (int n : {EIO, ENXIO, ENODEV}) {
    EXPECT_TRUE(isVanishedDeviceError(n)) << n;
    EXPECT_FALSE(isPermissionError(n)) << n;
  }
  for (int n : {EACCES, EPERM}) {
    EXPECT_TRUE(isPermissionError(n)) << n;
    EXPECT_FALSE(isVanishedDeviceError(n)) << n;
  }
  // ENOENT stays out of the vanished group: a port that was not found differs from one lost while
  // in use.
  for (int n : {0, EBUSY, ENOENT, EBADF, ETIMEDOUT}) {
    EXPECT_FALSE(isPermissionError(n)) << n;
    EXPECT_FALSE(isVanishedDeviceError(n)) << n;
  }
}

}  // namespace
