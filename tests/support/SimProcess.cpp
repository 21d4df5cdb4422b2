/*
 * Runs the simulator executable as a child process in a temporary folder and learns about it
 * through a pipe, signals and files. launch() forks it, reads the slave path and then the server
 * URLs from its standard output, and waits for the COM name to appear in the folder. The folder
 * outlives stop() and restart(), so log and dump can still be read after the process has ended;
 * the destructor removes it.
 */
#include "tests/support/SimProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/IniFile.h"
#include "tests/support/WaitUntil.h"

namespace z70::test {

namespace fs = std::filesystem;

fs::path SimProcess::executable() {
  return fs::path(Z70_RADIOSIM_EXE);
}

SimProcess::SimProcess(std::vector<std::string> extraArgs, std::string com)
    : extraArgs_(std::move(extraArgs)), com_(std::move(com)) {
  char tmpl[] = "/tmp/z70-sim-XXXXXX";
  // Without a folder nothing is launched: pid_ stays -1, started() is false and the destructor has
  // nothing to remove.
  if (!mkdtemp(tmpl)) return;
  dir_ = tmpl;
  launch();
}

void SimProcess::restart() {
  stop();
  slave_.clear();
  urls_.clear();
  launch();
}

void SimProcess::launch() {
  const std::vector<std::string>& extraArgs = extraArgs_;
  const std::string& com = com_;
  std::vector<std::string> args = {
      executable().string(), "--com-dir", dir_.string(),      "--com", com, "--log",
      logFile().string(),    "--dump",    dumpFile().string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // execv wants a null-terminated array of pointers; these point into args, which lives until
    // the new program replaces this one.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit leaves out the exit handlers and stream buffers copied
    // from the test process.
    _exit(127);
  }
  // With its own write end open, the parent would never see end of file if the child died before
  // printing.
  close(out[1]);
  // The simulator prints its slave's path once it serves.
  std::string line;
  // One byte at a time, so nothing after the newline is swallowed; the URLs follow on the same
  // pipe.
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  slave_ = line;
  // Then one URL per network server.
  int servers = 0;
  // Counts option names, not their values: {"--tcp-port", "0"} makes one line to wait for.
  for (const auto& a : extraArgs) servers += a == "--rfc2217-port" || a == "--tcp-port";
  for (int i = 0; i < servers; ++i) {
    line.clear();
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    if (!line.empty()) urls_.push_back(line);
  }
  close(out[0]);
  waitUntil([&] { return fs::exists(dir_ / com); });
}

std::string SimProcess::url(const std::string& scheme) const {
  for (const auto& u : urls_)
    if (u.rfind(scheme + "://", 0) == 0) return u;
  return {};
}

SimProcess::~SimProcess() {
  stop();
  std::error_code ec;
  // Setting Z70_KEEP_SIM_DIR, to whatever value, keeps the folder for a look after the test.
  if (!dir_.empty() && !std::getenv("Z70_KEEP_SIM_DIR")) fs::remove_all(dir_, ec);
}

std::vector<std::string> SimProcess::log() const {
  std::vector<std::string> lines;
  std::ifstream in(logFile());
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

std::vector<std::string> SimProcess::commands() const {
  std::vector<std::string> out;
  for (auto& l : log())
    if (l.rfind("< ", 0) == 0) out.push_back(l.substr(2));
  return out;
}

int SimProcess::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, &status_, 0);
    // Forgetting the pid makes a second stop() return the stored status without signalling a
    // process that may have been given the same number.
    pid_ = -1;
  }
  return status_;
}

void SimProcess::vanish() {
  if (pid_ > 0) {
    kill(pid_, SIGUSR1);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
}

std::string SimProcess::dumpValue(int radioId, int reg) const {
  IniFile ini(dumpFile());
  return ini.readString("Radio " + std::to_string(radioId), "S" + std::to_string(reg), "");
}

fs::path writeNetworkFile(const fs::path& dir, const std::string& text) {
  fs::path p = dir / "network.ini";
  std::ofstream(p) << text;
  return p;
}

}  // namespace z70::test
