// The network serial device against the simulator's device servers and against servers that
// misbehave: settings negotiated, bytes passed, failures told clearly, nothing hangs, memory
// stays bounded.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/QueueUiDispatcher.h"
#include "platform/Telnet.h"
#include "platform/posix/NetSerialDevice.h"
#include "tests/integration/netserial/ScriptedServer.h"
#include "tests/support/WaitUntil.h"
#include "tools/radiosim/NetServer.h"
#include "tools/radiosim/RadioSim.h"

namespace z70::test {
namespace {

using namespace std::chrono_literals;
using radiosim::NetServer;
using radiosim::SerialSettings;

// Short limits keep the failure cases quick; the program's own are seconds.
const NetSerialDevice::Timing kFast{300, 300, 500};
// Limits only a real failure reaches, for the cases that must succeed on a loaded machine.
const NetSerialDevice::Timing kPatient{30000, 30000, 30000};

// A radio at 1200 baud, 7 data bits, odd parity, 1 stop bit.
radiosim::Network radioAt1200_7_Odd() {
  // The stop bits are left unset here; the raw TCP test below sees 1 for them.
  radiosim::Network n;
  auto& r = n.add(3, 1);
  r.preset(20, "1200");
  r.preset(21, "7");
  r.preset(23, "O");
  r.save();
  r.reset();
  n.setLocalSlot(3);
  return n;
}

// The device as the COM port window drives it, with every notification recorded.
struct Port {
  QueueUiDispatcher ui;
  // Built on ui, so ui has to be declared first: it is then constructed before the device and
  // outlives it.
  NetSerialDevice dev;
  std::string received;
  std::vector<int> errors;
  // Bits are ORed in and not cleared, so this tells which line errors came, not how many.
  unsigned lineErrors = 0;
  bool readOnNotify = true;
  int notifications = 0;

  explicit Port(NetSerialDevice::Timing t = kPatient) : dev(ui, t) {
    dev.onRxChar = [this] {
      ++notifications;
      if (!readOnNotify) return;
      while (dev.waitingCount() > 0) received.push_back(static_cast<char>(dev.readByte()));
    };
    dev.onLineError = [this](unsigned e) { lineErrors |= e; };
    dev.onError = [this](int e) { errors.push_back(e); };
  }
  // Pumps the UI queue while it waits, since received grows in the onRxChar handler. It searches
  // all the text gathered so far, so an older answer also matches unless received is cleared
  // first.
  bool sees(const std::string& text, std::chrono::milliseconds t = kGenerousWait) {
    return ui.pumpUntil([&] { return received.find(text) != std::string::npos; }, t);
  }
  void settings(int baud, int bits, Parity p) {
    dev.setBaudRate(baud);
    dev.setDataBits(bits);
    dev.setParity(p);
  }
};

TEST(NetSerialDevice, OverRfc2217TheRadioAnswersOnlyToItsOwnDataBitsAndParity) {
  radiosim::RadioSim sim(radioAt1200_7_Odd());
  NetServer server(sim, NetServer::Kind::Rfc2217);
  std::string error;
  ASSERT_TRUE(server.start(0, &error)) << error;

  Port port;
  port.settings(1200, 8, Parity::None);
  port.dev.setDeviceName(server.url());
  ASSERT_TRUE(port.dev.open());
  EXPECT_EQ(port.dev.confirmed().baud, 1200);
  EXPECT_EQ(port.dev.confirmed().dataBits, 8);

  struct Step {
    int bits;
    Parity parity;
    bool answers;
  };
  const Step steps[] = {{8, Parity::None, false},
                        {7, Parity::None, false},
                        {7, Parity::Even, false},
                        {8, Parity::Odd, false},
                        {7, Parity::Odd, true}};
  for (const Step& s : steps) {
    port.received.clear();
    port.settings(1200, s.bits, s.parity);
    // A silent step uses up its whole 300 ms, about 1.2 s for the four, while the answering step
    // returns as soon as a line end arrives.
    ASSERT_TRUE(port.dev.write("+++\r"));
    // "+++" answers "OK" from data mode and "ERROR" once in command mode: either is an answer.
    bool answered =
        port.ui.pumpUntil([&] { return port.received.find("\r\n") != std::string::npos; },
                          s.answers ? std::chrono::milliseconds(kGenerousWait) : 300ms);
    EXPECT_EQ(answered, s.answers) << s.bits << " bits, parity " << static_cast<int>(s.parity);
    const SerialSettings seen = server.portSettings();
    EXPECT_EQ(seen.dataBits, s.bits);
    EXPECT_EQ(seen.parity, s.parity == Parity::Odd ? 'O' : s.parity == Parity::Even ? 'E' : 'N');
  }
  // OK, not ERROR, shows that the radio was still in data mode, so none of the four earlier
  // commands reached it in a form it understood.
  EXPECT_EQ(port.received, "OK\r\n");
  NetSerialDevice::Confirmed c = port.dev.confirmed();
  EXPECT_EQ(c, (NetSerialDevice::Confirmed{1200, 7, Parity::Odd, 1}));
  EXPECT_TRUE(port.errors.empty());
}

TEST(NetSerialDevice, OverRawTcpTheBytesPassAsTheyAreAndTheServersSettingsStand) {
  radiosim::RadioSim sim(radioAt1200_7_Odd());
  NetServer server(sim, NetServer::Kind::RawTcp);
  std::string error;
  ASSERT_TRUE(server.start(0, &error)) << error;

  Port port;
  port.settings(9600, 8, Parity::Even);  // not the radio's; raw TCP cannot change them
  port.dev.setDeviceName(server.url());
  ASSERT_TRUE(port.dev.open());
  ASSERT_TRUE(port.dev.write("+++\r"));
  EXPECT_TRUE(port.sees("OK\r\n"));
  // The order here is baud, stop bits, data bits, parity, unlike Confirmed, so the 1 and the 7 are
  // easy to swap.
  EXPECT_EQ(server.portSettings(), (SerialSettings{1200, 1, 7, 'O'}));
  EXPECT_EQ(port.dev.confirmed(), NetSerialDevice::Confirmed{});
}

// Negotiates like a willing RFC 2217 server: takes the option and confirms 9600 baud.
void acceptComPort(int fd) {
  // Returns at 6 bytes, the length of two 3-byte Telnet option commands, or after 100 ms with
  // whatever came.
  ScriptedServer::receive(fd, 100ms, 6);
  // RFC 2217 numbers a server's reply as the client's command plus 100, so 101 answers command 1,
  // which sets the baud rate.
  ScriptedServer::sendAll(
      fd, telnet::command(telnet::DO, telnet::kOptComPort) +
              rfc2217::request(static_cast<rfc2217::Command>(101), rfc2217::baudBytes(9600)));
}

TEST(NetSerialDevice, AServerThatFailsTheConnectionGivesAClearErrorInBoundedTime) {
  // A constant seed gives the same junk on each run. The script uses rng on the server's thread,
  // and the test thread leaves it alone meanwhile.
  std::mt19937 rng(7);
  struct Case {
    const char* what;
    std::string scheme;
    ScriptedServer::Script script;
    int error;
  };
  const Case cases[] = {
      {"never answers", "rfc2217",
       [](int fd, const std::atomic<bool>& stop) {
         while (!stop) ScriptedServer::receive(fd, 50ms);
       },
       NetSerialDevice::kErrNoAnswer},
      {"refuses the COM port option", "rfc2217",
       [](int fd, const std::atomic<bool>&) {
         ScriptedServer::receive(fd, 100ms, 3);
         ScriptedServer::sendAll(fd, telnet::command(telnet::DONT, telnet::kOptComPort));
         // The server closes the socket when the script returns. Staying here keeps the refusal
         // from being overtaken by a closed connection, which has a different error; the wait ends
         // early when the device hangs up.
         ScriptedServer::receive(fd, 500ms);
       },
       NetSerialDevice::kErrNotRfc2217},
      {"talks malformed Telnet without end", "rfc2217",
       [&rng](int fd, const std::atomic<bool>& stop) {
         std::uniform_int_distribution<int> any(0, 255);
         const char hot[] = {'\xFF', '\xFA', '\xF0', '\xFB', '\xFD', ','};
         while (!stop) {
           std::string junk(4096, '\0');
           // The first draw is below 128 for half of the 256 values, so about half the bytes come
           // from hot and the rest are random.
           for (char& c : junk)
             c = any(rng) < 128 ? hot[any(rng) % 6] : static_cast<char>(any(rng));
           // A false result means the device has gone, and leaving the loop lets the server's
           // destructor join the thread.
           if (!ScriptedServer::sendAll(fd, junk)) break;
         }
       },
       NetSerialDevice::kErrNoAnswer},
      {"closes at once", "rfc2217", [](int, const std::atomic<bool>&) {}, ECONNRESET},
  };
  for (const Case& c : cases) {
    ScriptedServer server(c.script);
    Port port(kFast);
    port.dev.setDeviceName(server.url(c.scheme));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.dev.open()) << c.what;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(port.dev.isOpen()) << c.what;
    EXPECT_EQ(port.errors, std::vector<int>{c.error}) << c.what;
    EXPECT_EQ(port.dev.lastError(), c.error) << c.what;
    // No hang: the limit of the open is the connect and answer time, 600 ms here.
    EXPECT_LT(took, 3s) << c.what;
  }

  // Nobody listens on the port of a server that is gone.
  int freePort = 0;
  {
    // The default port 0 makes the system pick a free one. The server closes at the end of the
    // block, so a connection to that number is then refused.
    ScriptedServer gone([](int, const std::atomic<bool>&) {});
    freePort = gone.port();
  }
  Port port(kFast);
  port.dev.setDeviceName("tcp://127.0.0.1:" + std::to_string(freePort));
  EXPECT_FALSE(port.dev.open());
  EXPECT_EQ(port.errors, std::vector<int>{ECONNREFUSED});

  Port bad(kFast);
  bad.dev.setDeviceName("COM1");
  EXPECT_FALSE(bad.dev.open());
  EXPECT_EQ(bad.errors, std::vector<int>{NetSerialDevice::kErrNotAPortUrl});
}

TEST(NetSerialDevice, EndlessDataKeepsMemoryBoundedAndIsReportedAsAnOverflow) {
  ScriptedServer server([](int fd, const std::atomic<bool>& stop) {
    const std::string flood(16384, 'x');
    // Once the socket buffers are full, sendAll blocks and does not look at stop. It returns false
    // when the device closes its end, so the close below lets this thread finish.
    while (!stop && ScriptedServer::sendAll(fd, flood)) {
    }
  });
  Port port;
  port.readOnNotify = false;  // a receiver that never keeps up
  port.dev.setDeviceName(server.url("tcp"));
  ASSERT_TRUE(port.dev.open());
  ASSERT_TRUE(
      port.ui.pumpUntil([&] { return (port.lineErrors & leRxOverflow) != 0; }, kGenerousWait));
  // The server goes on sending, so the bound is checked under continued load and not just at the
  // moment of the overflow.
  port.ui.pumpFor(200ms);
  EXPECT_LE(static_cast<std::size_t>(port.dev.waitingCount()), NetSerialDevice::kMaxBuffered);
  port.dev.close();
  EXPECT_FALSE(port.dev.isOpen());
}

TEST(NetSerialDevice, APeerRepeatingNegotiationsGetsOneAnswerPerOption) {
  // Counts bytes, not commands. The server's thread adds to it while the test thread reads it,
  // hence the atomic.
  std::atomic<std::size_t> answered{0};
  ScriptedServer server([&answered](int fd, const std::atomic<bool>& stop) {
    acceptComPort(fd);
    // These bytes must be drained here, or they would be added to answered and spoil the exact
    // count.
    ScriptedServer::receive(fd, 200ms);  // the settings
    std::string storm;
    for (int o = 0; o < 256; ++o) {
      // The skipped options belong to the link's own negotiation, so they are left out of the
      // refusals; 256 - 3 leaves 253.
      if (o == telnet::kOptComPort || o == telnet::kOptBinary || o == telnet::kOptSuppressGoAhead)
        continue;
      storm += telnet::command(telnet::DO, static_cast<std::uint8_t>(o)) +
               telnet::command(telnet::WILL, static_cast<std::uint8_t>(o));
    }
    // One round is 253 * 2 * 3 = 1518 bytes. Answering all 50 rounds would send back 75,900 bytes
    // instead of 1518.
    for (int round = 0; round < 50 && !stop; ++round) ScriptedServer::sendAll(fd, storm);
    while (!stop) answered += ScriptedServer::receive(fd, 50ms).size();
  });
  Port port;
  port.dev.setDeviceName(server.url("rfc2217"));
  ASSERT_TRUE(port.dev.open());
  // WONT and DONT once for each of the 253 options refused: 2 * 253 * 3 bytes.
  const std::size_t expected = 2u * 253u * 3u;
  ASSERT_TRUE(port.ui.pumpUntil([&] { return answered.load() >= expected; }, kGenerousWait));
  port.ui.pumpFor(200ms);  // and no second answer follows
  EXPECT_EQ(answered.load(), expected);
  EXPECT_TRUE(port.dev.connected());
  EXPECT_TRUE(port.errors.empty());
  EXPECT_EQ(port.received, "");
}

TEST(NetSerialDevice, ALineStateNotificationIsALineError) {
  ScriptedServer server([](int fd, const std::atomic<bool>& stop) {
    acceptComPort(fd);
    ScriptedServer::receive(fd, 200ms);
    // RFC 2217 code 106 is the server's line state notification. It sits between O and K to show
    // that the text on either side joins up again once it is taken out.
    ScriptedServer::sendAll(
        fd,
        "O" + rfc2217::setByte(static_cast<rfc2217::Command>(106), rfc2217::kLsParity) + "K\r\n");
    while (!stop) ScriptedServer::receive(fd, 50ms);
  });
  Port port;
  port.dev.setDeviceName(server.url("rfc2217"));
  ASSERT_TRUE(port.dev.open());
  EXPECT_TRUE(port.sees("OK\r\n"));
  // An exact match: a break bit here would mean that the connection dropped, so the script above
  // stays until it is told to stop.
  EXPECT_EQ(port.lineErrors, unsigned{leParity});
}

TEST(NetSerialDevice, ADroppedConnectionIsABreakAndTheNextWriteConnectsAgain) {
  std::atomic<int> calls{0};
  ScriptedServer server([&calls](int fd, const std::atomic<bool>& stop) {
    if (calls++ == 0) return;  // the first connection is dropped at once
    while (!stop) {
      std::string got = ScriptedServer::receive(fd, 50ms);
      if (got.find('\r') != std::string::npos) ScriptedServer::sendAll(fd, "OK\r\n");
    }
  });
  Port port;
  port.dev.setDeviceName(server.url("tcp"));
  ASSERT_TRUE(port.dev.open());
  ASSERT_TRUE(port.ui.pumpUntil([&] { return (port.lineErrors & leBreak) != 0; }, kGenerousWait));
  EXPECT_FALSE(port.dev.connected());
  EXPECT_TRUE(port.dev.connectionLost());
  // The port still counts as open although its connection is gone. That differs from a closed
  // port, where a write fails, as the last test shows.
  EXPECT_TRUE(port.dev.isOpen());
  EXPECT_TRUE(port.errors.empty());

  ASSERT_TRUE(port.dev.write("+++\r"));
  // Checked right after the write, with no pumping by the test in between: the flag is already
  // cleared when write returns.
  EXPECT_FALSE(port.dev.connectionLost());
  EXPECT_TRUE(port.sees("OK\r\n"));
  EXPECT_EQ(server.connections(), 2);
  EXPECT_TRUE(port.errors.empty());
}

// A raw TCP peer that takes every connection and closes it at once: the first drop may be a
// restart, the drop of the connection made again is a refusal, told as the closed connection.
TEST(NetSerialDevice, APeerThatClosesTheConnectionMadeAgainAtOnceIsTheClosedConnectionError) {
  ScriptedServer server([](int, const std::atomic<bool>&) {});
  Port port(kFast);
  port.dev.setDeviceName(server.url("tcp"));
  ASSERT_TRUE(port.dev.open());
  ASSERT_TRUE(port.ui.pumpUntil([&] { return port.dev.connectionLost(); }, kGenerousWait));
  EXPECT_TRUE(port.errors.empty());
  // The write succeeds because the connection could be made; the error of the second drop comes
  // later, while the UI queue is pumped.
  ASSERT_TRUE(port.dev.write("+++\r"));  // the connection is made again and taken
  ASSERT_TRUE(port.ui.pumpUntil([&] { return !port.errors.empty(); }, kGenerousWait));
  EXPECT_EQ(port.errors, std::vector<int>{ECONNRESET});
  EXPECT_EQ(port.dev.lastError(), ECONNRESET);
  EXPECT_TRUE(port.dev.connectionLost());
  EXPECT_EQ(server.connections(), 2);
}

TEST(NetSerialDevice, AConnectionMadeAgainWaitsForARestartingServerToListen) {
  auto answerOk = [](int fd, const std::atomic<bool>& stop) {
    while (!stop) {
      std::string got = ScriptedServer::receive(fd, 50ms);
      if (got.find('\r') != std::string::npos) ScriptedServer::sendAll(fd, "OK\r\n");
    }
  };
  auto first = std::make_unique<ScriptedServer>(answerOk);
  const int tcpPort = first->port();
  // The first limit must outlast the restart, which takes at least the 300 ms of the sleep, so it
  // is long here while the other two are those of kFast.
  Port port(NetSerialDevice::Timing{30000, 300, 500});
  port.dev.setDeviceName(first->url("tcp"));
  ASSERT_TRUE(port.dev.open());
  first.reset();  // the server goes down
  ASSERT_TRUE(port.ui.pumpUntil([&] { return port.dev.connectionLost(); }, kGenerousWait));
  // It listens again a moment later, while the write is trying to connect.
  std::unique_ptr<ScriptedServer> second;
  // Runs beside the blocking write. The thread fills second and the test reads it after join, so
  // no lock is needed.
  std::thread restart([&] {
    std::this_thread::sleep_for(300ms);
    second = std::make_unique<ScriptedServer>(answerOk, tcpPort);
  });
  // Kept in a variable because a failing ASSERT_TRUE returns at once, and destroying a thread that
  // was not joined ends the process.
  const bool written = port.dev.write("+++\r");
  restart.join();
  ASSERT_TRUE(written);
  EXPECT_TRUE(port.sees("OK\r\n"));
  EXPECT_TRUE(port.errors.empty());
  EXPECT_EQ(second->connections(), 1);
}

TEST(NetSerialDevice, AReconnectThatFailsIsTheErrorOfTheWrite) {
  auto server = std::make_unique<ScriptedServer>([](int, const std::atomic<bool>&) {});
  Port port(kFast);
  port.dev.setDeviceName(server->url("tcp"));
  ASSERT_TRUE(port.dev.open());
  // The drop must have been seen first; otherwise the write could still go out on the old
  // connection.
  ASSERT_TRUE(port.ui.pumpUntil([&] { return (port.lineErrors & leBreak) != 0; }, kGenerousWait));
  server.reset();
  EXPECT_FALSE(port.dev.write("ATI\r"));
  EXPECT_EQ(port.errors, std::vector<int>{ECONNREFUSED});
}

TEST(NetSerialDevice, WritingWhileClosedFailsWithTheDevicesOwnError) {
  Port port;
  EXPECT_FALSE(port.dev.write("ATI\r"));
  // The code is 0, not an errno value, and it still goes through onError, so the failure is told
  // both there and by the return value.
  EXPECT_EQ(port.errors, std::vector<int>{0});
}

}  // namespace
}  // namespace z70::test
