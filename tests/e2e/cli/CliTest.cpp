// z70cli as a process against the radio simulator executable: what reached the radio (the
// simulator's log and register dump), the exit status and the texts on stdout and stderr.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/cli/CliProcess.h"
#include "serial/CommErrorText.h"
#include "support/FreePort.h"
#include "support/SimProcess.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kUnableRadio = "Unable to Contact Radio, check power and cables";

// A file beside the test's other files, removed at the end.
class TempFile {
 public:
  explicit TempFile(const std::string& text, const std::string& suffix = ".txt") {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("z70-cli-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + suffix);
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TempFile() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

// Runs a Python 3 check on a file; its output on failure.
::testing::AssertionResult pythonAccepts(const std::string& script, const std::string& file) {
  TempFile py(script, ".py");
  TempFile result("", ".log");
  const std::string cmd = "python3 " + py.str() + " " + file + " > " + result.str() + " 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(result.str());
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rc == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "python3 refused it:\n" << log;
}

int count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// ---------------------------------------------------------------- get

struct TypeCase {
  int type;
  const char* caption;
  int rfBandReg, roamingReg, masterReg;  // where the type keeps them
};

// The local radio (ID 5) of a type, with values that no factory radio has.
// A project beside the simulator's ports that holds radio 1, made by "project import".
std::string projectOfRadio1(const SimProcess& sim) {
  const std::string project = (sim.comDir() / "net.Z70").string();
  CliProcess cli(sim.comDir());
  EXPECT_EQ(
      cli.run({"project", "import", "--project", project, "--from", "-"},
              "Radio ID=1\nGroup ID=12\n")
          .status(),
      0)
      << cli.err();
  return project;
}

std::string localRadioOf(const TypeCase& c) {
  std::string net = "[Local]\nid=5\n\n[Radio 5]\ntype=" + std::to_string(c.type) +
                    "\nS0=21\nS2=321\nS3=MSTR\nS13=17\nS15=450\nS30=9105\n";
  net += "S" + std::to_string(c.rfBandReg) + "=3\n";
  net += "S" + std::to_string(c.roamingReg) + "=NO\n";
  net += "S" + std::to_string(c.masterReg) + "=9\n";
  if (c.type == 0) net += "S101=42\nS102=422\n";
  return net;
}

TEST(CliGet, EachRadioTypeReadsAsTheRadioHoldsIt) {
  const TypeCase cases[] = {
      {0, "QVE Z70", 6, 7, 8}, {1, "QV(D) Z70 V2", 6, 7, 8}, {2, "QV(D) Z70 V1", 7, 8, 12}};
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.caption);
    TempFile net(localRadioOf(c), ".ini");
    SimProcess sim({"--network", net.str()});
    ASSERT_TRUE(sim.started());
    CliProcess cli(sim.comDir());
    ASSERT_EQ(cli.run({"get", "--json"}).status(), 0) << cli.err();
    ASSERT_EQ(sim.stop(), 0);
    const Json got = Json::parse(cli.out());
    auto reg = [&](int n) { return sim.dumpValue(5, n); };
    auto tenth = [](const std::string& s) { return std::to_string(std::stoi(s) / 10); };

    EXPECT_EQ(got["Radio Type"], c.caption);
    EXPECT_EQ(reg(0), "21");
    EXPECT_EQ(got["Group ID"], reg(0));
    EXPECT_EQ(got["Radio ID"], reg(1));
    EXPECT_EQ(got["Security ID"], reg(2));
    EXPECT_EQ(got["Radio Mode"], "Master");
    EXPECT_EQ(got["RF Band"], reg(c.rfBandReg));
    EXPECT_EQ(got["Roaming"], "No");
    EXPECT_EQ(got["Master ID"], reg(c.masterReg));
    EXPECT_EQ(got["Retries"], reg(13));
    EXPECT_EQ(got["Flush Time"], tenth(reg(15)));
    EXPECT_EQ(got["Baud rate"], reg(20));
    EXPECT_EQ(got["Data Bits"], reg(21));
    EXPECT_EQ(got["Stop Bits"], reg(22));
    EXPECT_EQ(reg(30), "9105");
    EXPECT_EQ(got["s30"], "910.5");
    EXPECT_EQ(got["s31"], "");
    if (c.type == 0) {
      EXPECT_EQ(got["PLC Address"], reg(101));
      EXPECT_EQ(got["Main Serial Port"], reg(102));
    } else {
      EXPECT_FALSE(got.contains("PLC Address"));
    }
  }
}

TEST(CliGet, FormatsAreValidForPython) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  CliProcess json(sim.comDir());
  ASSERT_EQ(json.run({"get", "--remote", "1", "--json"}).status(), 0) << json.err();
  TempFile jsonOut(json.out(), ".json");
  EXPECT_TRUE(pythonAccepts(R"(import json, sys
d = json.load(open(sys.argv[1]))
assert d["Radio ID"] == "1", d
assert d["Emulation Mode"] == "Modicon PLC", d
assert all(isinstance(v, str) for v in d.values())
)",
                            jsonOut.str()));
  CliProcess ini(sim.comDir());
  ASSERT_EQ(ini.run({"get"}).status(), 0) << ini.err();
  EXPECT_EQ(ini.out().rfind("[Radio]\nRadio Type=QVE Z70\n", 0), 0u) << ini.out();
  CliProcess text(sim.comDir());
  ASSERT_EQ(text.run({"get", "--text"}).status(), 0) << text.err();
  EXPECT_NE(text.out().find("Radio Mode        Master\n"), std::string::npos) << text.out();
}

// A radio behind a serial device server: the simulator's own RFC 2217 server, which passes the
// radio's replies only when the negotiated data bits and parity are its own, and its raw TCP
// server, whose settings stand.
TEST(CliGet, ARadioBehindADeviceServerReadsThroughItsPortUrl) {
  TempFile net("[Local]\nid=7\n\n[Radio 7]\ntype=1\nS0=23\nS20=1200\nS21=7\nS23=O\n", ".ini");
  SimProcess sim({"--network", net.str(), "--rfc2217-port", "0"});
  ASSERT_TRUE(sim.started());
  const std::string url = sim.url("rfc2217");
  ASSERT_EQ(url.rfind("rfc2217://", 0), 0u) << url;
  CliProcess cli(sim.comDir());
  ASSERT_EQ(cli.run({"get", "--port", url, "--baud", "1200", "--data-bits", "7", "--parity", "odd",
                     "--json"})
                .status(),
            0)
      << cli.err();
  const Json got = Json::parse(cli.out());
  EXPECT_EQ(got["Group ID"], "23");
  EXPECT_EQ(got["Radio ID"], "7");
  EXPECT_EQ(got["Data Bits"], "7");
  EXPECT_EQ(count(sim.commands(), "ATS0?"), 1);
  ASSERT_EQ(sim.stop(), 0);

  SimProcess raw({"--tcp-port", "0"});
  ASSERT_TRUE(raw.started());
  const std::string tcp = raw.url("tcp");
  ASSERT_EQ(tcp.rfind("tcp://", 0), 0u) << tcp;
  CliProcess overTcp(raw.comDir());
  ASSERT_EQ(overTcp.run({"get", "--port", tcp}).status(), 0) << overTcp.err();
  EXPECT_EQ(overTcp.out().rfind("[Radio]\n", 0), 0u) << overTcp.out();
  ASSERT_EQ(raw.stop(), 0);
}

// A raw TCP peer that takes every connection and closes it at once, on a thread of its own.
class ClosingPeer {
 public:
  ClosingPeer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::listen(listen_, 4) == 0 &&
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      port_ = ntohs(a.sin_port);
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        ::close(fd);
      }
    });
  }
  ~ClosingPeer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  ClosingPeer(const ClosingPeer&) = delete;
  ClosingPeer& operator=(const ClosingPeer&) = delete;
  std::string url() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  int accepted() const { return accepted_; }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

// As over RFC 2217, where the closed connection fails the open: the reason, at once, and no
// radio blamed.
TEST(CliFailures, ARawTcpPeerThatClosesTheConnectionAtOnceSaysSoAndExits3) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  ClosingPeer peer;
  CliProcess cli(sim.comDir());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(cli.run({"get", "--port", peer.url()}).status(), 3) << cli.err();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(cli.err().find(peer.url() + ": " + kServerDroppedText), std::string::npos)
      << cli.err();
  EXPECT_EQ(cli.err().find(kUnableRadio), std::string::npos) << cli.err();
  EXPECT_TRUE(cli.out().empty());
  EXPECT_GE(peer.accepted(), 2);  // the connection was made again once before giving up
  // Sooner than one unanswered attempt of the escape (its time-out and the late-reply wait).
  EXPECT_LT(took, std::chrono::seconds(5));
  std::cout << "[ figure ] closed connection told after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

TEST(CliFailures, ADeviceServerThatRefusesTheConnectionExits3) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  CliProcess cli(sim.comDir());
  // Port 1 on the loopback: nothing listens there.
  EXPECT_EQ(cli.run({"get", "--port", "rfc2217://127.0.0.1:1"}).status(), 3);
  EXPECT_NE(cli.err().find("rfc2217://127.0.0.1:1: "), std::string::npos) << cli.err();
  EXPECT_TRUE(cli.out().empty());
}

// The simulator's RFC 2217 server restarts while a get is under way (a device server that
// reboots): the program connects again, and the radio, which starts afresh in data mode, gets
// the escape before the next command; the get completes with every register.
TEST(CliGet, ADeviceServerRestartedDuringAGetIsLoggedOnAgainAndTheGetCompletes) {
  // Each reply takes a while, so the server goes down while a reply is awaited.
  TempFile net("[Local]\nid=7\n\n[Radio 7]\ntype=1\nS0=23\ndelay-ms=300\n", ".ini");
  // A fixed port: the restarted server must be found where the first one was.
  SimProcess sim({"--network", net.str(), "--rfc2217-port", std::to_string(freePort())});
  ASSERT_TRUE(sim.started());
  const std::string url = sim.url("rfc2217");
  ASSERT_EQ(url.rfind("rfc2217://", 0), 0u) << url;
  CliProcess cli(sim.comDir());
  const auto start = std::chrono::steady_clock::now();
  cli.start({"get", "--port", url, "--json"});
  // The log-on and a few register reads reach the first simulator.
  const auto deadline = start + std::chrono::seconds(30);
  while (sim.commands().size() < 6 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::vector<std::string> before = sim.commands();
  ASSERT_GE(before.size(), 6u);
  sim.restart();
  ASSERT_TRUE(sim.started());
  ASSERT_EQ(sim.url("rfc2217"), url);

  ASSERT_EQ(cli.finish().status(), 0) << cli.err();
  const auto took = std::chrono::steady_clock::now() - start;
  const Json got = Json::parse(cli.out());
  EXPECT_EQ(got["Group ID"], "23");
  EXPECT_EQ(got["Radio ID"], "7");
  // The new simulator heard the escape first, then the reads went on.
  const std::vector<std::string> after = sim.commands();
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.front(), "+++");
  EXPECT_EQ(after[1].rfind("ATS", 0), 0u) << after[1];
  EXPECT_EQ(count(after, "+++"), 1);
  // Every register was read, by one simulator or the other.
  EXPECT_EQ(count(before, "ATS0?") + count(after, "ATS0?"), 1);
  std::cout << "[ figure ] get across a restart: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms, "
            << before.size() << " commands before, " << after.size() << " after\n";
}

// ---------------------------------------------------------------- set

TEST(CliSet, FromAFileFromStdinAndFromAssignmentsReachesTheRadio) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  TempFile record("[Radio]\nRetries=33\nSecurity ID=123\nRadio Mode=Repeater\ns33=910.0\n");
  CliProcess cli(sim.comDir());
  ASSERT_EQ(cli.run({"set", "--from", record.str()}).status(), 0) << cli.err();
  ASSERT_EQ(cli.run({"set", "group-id=7", "Buffer_Mode=packet", "PLC Address=5"}).status(), 0)
      << cli.err();
  ASSERT_EQ(cli.run({"set", "--from", "-"}, R"({"Retries": 44, "s34": "927.7"})").status(), 0)
      << cli.err();
  EXPECT_EQ(cli.out(), "");
  ASSERT_EQ(sim.stop(), 0);

  EXPECT_EQ(sim.dumpValue(0, 13), "44");
  EXPECT_EQ(sim.dumpValue(0, 2), "123");
  EXPECT_EQ(sim.dumpValue(0, 3).substr(0, 1), "R");
  EXPECT_EQ(sim.dumpValue(0, 33), "9100");
  EXPECT_EQ(sim.dumpValue(0, 34), "9277");
  EXPECT_EQ(sim.dumpValue(0, 0), "7");
  EXPECT_EQ(sim.dumpValue(0, 26).substr(0, 1), "P");
  EXPECT_EQ(sim.dumpValue(0, 101), "5");
  // Values not named keep the radio's own; each set is stored and the radio restarted.
  EXPECT_EQ(sim.dumpValue(0, 30), "9027");
  const auto commands = sim.commands();
  // A set writes the whole set: the second one wrote back the 33 it had read.
  EXPECT_EQ(count(commands, "ATS13=33"), 2);
  EXPECT_EQ(count(commands, "AT&W"), 3);
  EXPECT_EQ(count(commands, "AT&R"), 3);
  const auto store = std::find(commands.begin(), commands.end(), "AT&W");
  ASSERT_NE(store, commands.end());
  EXPECT_EQ(*(store + 1), "AT&R");
}

TEST(CliSet, ARemoteRadioIsWrittenThroughTheLocalMaster) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  CliProcess cli(sim.comDir());
  ASSERT_EQ(cli.run({"set", "--remote", "2", "retries=77"}).status(), 0) << cli.err();
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_EQ(sim.dumpValue(2, 13), "77");
  EXPECT_NE(sim.dumpValue(0, 13), "77");
  // The write went over the air to radio 2: the last radio dialled before it.
  const auto commands = sim.commands();
  const auto write = std::find(commands.begin(), commands.end(), "ATS13=77");
  ASSERT_NE(write, commands.end());
  const auto dial = std::find_if(std::make_reverse_iterator(write), commands.rend(),
                                 [](const std::string& c) { return c.starts_with("ATD"); });
  ASSERT_NE(dial, commands.rend());
  EXPECT_EQ(*dial, "ATD2");
  EXPECT_NE(std::find(write, commands.end(), "AT&W"), commands.end());
}

TEST(CliSet, AValueTheRadioMayNotTakeSendsNothingAndExits2) {
  TempFile badJson(R"({"Retries": "12", "Flush Time": "7000"})", ".json");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"set", "Retries=300"}, "Retries: \"300\" is not a number from 0 to 255"},
      {{"set", "Group ID=0"}, "Group ID: \"0\" is not a number from 1 to 63"},
      {{"set", "Radio Mode=Boss"}, "Radio Mode: \"Boss\" is not one of Master, Slave, Repeater"},
      {{"set", "Colour=blue"}, "\"Colour\" is not a parameter"},
      {{"set", "s30=800.0"}, "s30: \"800.0\" is not a frequency from 902.2 to 927.7 MHz"},
      {{"set", "Start Time=25:00"}, "Start Time: \"25:00\" is not a time hh:mm"},
      {{"set", "--from", badJson.str()}, "Flush Time: \"7000\" is not a number from 0 to 6553"},
      {{"set", "Retries"}, "\"Retries\" is not NAME=VALUE"},
  };
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    CliProcess cli(sim.comDir());
    EXPECT_EQ(cli.run(c.args).status(), 2);
    EXPECT_NE(cli.err().find(c.message), std::string::npos) << cli.err();
  }
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_TRUE(sim.commands().empty());
}

// ---------------------------------------------------------------- autoconfig

// The search tries 9600, 19200, 38400, 4800, 2400, then 1200 (no parity, 8 data bits): a radio at
// 1200 baud answers the sixth "+++".
TEST(CliAutoconfig, ARadioAt1200BaudIsFoundAtTheSixthProbe) {
  TempFile net("[Local]\nid=3\n\n[Radio 3]\ntype=1\nbaud=1200\n", ".ini");
  SimProcess sim({"--network", net.str()});
  ASSERT_TRUE(sim.started());
  CliProcess cli(sim.comDir());
  ASSERT_EQ(cli.run({"autoconfig"}).status(), 0) << cli.err();
  EXPECT_EQ(cli.out(), "1200,8,n,1\t5\n");
  // Nothing but the six probes reached the radio.
  EXPECT_EQ(count(sim.commands(), "+++"), 6);
  EXPECT_EQ(sim.commands().size(), 6u);

  CliProcess json(sim.comDir());
  ASSERT_EQ(json.run({"autoconfig", "--json"}).status(), 0) << json.err();
  const Json j = Json::parse(json.out());
  EXPECT_EQ(j["baud"], 1200);
  EXPECT_EQ(j["parity"], "none");
  EXPECT_EQ(j["dataBits"], 8);
  EXPECT_EQ(j["stopBits"], 1);
  EXPECT_EQ(j["index"], 5);
}

TEST(CliAutoconfig, AMissingPortExits3) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  CliProcess cli(sim.comDir());
  EXPECT_EQ(cli.run({"autoconfig", "--port", "COM4"}).status(), 3);
  EXPECT_NE(cli.err().find("COM4: The communication port does not exist."), std::string::npos)
      << cli.err();
  EXPECT_EQ(cli.out(), "");
}

// ---------------------------------------------------------------- failures

TEST(CliFailures, ASilentRadioExits1) {
  TempFile net("[Local]\nid=7\n\n[Radio 7]\ntype=1\nbaud=2400\n", ".ini");
  SimProcess sim({"--network", net.str()});
  ASSERT_TRUE(sim.started());
  CliProcess cli(sim.comDir());
  EXPECT_EQ(cli.run({"get"}).status(), 1);
  EXPECT_NE(cli.err().find(kUnableRadio), std::string::npos) << cli.err();
  EXPECT_EQ(cli.out(), "");
}

TEST(CliFailures, APortThatVanishesIsLockedOrIsMissingExits3) {
  SimProcess sim({"--reply-delay-ms", "150"});
  ASSERT_TRUE(sim.started());
  CliProcess cli(sim.comDir());
  cli.start({"get"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sim.commands().size() < 5 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(sim.commands().size(), 5u);
  // While one command holds the port, another is kept off it and told by whom.
  CliProcess second(sim.comDir());
  EXPECT_EQ(second.run({"get"}).status(), 3);
  EXPECT_NE(second.err().find("(z70cli)"), std::string::npos) << second.err();
  sim.vanish();
  EXPECT_EQ(cli.finish().status(), 3);
  EXPECT_NE(cli.err().find("The communication port is no longer available."), std::string::npos)
      << cli.err();
  EXPECT_EQ(cli.out(), "");

  CliProcess missing(sim.comDir());
  EXPECT_EQ(missing.run({"get", "--port", "COM4"}).status(), 3);
  EXPECT_NE(missing.err().find("COM4: The communication port does not exist."), std::string::npos)
      << missing.err();
}

TEST(CliUsage, BadUsageExits2AndHelpExits0) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  const std::vector<std::vector<std::string>> bad = {{},
                                                     {"frobnicate"},
                                                     {"set"},
                                                     {"get", "--baud", "1234"},
                                                     {"get", "--json", "--text"},
                                                     {"get", "--remote", "300"},
                                                     {"monitor"},
                                                     {"set", "--from", "/nonexistent/record"}};
  for (const auto& args : bad) {
    CliProcess cli(sim.comDir());
    EXPECT_EQ(cli.run(args).status(), 2) << (args.empty() ? "(none)" : args[0]);
  }
  CliProcess help(sim.comDir());
  EXPECT_EQ(help.run({"set", "--help"}).status(), 0);
  EXPECT_NE(help.out().find("--from"), std::string::npos) << help.out();
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_TRUE(sim.commands().empty());
}

TEST(CliUsage, AnUnknownCommandIsNamedWithTheCommandsThereAre) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  CliProcess cli(sim.comDir());
  EXPECT_EQ(cli.run({"frobnicate", "--json"}).status(), 2);
  EXPECT_NE(cli.err().find("unknown command \"frobnicate\"; the commands are: ports get set"),
            std::string::npos)
      << cli.err();
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_TRUE(sim.commands().empty());
}

// Output that never reached its file is no success: a full disk as standard output.
TEST(CliOutput, AFullStandardOutputExitsWithTheIoStatusAndItsReason) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  const std::string project = projectOfRadio1(sim);
  CliProcess cli(sim.comDir());
  const std::vector<std::vector<std::string>> commands = {
      {"ports"},
      {"get"},
      {"project", "export", "--project", project, "--radio", "1"},
      // Would run for 50 cycles; the first record that cannot be written ends it.
      {"monitor", "--project", project, "--cycles", "50", "--json"},
      {"monitor", "--project", project, "--cycles", "50", "--csv"}};
  for (const auto& args : commands) {
    CliProcess full(sim.comDir());
    full.setOutput("/dev/full");
    EXPECT_EQ(full.run(args).status(), 74) << args[0] << ": " << full.err();
    const std::string err = full.err();
    const std::string said = "cannot write the standard output: No space left on device";
    EXPECT_NE(err.find(said), std::string::npos) << args[0] << ": " << err;
    EXPECT_EQ(err.find(said), err.rfind(said)) << "said once: " << err;
  }
  // Each monitor run stopped at its first record: far fewer dials than 50 cycles.
  ASSERT_EQ(sim.stop(), 0);
  const auto& commandsSeen = sim.commands();
  EXPECT_LT(std::count(commandsSeen.begin(), commandsSeen.end(), std::string("ATD1")), 10)
      << "the runs went on after their output failed";
}

// ---------------------------------------------------------------- diff, project, monitor

TEST(CliDiff, ShowsWhatDiffersBetweenFilesAndAgainstTheRadio) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  CliProcess cli(sim.comDir());
  ASSERT_EQ(cli.run({"get"}).status(), 0) << cli.err();
  std::string changed = cli.out();
  const auto at = changed.find("Retries=10");
  ASSERT_NE(at, std::string::npos) << changed;
  changed.replace(at, 10, "Retries=20");
  TempFile same(cli.out()), other(changed);

  EXPECT_EQ(cli.run({"diff", same.str(), other.str()}).status(), 0);
  EXPECT_EQ(cli.out(), "Retries: 10 -> 20\n");
  EXPECT_EQ(cli.run({"diff", other.str()}).status(), 0) << cli.err();
  EXPECT_EQ(cli.out(), "Retries: 20 -> 10\n");
  EXPECT_EQ(cli.run({"diff", same.str()}).status(), 0);
  EXPECT_EQ(cli.out(), "");
}

TEST(CliProject, ImportThenExportGivesBackWhatGetPrinted) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  const std::string project = (sim.comDir() / "net.Z70").string();
  CliProcess cli(sim.comDir());
  for (const char* id : {"1", "2"}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(cli.run({"get", "--remote", id, "--json"}).status(), 0) << cli.err();
    const std::string read = cli.out();
    TempFile record(read, ".json");
    ASSERT_EQ(cli.run({"project", "import", "--project", project, "--from", record.str()}).status(),
              0)
        << cli.err();
    ASSERT_EQ(
        cli.run({"project", "export", "--project", project, "--radio", id, "--json"}).status(), 0)
        << cli.err();
    EXPECT_EQ(Json::parse(cli.out()), Json::parse(read));
  }
  EXPECT_EQ(cli.run({"project", "export", "--project", project, "--radio", "9"}).status(), 2);
}

TEST(CliMonitor, TwoCyclesGiveTwoRecordsPerRadioInCsvAndJson) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  const std::string project = (sim.comDir() / "net.Z70").string();
  CliProcess cli(sim.comDir());
  for (const char* record : {"Radio ID=1\nRadio Type=QVE Z70\n", "Radio ID=2\n"}) {
    ASSERT_EQ(cli.run({"project", "import", "--project", project, "--from", "-"}, record).status(),
              0)
        << cli.err();
  }
  ASSERT_EQ(cli.run({"monitor", "--project", project, "--cycles", "2", "--csv"}).status(), 0)
      << cli.err();
  TempFile csv(cli.out(), ".csv");
  EXPECT_TRUE(pythonAccepts(R"(import csv, sys, collections
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
per = collections.Counter(r["radio"] for r in rows)
assert per == {"1": 2, "2": 2}, per
assert all(r["answered"] == "yes" and r["rssi"].startswith("-") for r in rows), rows
)",
                            csv.str()));
  ASSERT_EQ(cli.run({"monitor", "--project", project, "--cycles", "2", "--json"}).status(), 0)
      << cli.err();
  TempFile lines(cli.out(), ".jsonl");
  EXPECT_TRUE(pythonAccepts(R"(import json, sys, collections
recs = [json.loads(l) for l in open(sys.argv[1])]
per = collections.Counter(r["radio"] for r in recs)
assert per == {1: 2, 2: 2}, per
assert all(r["answered"] is True and r["voltage"] for r in recs), recs
import re
assert all(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z", r["time"]) for r in recs), recs
# After its first poll a radio has a learned time-out within the fixed 2500 ms.
assert all(isinstance(r["timeout-ms"], int) and 0 < r["timeout-ms"] <= 2500 for r in recs), recs
)",
                            lines.str()));
}

// Milliseconds of the day of a monitor record's time ("...THH:MM:SS.mmmZ").
int64_t msOfDay(const std::string& time) {
  const size_t t = time.find('T');
  if (t == std::string::npos || time.size() < t + 13) return -1;
  const int h = std::stoi(time.substr(t + 1, 2));
  const int m = std::stoi(time.substr(t + 4, 2));
  const int s = std::stoi(time.substr(t + 7, 2));
  const int ms = std::stoi(time.substr(t + 10, 3));
  return ((h * 60 + m) * 60 + s) * 1000LL + ms;
}

// Radio 1 answers each reply 0.2 to 2 s late, within the 2.5 s time-out; radio 2 is silent on
// its 3rd to 5th dial; radio 3 answers at once. Over 20 cycles radio 1 is never missed, and
// each value it gave is one the simulator sent for that register in that dial (no late reply
// was taken for a later read); radio 2 is marked on its first silent dial, then costs one short
// probe a cycle, and is read in full on the dial it answers again.
TEST(CliMonitor, LearnedTimeOutsKeepASlowRadioAndASilentOneShort) {
  TempFile net(
      "[Local]\nid=0\n[Radio 0]\ntype=0\nS3=MSTR\n"
      "[Radio 1]\ntype=1\njitter=200:2000\n"
      "[Radio 2]\ntype=1\ndropout=3:3\n"
      "[Radio 3]\ntype=1\n",
      ".ini");
  SimProcess sim({"--network", net.str()});
  ASSERT_TRUE(sim.started());
  const std::string project = (sim.comDir() / "net.Z70").string();
  CliProcess cli(sim.comDir());
  for (const char* record : {"Radio ID=1\n", "Radio ID=2\n", "Radio ID=3\n"}) {
    ASSERT_EQ(cli.run({"project", "import", "--project", project, "--from", "-"}, record).status(),
              0)
        << cli.err();
  }
  ASSERT_EQ(cli.run({"monitor", "--project", project, "--cycles", "20", "--json"}).status(), 0)
      << cli.err();
  std::map<int, std::vector<Json>> byRadio;
  std::vector<Json> all;
  {
    std::istringstream lines(cli.out());
    std::string line;
    while (std::getline(lines, line)) {
      all.push_back(Json::parse(line));
      byRadio[all.back()["radio"].get<int>()].push_back(all.back());
    }
  }
  ASSERT_EQ(byRadio[1].size(), 20u);
  ASSERT_EQ(byRadio[2].size(), 20u);

  // What the simulator sent radio 1 in each of its dials, per register read.
  std::vector<std::map<std::string, std::set<std::string>>> sent;
  {
    int remote = -1;
    std::string asked;
    for (const std::string& l : sim.log()) {
      if (l.rfind("= remote ", 0) == 0) {
        remote = std::stoi(l.substr(9));
        if (remote == 1) sent.emplace_back();
      } else if (l.rfind("= ", 0) == 0) {
        remote = -1;
      } else if (l.rfind("< ", 0) == 0) {
        asked = l.substr(2);
      } else if (l.rfind("> ", 0) == 0 && remote == 1 && l != "> OK") {
        sent.back()[asked].insert(l.substr(2));
      }
    }
  }
  ASSERT_GE(sent.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE("radio 1, poll " + std::to_string(i + 1));
    const Json& r = byRadio[1][i];
    EXPECT_EQ(r["answered"], true);
    EXPECT_EQ(sent[i]["ATS10?"].count(r["rssi"].get<std::string>()), 1u) << r.dump();
    EXPECT_EQ(sent[i]["ATS16?"].count(r["voltage"].get<std::string>()), 1u) << r.dump();
    EXPECT_EQ(sent[i]["ATS17?"].count(r["temperature"].get<std::string>()), 1u) << r.dump();
    EXPECT_LE(r["timeout-ms"].get<int>(), 2500);
  }

  // Radio 2: answered, answered, then not on dials 3 to 5, answered again from dial 6.
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE("radio 2, poll " + std::to_string(i + 1));
    EXPECT_EQ(byRadio[2][i]["answered"], i < 2 || i > 4);
  }
  EXPECT_FALSE(byRadio[2][5]["voltage"].get<std::string>().empty());
  // Its turn (from radio 1's record, given as radio 2's turn began, to its own) after the
  // first miss: under a second.
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    if (all[i]["radio"] != 1 || all[i + 1]["radio"] != 2) continue;
    const size_t poll = static_cast<size_t>(
        std::count_if(all.begin(), all.begin() + static_cast<long>(i) + 1,
                      [](const Json& j) { return j["radio"] == 2; }));
    if (poll != 3 && poll != 4) continue;  // its 4th and 5th polls: the probes
    int64_t turn = msOfDay(all[i + 1]["time"]) - msOfDay(all[i]["time"]);
    if (turn < 0) turn += 86400000;
    EXPECT_LE(turn, 1000) << "probe " << poll + 1;
  }
  // The simulator saw one "ATI" for each probe, then a full read on dial 6.
  std::vector<std::vector<std::string>> dialsOf2;
  {
    bool in2 = false;
    for (const std::string& c : sim.commands()) {
      if (c.rfind("ATD", 0) == 0) {
        in2 = c == "ATD2";
        if (in2) dialsOf2.emplace_back();
        continue;
      }
      if (in2) dialsOf2.back().push_back(c);
    }
  }
  ASSERT_GE(dialsOf2.size(), 6u);
  EXPECT_EQ(dialsOf2[3], (std::vector<std::string>{"ATI"}));
  EXPECT_EQ(dialsOf2[4], (std::vector<std::string>{"ATI"}));
  EXPECT_EQ(dialsOf2[5], (std::vector<std::string>{"ATI", "ATS1?", "ATS8?", "ATS10?", "ATS12?",
                                                   "ATS16?", "ATS17?"}));
}

TEST(CliMonitor, AnInterruptEndsMonitoringCleanly) {
  SimProcess sim;
  ASSERT_TRUE(sim.started());
  const std::string project = projectOfRadio1(sim);
  CliProcess cli(sim.comDir());
  cli.start({"monitor", "--project", project, "--json"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto lineCount = [&cli] {
    const std::string out = cli.out();
    return std::count(out.begin(), out.end(), '\n');
  };
  while (lineCount() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  cli.signal(SIGINT);
  EXPECT_EQ(cli.finish().status(), 0) << cli.err();
  std::istringstream lines(cli.out());
  std::string line;
  int records = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(Json::parse(line)["radio"], 1);
    ++records;
  }
  EXPECT_GE(records, 2);
  // The port is free again: the lock went with the monitoring.
  CliProcess next(sim.comDir());
  EXPECT_EQ(next.run({"get"}).status(), 0) << next.err();
}

}  // namespace
}  // namespace z70::test
