// The COM port window's device: COM names go to the local device, port URLs to the network one.

#include <gtest/gtest.h>

#include "fakes/FakeSerialDevice.h"
#include "platform/SerialDeviceSwitch.h"

namespace z70 {
namespace {

using fakes::FakeSerialDevice;

TEST(SerialDeviceSwitch, TheNameChoosesTheDeviceAndSettingsReachBoth) {
  FakeSerialDevice local, network;
  SerialDeviceSwitch port(local, network);
  // The settings come before any name is chosen and must reach both devices, so that a later
  // change of name finds the other one already set up.
  port.setBaudRate(1200);
  port.setDataBits(7);
  port.setParity(Parity::Odd);
  port.setStopBits(2);

  port.setDeviceName("COM2");
  ASSERT_TRUE(port.open());
  EXPECT_EQ(local.opened, std::vector<std::string>{"COM2"});
  EXPECT_FALSE(port.usesNetwork());

  // Moving to a network port closes the local one first.
  port.setDeviceName("rfc2217://127.0.0.1:2217");
  // Setting the name alone closes the old device; the new one opens only with the next open().
  EXPECT_EQ(local.closeCount, 1);
  ASSERT_TRUE(port.open());
  EXPECT_TRUE(port.usesNetwork());
  EXPECT_EQ(network.opened, std::vector<std::string>{"rfc2217://127.0.0.1:2217"});
  ASSERT_TRUE(port.write("ATI\r"));
  EXPECT_EQ(network.written, "ATI\r");
  EXPECT_EQ(local.written, "");
  for (FakeSerialDevice* d : {&local, &network}) {
    EXPECT_EQ(d->baudRate(), 1200);
    EXPECT_EQ(d->dataBits(), 7);
    EXPECT_EQ(d->parity(), Parity::Odd);
    EXPECT_EQ(d->stopBits(), 2);
  }
}

TEST(SerialDeviceSwitch, OnlyTheDeviceInUseNotifies) {
  FakeSerialDevice local, network;
  SerialDeviceSwitch port(local, network);
  int rx = 0;
  std::vector<int> errors;
  port.onRxChar = [&] { ++rx; };
  port.onError = [&](int e) { errors.push_back(e); };
  port.setDeviceName("tcp://127.0.0.1:4001");
  port.open();
  network.feed("OK\r\n");
  local.feed("noise");
  local.raiseError(5);
  network.raiseError(111);
  // The name chose the network device, so the local data and error 5 stay silent. One feed of four
  // characters gives one notification.
  EXPECT_EQ(rx, 1);
  EXPECT_EQ(errors, std::vector<int>{111});
  // The count comes from the network device: "OK\r\n" is 4 bytes, and the 5 of "noise" are left
  // out.
  EXPECT_EQ(port.waitingCount(), 4);
}

}  // namespace
}  // namespace z70
