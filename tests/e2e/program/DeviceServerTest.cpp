// The whole program reaching the local radio through a real serial device server: Debian's
// ser2net in front of the simulator's pseudo-terminal, once speaking RFC 2217 and once raw TCP.
// The user enters the network port in the "Network Ports" window, chooses it in the port box,
// gets the radio's parameters and sets a changed one; the simulator's log and register dump
// tell what reached the radio.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/FakePortPresence.h"
#include "platform/SerialDeviceSwitch.h"
#include "platform/posix/NetSerialDevice.h"
#include "platform/posix/PosixSerialDevice.h"
#include "platform/qt/QtUiDispatcher.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/WaitUntil.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string findSer2net() {
  for (const char* p : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"}) {
    if (::access(p, X_OK) == 0) return p;
  }
  return {};
}

// A TCP port of 127.0.0.1 that nobody uses at the moment.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Whether something listens on the TCP port, read from the kernel's table instead of by
// connecting: ser2net opens the device for every connection it accepts, and a probe's
// connection still holding it makes ser2net turn the program's connection away.
bool listens(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    const auto colon = local.find(':');
    if (colon == std::string::npos || state != "0A") continue;  // 0A: LISTEN
    if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) return true;
  }
  return false;
}

// ser2net 4 with a YAML configuration of its own in a temporary folder, serving one device on
// two ports of 127.0.0.1: RFC 2217 and raw TCP (fixed at 9600 baud, 8 data bits, no parity).
class Ser2net {
 public:
  Ser2net(const std::string& exe, const std::string& device)
      : rfc2217Port_(freePort()), rawPort_(freePort()) {
    const fs::path config = fs::path(dir_.path().toStdString()) / "ser2net.yaml";
    std::ofstream out(config);
    for (auto [name, accepter] :
         {std::pair{"rfc", "telnet(rfc2217),tcp,127.0.0.1," + std::to_string(rfc2217Port_)},
          std::pair{"raw", "tcp,127.0.0.1," + std::to_string(rawPort_)}}) {
      out << "connection: &" << name << "\n"
          << "  accepter: " << accepter << "\n"
          << "  connector: serialdev," << device << ",9600n81,local\n"
          << "  options:\n"
          << "    kickolduser: true\n";
    }
    out.close();
    const std::string pidFile = (fs::path(dir_.path().toStdString()) / "ser2net.pid").string();
    const std::string log = (fs::path(dir_.path().toStdString()) / "ser2net.log").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
      }
      // -u: no UUCP lock files (the simulator's pty is private to the test).
      ::execl(exe.c_str(), exe.c_str(), "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    test::waitUntil([&] { return listens(rfc2217Port_) && listens(rawPort_); });
  }
  ~Ser2net() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  bool running() const { return pid_ > 0 && listens(rfc2217Port_) && listens(rawPort_); }
  int rfc2217Port() const { return rfc2217Port_; }
  int rawPort() const { return rawPort_; }

 private:
  QTemporaryDir dir_;
  int rfc2217Port_;
  int rawPort_;
  pid_t pid_ = -1;
};

constexpr int kSlot = 7;
const char* kNetwork = "[Local]\nid=7\n\n[Radio 7]\ntype=1\nS0=12\nS13=10\n";

class DeviceServer : public ::testing::TestWithParam<int> {};

TEST_P(DeviceServer, GetAndSetTheLocalRadioThroughSer2net) {
  const bool rfc2217 = GetParam() == 0;
  const std::string ser2net = findSer2net();
  if (ser2net.empty()) GTEST_SKIP() << "ser2net is not installed (scripts/install-deps.sh)";

  QTemporaryDir dir;
  const auto network = writeNetworkFile(dir.path().toStdString(), kNetwork);
  ensureApplication();
  // The program's port as main() builds it, with no COM port present: the pty belongs to
  // ser2net, and the program reaches it over the network only.
  qt::QtUiDispatcher ui;
  ComPortResolver resolver;
  PosixSerialDevice local(ui, resolver);
  // ser2net opens the pty only once a client connects, and answers the RFC 2217 settings after
  // that; on a machine busy with other suites this took longer than the program's 3 s, so the
  // test allows 8 s for the answer (what is checked is the dialogue, not its speed).
  NetSerialDevice net(ui, NetSerialDevice::Timing{3000, 8000, 2000});
  SerialDeviceSwitch serial(local, net);
  fakes::FakePortPresence noComPorts;
  ProgramRig rig({"--network", network.string()}, DeviceLayer{&serial, &noComPorts});
  ASSERT_TRUE(rig.sim.started());
  Ser2net server(ser2net, (rig.sim.comDir() / "COM1").string());
  ASSERT_TRUE(server.running()) << "ser2net did not start";

  // ---- The user enters the network port and chooses it.
  TPort& port = rig.program->comPortWindow();
  port.show();
  TnetPorts& w = port.networkPortsWindow();
  port.netPorts.click();
  w.portName.setText("Cabinet");
  w.hostName.setText("127.0.0.1");
  w.tcpPort.setText(std::to_string(rfc2217 ? server.rfc2217Port() : server.rawPort()));
  w.portKind.setItemIndex(rfc2217 ? 0 : 1);
  w.savePort.click();
  w.closeWindow.click();
  port.comPortNumber.setText("Cabinet");
  ASSERT_TRUE(rig.waitFor([&] { return serial.isOpen(); }, std::chrono::seconds(20)))
      << (rig.dialogs.texts().empty() ? std::string("no message") : rig.dialogs.texts().back());
  EXPECT_TRUE(serial.usesNetwork());
  EXPECT_EQ(rig.program->mainWindow().comPortStatus.panelText(0), "Cabinet:9600,8,n,1");
  port.Ok.click();
  if (rfc2217) {
    EXPECT_EQ(net.confirmed(), (NetSerialDevice::Confirmed{9600, 8, Parity::None, 1}));
  }

  // ---- Get
  TTopoConfig& main = rig.program->mainWindow();
  main.GetLocal->click();
  ASSERT_TRUE(rig.waitFor([&] {
    return rig.shown("Get Local Radio Parameters complete");
  })) << ::testing::PrintToString(rig.dialogs.texts());
  ASSERT_TRUE(rig.waitFor([&] { return main.panel.ok.enabled(); }));
  EXPECT_EQ(main.panel.groupID.text(), "12");
  EXPECT_EQ(main.panel.retries.text(), "10");
  const auto commands = rig.sim.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "ATS0?"), commands.end());

  // ---- Set a changed group ID
  rig.dialogs.clear();
  main.panel.groupID.setText("21");
  main.panel.ok.click();
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown("Set Radio complete"); }))
      << ::testing::PrintToString(rig.dialogs.texts());
  ASSERT_TRUE(rig.waitFor([&] { return main.panel.ok.enabled(); }));
  const auto written = rig.sim.commands();
  EXPECT_NE(std::find(written.begin(), written.end(), "ATS0=21"), written.end());
  EXPECT_NE(std::find(written.begin(), written.end(), "AT&W"), written.end());
  EXPECT_EQ(rig.sim.stop(), 0);
  EXPECT_EQ(rig.sim.dumpValue(kSlot, 0), "21");
}

// The simulator's own RFC 2217 server: a radio at 1200 baud, 7 data bits, odd parity answers
// only once the user has chosen exactly those, data bits and parity included.
TEST(DeviceServer, OverRfc2217TheRadioAnswersOnlyToItsDataBitsAndParity) {
  QTemporaryDir dir;
  const auto network = writeNetworkFile(dir.path().toStdString(),
                                        "[Local]\nid=7\n\n[Radio 7]\ntype=1\nS0=12\n"
                                        "S20=1200\nS21=7\nS23=O\n");
  ensureApplication();
  qt::QtUiDispatcher ui;
  ComPortResolver resolver;
  PosixSerialDevice local(ui, resolver);
  NetSerialDevice net(ui);
  SerialDeviceSwitch serial(local, net);
  fakes::FakePortPresence noComPorts;
  ProgramRig rig({"--network", network.string(), "--rfc2217-port", "0"},
                 DeviceLayer{&serial, &noComPorts});
  ASSERT_TRUE(rig.sim.started());
  const auto url = parsePortUrl(rig.sim.url("rfc2217"));
  ASSERT_TRUE(url) << rig.sim.url("rfc2217");

  TPort& port = rig.program->comPortWindow();
  port.show();
  TnetPorts& w = port.networkPortsWindow();
  w.portName.setText("Sim");
  w.hostName.setText(url->host);
  w.tcpPort.setText(std::to_string(url->port));
  w.savePort.click();
  port.comPortNumber.setText("Sim");
  ASSERT_TRUE(serial.isOpen());
  TTopoConfig& main = rig.program->mainWindow();

  struct Try {
    int baudItem;  // "  1200" is the third entry
    int dataBitsItem;
    int parityItem;
    bool found;
  };
  // The right rate and data bits with the wrong parity, then all three right.
  const Try tries[] = {{2, 0, 1, false}, {2, 0, 2, true}};
  for (const Try& t : tries) {
    port.show();
    port.baudRate.setItemIndex(t.baudItem);
    port.dataBits.setItemIndex(t.dataBitsItem);
    port.parity.setItemIndex(t.parityItem);
    port.Ok.click();
    rig.dialogs.clear();
    main.GetLocal->click();
    // A radio that does not answer costs the log-on's attempts: half a minute.
    ASSERT_TRUE(rig.waitFor([&] { return !rig.dialogs.texts().empty(); }, 90s));
    ASSERT_TRUE(rig.waitFor([&] { return main.panel.ok.enabled(); }));
    EXPECT_EQ(rig.shown("Get Local Radio Parameters complete"), t.found)
        << ::testing::PrintToString(rig.dialogs.texts());
  }
  EXPECT_EQ(main.panel.groupID.text(), "12");
  const auto log = rig.sim.log();
  // What the radio saw on the failed try: the frame the program negotiated.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "! serial settings mismatch: port 1200/1/7E, radio 1200/1/7O"),
            log.end());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceServer, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Rfc2217" : "RawTcp"; });

}  // namespace
}  // namespace z70::test
