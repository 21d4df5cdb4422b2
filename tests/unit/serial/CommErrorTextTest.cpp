#include <gtest/gtest.h>

#include <cerrno>

#include "serial/CommErrorText.h"

using namespace z70;

namespace {

const char* const kHint =
    "You have no permission to use it: add your user to the dialout group (sudo usermod -a -G "
    "dialout $USER), then log out and in again.";

TEST(CommErrorText, MessagePerSystemErrorNumber) {
  const std::string inUse = "The communication port is already in use. Error: ";
  const std::string gone = "The communication port is no longer available.";
  const struct {
    int number;
    std::string text;
  } cases[] = {
      {EIO, gone},
      {ENXIO, gone},
      {ENODEV, gone},
      {EBUSY, inUse + "16"},
      {ENOENT, inUse + "2"},
      {0, inUse + "0"},
      {EACCES, inUse + "13\n" + kHint},
      {EPERM, inUse + "1\n" + kHint},
  };
  for (const auto& c : cases) EXPECT_EQ(commErrorText(c.number), c.text) << c.number;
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
  for (int n : {0, EBUSY, ENOENT, EINVAL}) {
    EXPECT_FALSE(isPermissionError(n)) << n;
    EXPECT_FALSE(isVanishedDeviceError(n)) << n;
  }
}

}  // namespace
