/*
 * Runs RadioSim behind a PtyServer inside the test process and drives it through the symlink the
 * server publishes. A test may adjust a Network first; start() then builds the simulator from it,
 * hooks up the log and starts the server, and SlavePort opens link() and sets the line before any
 * bytes are sent. Replies are checked on the port, and events that send nothing are checked in
 * log_, which the simulator's callback fills while the test goes on.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "SlavePort.h"
#include "tests/support/WaitUntil.h"
#include "tools/radiosim/PtyServer.h"

namespace fs = std::filesystem;

namespace z70::radiosim {
namespace {

// The simulator in-process on a real pseudo-terminal, talked to through the slave with termios.
class PtyServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/z70-radiosim-pty-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    // The server was built on *sim_, so it goes before the simulator. Both are reset here because
    // log_ and logMutex_ are declared after them and would be destroyed first, although the log
    // callback uses them.
    server_.reset();
    sim_.reset();
    fs::remove_all(dir_);
  }
  void start(Network n = Network::demo(), bool wireSpeed = false) {
    sim_ = std::make_unique<RadioSim>(std::move(n));
    sim_->setLog([this](const std::string& l) {
      std::lock_guard lock(logMutex_);
      log_.push_back(l);
    });
    PtyServer::Options o;
    o.comDir = dir_ / "com";
    o.comName = "COM3";
    o.wireSpeed = wireSpeed;
    server_ = std::make_unique<PtyServer>(*sim_, o);
    std::string error;
    // A failed ASSERT leaves only start(), not the test that called it.
    ASSERT_TRUE(server_->start(&error)) << error;
  }
  fs::path link() const { return dir_ / "com" / "COM3"; }
  // Returns a copy made under the lock, so callers can walk through it while new lines are added.
  std::vector<std::string> log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  // Polls until the line appears, and searches everything logged since start(). A line that
  // occurred earlier matches at once, so a test needs distinct texts to tell events apart.
  bool logHas(const std::string& line) {
    return test::waitUntil([&] {
      for (const auto& l : log()) {
        if (l == line) return true;
      }
      return false;
    });
  }

  fs::path dir_;
  std::unique_ptr<RadioSim> sim_;
  std::unique_ptr<PtyServer> server_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(PtyServerTest, ServesTheRadiosOnThePublishedPort) {
  start();
  ASSERT_TRUE(fs::is_symlink(link()));
  EXPECT_EQ(fs::read_symlink(link()), server_->slavePath());
  EXPECT_EQ(server_->linkPath(), link());

  SlavePort port(link());
  ASSERT_TRUE(port.isOpen());
  ASSERT_TRUE(port.configure(B9600));
  ASSERT_TRUE(port.send("+++\r"));
  EXPECT_EQ(port.readLines(1), "OK\r\n");
  ASSERT_TRUE(port.send("ATI\rATS3?\r"));
  EXPECT_EQ(port.readLines(4), "QVE Z70 V2.14\r\nOK\r\nMSTR\r\nOK\r\n");
  ASSERT_TRUE(port.send("ATD2\r"));
  EXPECT_EQ(port.readLines(1), "OK\r\n");
  ASSERT_TRUE(port.send("ATS1?\r\n"));  // a line feed is ignored
  EXPECT_EQ(port.readLines(2), "2\r\nOK\r\n");

  server_->stop();
  EXPECT_FALSE(fs::exists(fs::symlink_status(link())));
  EXPECT_TRUE(port.waitHangUp());
}

TEST_F(PtyServerTest, SeesTheSettingsTheProgramSets) {
  start();
  SlavePort port(link());
  ASSERT_TRUE(port.configure(B19200, true));
  // Packet mode reports the change without any data.
  EXPECT_TRUE(test::waitUntil([&] { return server_->portSettings() == SerialSettings{19200, 2}; }));

  // The radio is at 9600/1. The first case differs in speed and stop bits, the second in speed
  // only, the third in stop bits only.
  struct Case {
    speed_t speed;
    bool twoStop;
    const char* mismatch;
  } wrong[] = {{B19200, true, "! serial settings mismatch: port 19200/2, radio 9600/1"},
               {B1200, false, "! serial settings mismatch: port 1200/1, radio 9600/1"},
               {B9600, true, "! serial settings mismatch: port 9600/2, radio 9600/1"}};
  for (const Case& c : wrong) {
    SCOPED_TRACE(c.mismatch);
    ASSERT_TRUE(port.configure(c.speed, c.twoStop));
    ASSERT_TRUE(port.send("+++\r"));
    EXPECT_TRUE(logHas(c.mismatch));
  }
  // Nothing was sent for those: the first bytes now are the answer at the right settings.
  ASSERT_TRUE(port.configure(B9600, false));
  ASSERT_TRUE(port.send("+++\r"));
  EXPECT_EQ(port.readLines(1), "OK\r\n");
}

TEST_F(PtyServerTest, MismatchGivesGarbageWhenTheRadioSaysSo) {
  Network n = Network::demo();
  n.local()->mismatch = Mismatch::Garbage;
  start(std::move(n));
  SlavePort port(link());
  ASSERT_TRUE(port.configure(B2400));
  ASSERT_TRUE(port.send("+++\r"));
  // readLines() would wait for line ends that garbage never brings, so this takes whatever arrives
  // until the port falls quiet.
  std::string bytes = port.readSome();
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find_first_of("\r\n"), std::string::npos);
}

TEST_F(PtyServerTest, PortCanBeClosedAndOpenedAgain) {
  start();
  {
    SlavePort port(link());
    ASSERT_TRUE(port.configure(B9600));
    ASSERT_TRUE(port.send("+++\r"));
    EXPECT_EQ(port.readLines(1), "OK\r\n");
  }
  // The first SlavePort was closed at the end of its block. No +++ is sent this time, so the
  // answer to ATS0? shows that the radio stayed in command mode across the reopening.
  SlavePort again(link());
  ASSERT_TRUE(again.isOpen());
  ASSERT_TRUE(again.configure(B9600));
  ASSERT_TRUE(again.send("ATS0?\r"));
  EXPECT_EQ(again.readLines(2), "12\r\nOK\r\n");
}

TEST_F(PtyServerTest, WireSpeedDeliversTheSameBytes) {
  Network n = Network::demo();
  // The local radio is now at 38400 instead of 9600, and the port below must be set to the same
  // speed to get an answer.
  n.local()->preset(20, "38400");
  n.local()->save();
  n.local()->reset();
  // Only the bytes are compared with wire speed on; their timing is not measured.
  start(std::move(n), true);
  SlavePort port(link());
  ASSERT_TRUE(port.configure(B38400));
  ASSERT_TRUE(port.send("+++\rATI\r"));
  EXPECT_EQ(port.readLines(3), "OK\r\nQVE Z70 V2.14\r\nOK\r\n");
}

TEST_F(PtyServerTest, StopInterruptsASlowReply) {
  Network n = Network::demo();
  n.local()->fault = Fault::Slow;
  start(std::move(n));
  SlavePort port(link());
  ASSERT_TRUE(port.configure(B9600));
  ASSERT_TRUE(port.send("+++\r"));
  // The log shows the reply before its bytes reach the port, so from here on stop() meets a reply
  // that is still pending.
  ASSERT_TRUE(logHas("> OK"));
  server_->stop();  // must not hang on the pending reply
  EXPECT_FALSE(server_->running());
  // The hang-up ends readSome() early, so an empty result does not cost its full timeout.
  EXPECT_EQ(port.readSome(), "");
}

TEST_F(PtyServerTest, VanishClosesThePortUnderTheProgram) {
  start();
  SlavePort port(link());
  ASSERT_TRUE(port.configure(B9600));
  ASSERT_TRUE(port.send("+++\r"));
  EXPECT_EQ(port.readLines(1), "OK\r\n");
  std::string slave = server_->slavePath();
  server_->vanish();
  EXPECT_FALSE(fs::exists(fs::symlink_status(link())));
  EXPECT_TRUE(port.waitHangUp());
  // With the other side gone the write itself fails, which send() reports as false.
  EXPECT_FALSE(port.send("ATI\r"));
}

TEST_F(PtyServerTest, StaleLinkIsReplacedAnotherFileIsNot) {
  fs::create_directories(dir_ / "com");
  // The target does not exist, so the link is dangling, like one left behind by a server that
  // could not clean up.
  fs::create_symlink("/dev/pts/nonexistent", link());
  start();
  EXPECT_EQ(fs::read_symlink(link()), server_->slavePath());
  server_->stop();

  // stop() has removed the link, so this creates a regular file instead of writing through the
  // link into a terminal.
  std::ofstream(link()) << "not a port";
  RadioSim sim(Network::demo());
  PtyServer other(sim, PtyServer::Options{dir_ / "com", "COM3", false});
  std::string error;
  EXPECT_FALSE(other.start(&error));
  EXPECT_NE(error.find("not a symlink"), std::string::npos) << error;
  // The refused start must leave the foreign file in place.
  EXPECT_TRUE(fs::is_regular_file(link()));
}

}  // namespace
}  // namespace z70::radiosim
