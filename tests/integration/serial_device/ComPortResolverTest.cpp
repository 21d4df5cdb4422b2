#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PosixTestSupport.h"
#include "platform/posix/ComPortResolver.h"
#include "platform/posix/PosixPortPresence.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;

TEST(ComPortResolverNames, AcceptsOnlyCom1ToCom9) {
  struct {
    const char* name;
    int number;
  } cases[] = {{"COM1", 1}, {"COM9", 9},  {"COM0", 0},    {"COM10", 0}, {"com1", 0},
               {"COM", 0},  {"", 0},      {"COM1/", 0},   {"COMx", 0},  {"../COM1", 0},
               {"COM/", 0}, {" COM1", 0}, {"/dev/tty", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ComPortResolver::portNumber(c.name), c.number) << c.name;
  }
}

// The COM folder: only its COMn entries count.
class ComFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_symlink(pty.slavePath(), com / "COM1");
    fs::create_symlink(com / "nowhere", com / "COM3");
    std::ofstream(com / "COM5") << "not a device";
    fs::create_symlink(pty.slavePath(), com / "COM12");
    fs::create_symlink(pty.slavePath(), com / "serial");
  }
  test::TempDir com;
  test::PtyPair pty;
};

TEST_F(ComFolderTest, ResolvesComNToTheEntryOfTheFolder) {
  ComPortResolver r(ComPortResolver::Options{.comDir = com.path()});
  EXPECT_EQ(r.resolve("COM1"), com / "COM1");
  EXPECT_EQ(r.resolve("COM2"), com / "COM2");  // not checked here; open() finds it missing
  EXPECT_FALSE(r.resolve("COM12"));
  EXPECT_FALSE(r.resolve("serial"));
  EXPECT_TRUE(r.scanDevices().empty());
}

TEST_F(ComFolderTest, AbsolutePathsStandForThemselvesOnlyWhenAccepted) {
  const std::string slave = pty.slavePath();
  ComPortResolver names(ComPortResolver::Options{.comDir = com.path()});
  EXPECT_FALSE(names.resolve(slave));
  EXPECT_FALSE(names.exists(slave));
  ComPortResolver paths(ComPortResolver::Options{.comDir = com.path(), .acceptPaths = true});
  EXPECT_EQ(paths.resolve(slave), slave);
  EXPECT_TRUE(paths.exists(slave));
  EXPECT_EQ(paths.resolve("COM1"), com / "COM1");  // COM names still mean the folder's entries
  EXPECT_FALSE(paths.resolve("dev/ttyS0"));        // a relative path is no port name
  EXPECT_FALSE(paths.exists(com / "missing"));
}

TEST_F(ComFolderTest, PresenceNeedsTheEntryAndWhatItLeadsTo) {
  PosixPortPresence presence(ComPortResolver(ComPortResolver::Options{.comDir = com.path()}));
  EXPECT_TRUE(presence.exists("COM1"));
  EXPECT_FALSE(presence.exists("COM2"));   // no entry
  EXPECT_FALSE(presence.exists("COM3"));   // dangling link
  EXPECT_TRUE(presence.exists("COM5"));    // an entry whose target exists
  EXPECT_FALSE(presence.exists("COM12"));  // beyond COM9
  pty.closeMaster();                       // the slave node goes with its master
  EXPECT_FALSE(presence.exists("COM1"));
}

TEST_F(ComFolderTest, TheFolderComesFromTheEnvironment) {
  ::setenv("Z70_COM_DIR", com.path().c_str(), 1);
  ComPortResolver r;
  PosixPortPresence presence;
  ::unsetenv("Z70_COM_DIR");
  EXPECT_EQ(r.options().comDir, com.path());
  EXPECT_EQ(r.resolve("COM1"), com / "COM1");
  EXPECT_TRUE(presence.exists("COM1"));
  EXPECT_FALSE(presence.exists("COM2"));
  EXPECT_TRUE(ComPortResolver().options().comDir.empty());
}

// A fake device tree whose nodes are links to pseudo-terminals, which are real character
// devices, each a device of its own.
class DeviceTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dev / "serial/by-id");
    fs::create_directories(sys.path());
  }
  // Adds dev/<name> leading to a new pseudo-terminal; returns the pty's slave path.
  std::string addNode(const std::string& name) {
    ptys.push_back(std::make_unique<test::PtyPair>());
    fs::create_symlink(ptys.back()->slavePath(), dev / name);
    return ptys.back()->slavePath();
  }
  void setUartType(const std::string& name, const std::string& type) {
    fs::create_directories(sys / name);
    std::ofstream(sys / name + "/type") << type << "\n";
  }
  ComPortResolver resolver() const {
    return ComPortResolver(
        ComPortResolver::Options{.comDir = "", .devDir = dev.path(), .sysTtyDir = sys.path()});
  }
  test::TempDir dev;
  test::TempDir sys;
  std::vector<std::unique_ptr<test::PtyPair>> ptys;
};

TEST_F(DeviceTreeTest, NumbersUsbThenUartsInAStableOrder) {
  for (const char* n : {"ttyS1", "ttyS0", "ttyS10", "ttyS2", "ttyS3", "ttyUSB10", "ttyUSB2",
                        "ttyACM0", "tty0", "ttySx"}) {
    addNode(n);
  }
  setUartType("ttyS0", "4");
  setUartType("ttyS1", "4");
  setUartType("ttyS10", "16");
  setUartType("ttyS2", "0");  // a port without a UART
  // ttyS3 has no type at all.
  fs::create_symlink(dev / "nowhere", dev / "ttyUSB5");  // vanished adapter
  // A by-id link to a device already listed counts once; one to a device with another
  // name is listed too.
  fs::create_symlink("../../ttyUSB2", dev / "serial/by-id/usb-Maker_Adapter_A-if00-port0");
  test::PtyPair other;
  fs::create_symlink(other.slavePath(), dev / "serial/by-id/usb-Maker_Adapter_B-if00-port0");

  std::vector<std::string> expected = {other.slavePath(), dev / "ttyACM0", dev / "ttyUSB2",
                                       dev / "ttyUSB10",  dev / "ttyS0",   dev / "ttyS1",
                                       dev / "ttyS10"};
  ComPortResolver r = resolver();
  EXPECT_EQ(r.scanDevices(), expected);
  // The same answer every time.
  EXPECT_EQ(r.scanDevices(), expected);
  PosixPortPresence presence(r);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string com = "COM" + std::to_string(i + 1);
    EXPECT_EQ(r.resolve(com), expected[i]) << com;
    EXPECT_TRUE(presence.exists(com)) << com;
  }
  EXPECT_FALSE(r.resolve("COM8"));
  EXPECT_FALSE(presence.exists("COM8"));
}

TEST_F(DeviceTreeTest, ShowsNineDevicesAtMost) {
  for (int i = 0; i < 11; ++i) addNode("ttyUSB" + std::to_string(i));
  ComPortResolver r = resolver();
  std::vector<std::string> devices = r.scanDevices();
  ASSERT_EQ(devices.size(), 9u);
  EXPECT_EQ(devices.front(), dev / "ttyUSB0");
  EXPECT_EQ(devices.back(), dev / "ttyUSB8");
  EXPECT_EQ(r.resolve("COM9"), dev / "ttyUSB8");
}

TEST_F(DeviceTreeTest, AnEmptyTreeHasNoPorts) {
  ComPortResolver r = resolver();
  EXPECT_TRUE(r.scanDevices().empty());
  EXPECT_FALSE(r.resolve("COM1"));
  EXPECT_FALSE(PosixPortPresence(r).exists("COM1"));
}

// ---- Numbers stay with their devices; by-id finds a device again

TEST_F(DeviceTreeTest, AComNameStaysWithItsDeviceWhileAnotherIsUnplugged) {
  std::string a = addNode("ttyUSB0");
  std::string b = addNode("ttyUSB1");
  ComPortResolver r = resolver();
  ASSERT_EQ(r.scanDevices(), (std::vector<std::string>{dev / "ttyUSB0", dev / "ttyUSB1"}));
  // Unplugging the first adapter does not move the second one to COM1.
  fs::remove(dev / "ttyUSB0");
  EXPECT_EQ(r.scanDevices(), (std::vector<std::string>{"", dev / "ttyUSB1"}));
  EXPECT_FALSE(r.resolve("COM1"));
  EXPECT_EQ(r.resolve("COM2"), dev / "ttyUSB1");
  // A copy (the presence test beside the device) sees the same binding.
  ComPortResolver copy = r;
  EXPECT_EQ(copy.resolve("COM2"), dev / "ttyUSB1");
  EXPECT_FALSE(PosixPortPresence(copy).exists("COM1"));
  // A newcomer takes the free number.
  addNode("ttyUSB2");
  EXPECT_EQ(r.scanDevices(), (std::vector<std::string>{dev / "ttyUSB2", dev / "ttyUSB1"}));
}

TEST_F(DeviceTreeTest, AStoredByIdIdentityFindsItsDeviceAfterARePlug) {
  std::string a = addNode("ttyUSB0");
  std::string b = addNode("ttyUSB1");
  const std::string idA = dev / "serial/by-id/usb-Maker_Serial_Cable_A1B2-if00-port0";
  const std::string idB = dev / "serial/by-id/usb-Other_Adapter_X9-if00";
  fs::create_symlink("../../ttyUSB0", idA);
  fs::create_symlink("../../ttyUSB1", idB);
  ComPortResolver r = resolver();
  EXPECT_EQ(r.identity("COM1"), idA);
  EXPECT_EQ(r.identity("COM2"), idB);
  EXPECT_EQ(r.describe("COM1"), "Maker Serial Cable (A1B2)");
  EXPECT_EQ(r.describe("COM2"), "Other Adapter (X9)");

  // Both unplugged; B comes back first and takes COM1, then A comes back as COM2 on another
  // node name.
  fs::remove(dev / "ttyUSB0");
  fs::remove(dev / "ttyUSB1");
  fs::remove(idA);
  fs::remove(idB);
  EXPECT_TRUE(r.scanDevices().empty());
  fs::create_symlink(b, dev / "ttyUSB0");
  fs::create_symlink("../../ttyUSB0", idB);
  EXPECT_EQ(r.findIdentity(idB), "COM1");
  EXPECT_EQ(r.findIdentity(idA), "");
  fs::create_symlink(a, dev / "ttyUSB3");
  fs::create_symlink("../../ttyUSB3", idA);
  EXPECT_EQ(r.findIdentity(idA), "COM2");
  EXPECT_EQ(r.resolve("COM2"), dev / "ttyUSB3");
  PosixPortPresence presence(r);
  EXPECT_EQ(presence.findIdentity(idA), "COM2");
  EXPECT_EQ(presence.describe("COM2"), "Maker Serial Cable (A1B2)");
}

TEST(ComPortDescription, ReadsAdapterAndSerialNumberFromTheById) {
  const struct {
    const char* byId;
    const char* text;
  } cases[] = {
      {"usb-FTDI_FT232R_USB_UART_A12345-if00-port0", "FTDI FT232R USB UART (A12345)"},
      {"usb-1a86_USB2.0-Ser_-if00-port0", "1a86 USB2.0-Ser"},
      {"pci-Maker_Card_77-if01", "Maker Card (77)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ComPortResolver::describeById(c.byId), c.text) << c.byId;
}

TEST_F(ComFolderTest, DescribesAFolderEntryByTheDeviceItOpens) {
  ASSERT_TRUE(fs::exists(com / "COM1"));
  PosixPortPresence presence(ComPortResolver(ComPortResolver::Options{.comDir = com.path()}));
  EXPECT_EQ(presence.describe("COM1"), fs::canonical(com / "COM1").string());
  EXPECT_EQ(presence.identity("COM1"), "");
  EXPECT_EQ(presence.describe("COM2"), "");
}

}  // namespace
}  // namespace z70
