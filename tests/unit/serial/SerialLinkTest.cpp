// The serial link as the radio link's port, on its own (as z70cli runs it) and with the COM
// port window as its status line.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "SerialTestSupport.h"
#include "link/LinkTexts.h"
#include "serial/SerialLink.h"

using namespace z70;
using namespace z70::test;

namespace {

// A link without a window, on a fake device that is open.
struct BareLink {
  // The device and the dialogs stand before the link, which is built from them: members are
  // destroyed in reverse order, so the link goes first.
  fakes::FakeSerialDevice device;
  RecordingDialogs dialogs;
  RecordingCommErrors commErrors;
  SerialLink link{device, &dialogs};
  BareLink() { device.open(); }
};

// ---- The consumer protocol

TEST(SerialLinkConsumer, ResetRxEventDiscardsQueuedLinesAndClearsTheSignal) {
  BareLink rig;
  rig.device.feed("LATE\r\nSTALE\r\n");
  ASSERT_EQ(rig.link.receivePath().rxQueueCount(), 2);
  ASSERT_TRUE(rig.link.receivePath().serialRxEvent().isSet());
  rig.link.resetRxEvent();
  EXPECT_EQ(rig.link.receivePath().rxQueueCount(), 0);
  EXPECT_FALSE(rig.link.receivePath().serialRxEvent().isSet());
  // The reply to the next command is the first line taken.
  rig.device.feed("OK\r\n");
  // Had the reset left LATE in the queue, that would be the line taken here instead of OK.
  std::string line;
  ASSERT_TRUE(rig.link.takeReplyLine(line));
  EXPECT_EQ(line, "OK");
}

// ---- Faults

TEST(SerialLinkFaults, GoToTheRecordAndFlagTheExchange) {
  BareLink rig;
  rig.link.setCommErrorRecord(&rig.commErrors);
  rig.device.raiseError(EIO);
  EXPECT_TRUE(rig.link.GetCommErrFlag());
  EXPECT_EQ(rig.commErrors.codes, std::vector<int>{EIO});
  // With a record set, the fault goes there and no box is shown.
  EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(SerialLinkFaults, WhileRetryingAreNeitherFlaggedNorReported) {
  BareLink rig;
  rig.link.setCommErrorRecord(&rig.commErrors);
  rig.link.setRetrying(true);
  rig.device.raiseError(ENOENT);
  EXPECT_FALSE(rig.link.GetCommErrFlag());
  EXPECT_TRUE(rig.commErrors.codes.empty());
  // The same error is raised again with retrying off; a single ENOENT in the record shows that the
  // first was dropped, not held back for later.
  rig.link.setRetrying(false);
  rig.device.raiseError(ENOENT);
  EXPECT_TRUE(rig.link.GetCommErrFlag());
  EXPECT_EQ(rig.commErrors.codes, std::vector<int>{ENOENT});
}

TEST(SerialLinkFaults, WithoutARecordOrDialogsAreOnlyFlagged) {
  // BareLink would pass dialogs, so the link is built by hand: a null pointer must be accepted and
  // the flag still set.
  fakes::FakeSerialDevice device;
  SerialLink link(device, nullptr);
  device.raiseError(EIO);
  EXPECT_TRUE(link.GetCommErrFlag());
}

TEST(SerialLinkFaults, MessagesCarryThePrefixGiven) {
  BareLink rig;
  EXPECT_EQ(rig.link.commErrorText(ENODEV), "The communication port is no longer available.");
  // The prefix is put in front as it stands, so its colon and space belong to it.
  rig.link.setErrorPrefix("/dev/ttyUSB0: ");
  EXPECT_EQ(rig.link.commErrorText(ENODEV),
            "/dev/ttyUSB0: The communication port is no longer available.");
}

// ---- Without a window

TEST(SerialLinkWithoutWindow, StatusAndEchoGoNowhereAndTheAdviceIsTheTextAsGiven) {
  BareLink rig;
  rig.link.updateStatus("Sending: ATI", TstatusKind::Info);
  rig.link.showStatus();
  rig.link.addLine(" < ATI");
  rig.link.settingsWorked();
  // The rate changes after settingsWorked, which with a window would give the advice something to
  // compare; without one the text must come back unchanged.
  rig.device.setBaudRate(1200);
  EXPECT_EQ(rig.link.withPortAdvice(linktext::kUnableRadio), linktext::kUnableRadio);
  EXPECT_TRUE(rig.link.sendLine("ATI"));
  EXPECT_EQ(rig.device.written, "ATI\r");
}

struct RateCase {
  int deviceRate;
  int given;
};

TEST(SerialLinkBaudRate, IsTheDevicesWhenKnownAnd9600Otherwise) {
  for (const RateCase c : {RateCase{300, 300}, RateCase{38400, 38400}, RateCase{19200, 19200},
                           RateCase{115200, 9600}, RateCase{0, 9600}}) {
    // A new rig for each rate keeps one case from affecting the next. A device at 115200 gives
    // 9600 just as one at 0 does.
    BareLink rig;
    rig.device.setBaudRate(c.deviceRate);
    EXPECT_EQ(rig.link.retrieveBaudRate(), c.given) << c.deviceRate;
  }
}

// ---- With the COM port window as its status line

TEST(SerialLinkWithWindow, TheAdviceNamesTheSettingsThatWorkedAndThoseInForce) {
  PortRig rig;
  TPort& port = rig.start();
  SerialLink& link = port.link();
  link.settingsWorked();
  const std::string worked = port.settingsSummary();
  EXPECT_EQ(link.withPortAdvice(linktext::kUnableRadio), linktext::kUnableRadio);
  port.baudRate.userSelect(2);
  // Guards the check below: if entry 2 were the setting already in force, there would be no
  // difference for the advice to name.
  ASSERT_NE(port.settingsSummary(), worked);
  EXPECT_EQ(link.withPortAdvice(linktext::kUnableRadio),
            linktext::portSettingsAdvice(linktext::kUnableRadio, port.settingsSummary(), worked));
  // Other messages stay as they are.
  EXPECT_EQ(link.withPortAdvice(linktext::kUnableMaster), linktext::kUnableMaster);
}

TEST(SerialLinkWithWindow, TheWindowStopsBeingTheStatusLineWhenItGoes) {
  PortRig rig;
  rig.start();
  // Destroys the window while its link lives on; if the link still pointed to it, the calls below
  // would use a dead object.
  rig.port.reset();
  // Nothing reaches the window that is gone.
  rig.link->updateStatus("Sending: ATI", TstatusKind::Info);
  rig.link->settingsWorked();
  EXPECT_EQ(rig.link->withPortAdvice(linktext::kUnableRadio), linktext::kUnableRadio);
}

}  // namespace
