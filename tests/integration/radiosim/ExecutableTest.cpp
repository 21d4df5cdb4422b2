/*
 * Runs the radiosim binary as a child process and checks it from outside, by its standard output,
 * exit status, port symlink, log and dump. A serving test calls spawn() with its arguments, talks
 * through SlavePort to the link in the COM directory, sends a signal, and lets wait() collect the
 * exit status before it looks at the dump. The fixture tracks one child in pid_ and one pipe in
 * out_, so a second spawn() in the same test needs wait() and a close of out_ first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SlavePort.h"
#include "platform/IniFile.h"
#include "tests/support/WaitUntil.h"
#include "tools/radiosim/Network.h"

extern char** environ;

namespace fs = std::filesystem;

namespace z70::radiosim {
namespace {

// The radiosim executable, run as the end-to-end tests run it.
class Executable : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/z70-radiosim-exe-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    // wait() sets pid_ back to -1 once the child is reaped, so this catches only a child left over
    // by a test that failed early. The check also matters because kill() with -1 would signal
    // every process it may reach.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    fs::remove_all(dir_);
  }

  // Starts radiosim; returns the first line it prints (the slave's path).
  std::string spawn(std::vector<std::string> args) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made as descriptor 1 stays open across exec, while both original pipe ends close
    // there because of O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::vector<std::string> all = {RADIOSIM_EXE};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of all, which therefore must not change until posix_spawn
    // has returned.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, RADIOSIM_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The write end is closed in this process by now, so read() reports end of file as soon as the
    // child is gone.
    out_ = pipeFds[0];
    if (rc != 0) {
      // pid_ has no defined value after a failed spawn, and TearDown must not kill by it.
      pid_ = -1;
      return "";
    }
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      // The short timeout only brings the loop back to its deadline check. A child that exits
      // silently makes poll return for the hang-up, read() then gives 0, and the result is "".
      if (::poll(&p, 1, 100) <= 0) continue;
      char c;
      // Reading single bytes takes nothing beyond the newline, so readRest() can continue exactly
      // behind the first line.
      if (::read(out_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line.push_back(c);
    }
    return line;
  }

  // Everything the process prints from here to its end.
  std::string readRest() {
    std::string text;
    char buf[4096];
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      // Ends at end of file or after 10 s of silence, whichever comes first.
      if (::poll(&p, 1, 10000) <= 0) break;
      ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
  }

  // Waits for the process to end; its exit status, or -1.
  int wait() {
    int status = 0;
    // With WNOHANG waitpid gives 0 while the child still runs, so the condition holds only once it
    // has been reaped.
    const bool ended = test::waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    // pid_ stays set here, which leaves the kill to TearDown.
    if (!ended) return -1;
    pid_ = -1;
    // A child that died from a signal has no exit status and gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Opens the file anew on each call, so a test can poll it while radiosim is still writing; a
  // missing file gives no lines.
  std::vector<std::string> logLines() const {
    std::ifstream in(dir_ / "sim.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  std::vector<std::string> standardArgs() const {
    return {"--com-dir", (dir_ / "com").string(),     "--log", (dir_ / "sim.log").string(),
            "--dump",    (dir_ / "sim.dump").string()};
  }

  fs::path dir_;
  pid_t pid_ = -1;
  int out_ = -1;
};

TEST_F(Executable, ServesUntilTerminatedThenDumpsAndRemovesThePort) {
  std::string slave = spawn(standardArgs());
  ASSERT_FALSE(slave.empty());
  fs::path link = dir_ / "com" / "COM1";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), slave);

  SlavePort port(link);
  ASSERT_TRUE(port.configure(B9600));
  // The first ATS13 goes to the local radio. ATD2 switches to radio 2, which gets the second ATS13
  // and AT&W, and ATD switches back. Of the seven commands six answer OK; ATH only returns to data
  // mode.
  ASSERT_TRUE(port.send("+++\rATS13=33\rATD2\rATS13=44\rAT&W\rATD\rATH\r"));
  EXPECT_EQ(port.readLines(6), "OK\r\nOK\r\nOK\r\nOK\r\nOK\r\nOK\r\n");
  // Every event is in the log the moment it happens.
  const std::vector<std::string> expected = {"< +++",  "= local",    "> OK",  "< ATS13=33", "> OK",
                                             "< ATD2", "= remote 2", "> OK",  "< ATS13=44", "> OK",
                                             "< AT&W", "> OK",       "< ATD", "= local",    "> OK",
                                             "< ATH",  "= data mode"};
  std::vector<std::string> lines;
  // ATH sends no reply that readLines() could wait for, so the log is polled until all 17 lines
  // are there.
  test::waitUntil([&] {
    lines = logLines();
    return lines.size() >= expected.size();
  });
  EXPECT_EQ(lines, expected);

  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(wait(), 0);
  // symlink_status looks at the link itself. Plain exists(link) would follow it and be false for a
  // dangling link too, hiding one that was left behind.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  IniFile dump(dir_ / "sim.dump");
  EXPECT_EQ(dump.readString("Radio 0", "S13", ""), "33");  // not stored, but in effect
  EXPECT_EQ(dump.readString("Radio 2", "S13", ""), "44");
  EXPECT_EQ(dump.readString("Radio 0", "S3", ""), "MSTR");
  EXPECT_EQ(dump.readSections().size(), 10u);
}

TEST_F(Executable, SigUsr1MakesThePortVanish) {
  std::vector<std::string> args = standardArgs();
  args.insert(args.end(), {"--com", "COM4"});
  std::string slave = spawn(args);
  ASSERT_FALSE(slave.empty());
  fs::path link = dir_ / "com" / "COM4";
  SlavePort port(link);
  ASSERT_TRUE(port.configure(B9600));
  ASSERT_TRUE(port.send("+++\r"));
  EXPECT_EQ(port.readLines(1), "OK\r\n");

  ASSERT_EQ(::kill(pid_, SIGUSR1), 0);
  EXPECT_TRUE(port.waitHangUp());
  EXPECT_EQ(wait(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  // Leaving through SIGUSR1 still writes the dump.
  EXPECT_TRUE(IniFile(dir_ / "sim.dump").sectionExists("Radio 0"));
}

TEST_F(Executable, NetworkFileAndComDirFromTheEnvironment) {
  fs::path net = dir_ / "net.ini";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // radiosim reads it.
  std::ofstream(net) << "[Local]\nid=5\n[Radio 5]\ntype=2\nbaud=4800\nstopbits=2\n";
  ::setenv("Z70_COM_DIR", (dir_ / "envcom").c_str(), 1);
  // The child gets environ as it is during this call, so the variable must be set before it and
  // may be unset right after.
  std::string slave = spawn({"--network", net.string(), "--dump", (dir_ / "d.ini").string()});
  ::unsetenv("Z70_COM_DIR");
  ASSERT_FALSE(slave.empty());
  SlavePort port(dir_ / "envcom" / "COM1");
  // Speed and stop bits have to match baud=4800 and stopbits=2 in the network file.
  ASSERT_TRUE(port.configure(B4800, true));
  ASSERT_TRUE(port.send("+++\rATI\rATS1?\r"));
  EXPECT_EQ(port.readLines(5), "OK\r\nQV Z70 1.32\r\nOK\r\n5\r\nOK\r\n");
  ASSERT_EQ(::kill(pid_, SIGINT), 0);
  EXPECT_EQ(wait(), 0);
  EXPECT_EQ(IniFile(dir_ / "d.ini").readSections(), std::vector<std::string>{"Radio 5"});
}

TEST_F(Executable, GeneratesANetworkFileThatItThenServes) {
  const std::string first = spawn({"--generate-network", "254", "--seed", "9"});
  // spawn() dropped the newline that ended the first line, so it is put back.
  const std::string text = first + "\n" + readRest();
  EXPECT_EQ(wait(), 0);
  EXPECT_EQ(first.rfind("; ", 0), 0u) << first;
  fs::path net = dir_ / "big.ini";
  std::ofstream(net) << text;
  std::string error;
  auto n = Network::load(net, &error);
  ASSERT_TRUE(n) << error;
  // Asking for 254 gives 255 radios, and 254 is also an address that ATD reaches below.
  EXPECT_EQ(n->radios().size(), 255u);
  ::close(out_);
  // Keeps TearDown from closing a stale descriptor number if the next spawn() fails early.
  out_ = -1;

  std::vector<std::string> args = standardArgs();
  args.insert(args.end(), {"--network", net.string()});
  ASSERT_FALSE(spawn(args).empty());
  SlavePort port(dir_ / "com" / "COM1");
  ASSERT_TRUE(port.configure(B9600));
  ASSERT_TRUE(port.send("+++\rATD254\rATS1?\rATD\r"));
  EXPECT_EQ(port.readLines(5), "OK\r\nOK\r\n254\r\nOK\r\nOK\r\n");
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(wait(), 0);
  EXPECT_EQ(IniFile(dir_ / "sim.dump").readSections().size(), 255u);
}

TEST_F(Executable, RefusesBadArgumentsAndBadNetworks) {
  fs::path bad = dir_ / "bad.ini";
  std::ofstream(bad) << "[Radio 0]\ntype=7\n";
  // The test above accepts 254 as a network size, so 255 is the first value beyond it.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--seed"},
      {"--seed", "x"},
      {"--reply-delay-ms", "-5"},
      {"--generate-network", "0"},
      {"--generate-network", "255"},
      {"--generate-network", "x"},
      {"--network", bad.string()},
      {"--network", (dir_ / "missing.ini").string()}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    EXPECT_EQ(spawn(args), "");
    // An empty first line could also mean that nothing was started; exit status 2 shows that
    // radiosim itself refused.
    EXPECT_EQ(wait(), 2);
    ::close(out_);
    out_ = -1;
  }
}

}  // namespace
}  // namespace z70::radiosim
