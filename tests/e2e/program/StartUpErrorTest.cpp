// The program starting with a port the user may not open: the open's true reason reaches the
// user at start-up. The superuser may open any device, so the device layer is the scripted one
// here; the real device's EACCES is covered in tests/integration/serial_device
// (OpeningWithoutPermissionFailsWithEacces).

#include <gtest/gtest.h>

#include <QApplication>
#include <cerrno>

#include "fakes/FakePortPresence.h"
#include "fakes/FakeSerialDevice.h"
#include "link/LinkTexts.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string kPermission =
    "You have no permission to use the communication port.\n"
    "To get access, add your user to the dialout group (sudo usermod -a -G dialout $USER), then "
    "log out and in again.";

struct StartCase {
  const char* name;
  int openError;
  std::string message;
};

class StartUpOpenError : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUpOpenError, ShowsItsTrueMessageOnceAndNothingElse) {
  const StartCase& c = GetParam();
  fakes::FakeSerialDevice device;
  device.openErrors["COM1"] = c.openError;
  fakes::FakePortPresence presence{"COM1"};
  ProgramRig rig({}, {&device, &presence});
  ASSERT_TRUE(rig.waitFor([&] { return !rig.dialogs.texts().empty(); }))
      << "no message at start-up";
  // Whatever the thread does next, no other box follows.
  auto until = std::chrono::steady_clock::now() + 700ms;
  rig.waitFor([&] { return std::chrono::steady_clock::now() > until; }, 1s);
  EXPECT_EQ(rig.dialogs.texts(), Lines{c.message});
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(rig.program->comPortWindow().comPortNumber.text(), "COM1");
  for (const auto& t : rig.dialogs.texts()) EXPECT_NE(t, linktext::kUnableRadio);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpOpenError,
    ::testing::Values(StartCase{"NoPermission", EACCES, kPermission},
                      StartCase{"NotPermitted", EPERM, kPermission},
                      StartCase{"Busy", EBUSY,
                                "The communication port is already in use. Error: 16"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace z70::test
