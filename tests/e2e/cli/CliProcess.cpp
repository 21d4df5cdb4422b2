/*
 * Runs the command line program as a child process with its standard streams redirected to files.
 * run() writes the input file, then start() forks and finish() waits and keeps the exit status;
 * out() and err() read the files back. Only one child is tracked, in pid_, so each start() needs
 * its finish() before the next.
 */
#include "e2e/cli/CliProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace z70::test {

namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

CliProcess::CliProcess(std::filesystem::path comDir) : comDir_(std::move(comDir)) {
  // The process id separates test processes sharing a folder, the serial separates objects within
  // one: cli-812-0.out, then cli-812-1.out.
  static int serial = 0;
  const std::string stem = "cli-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  outFile_ = comDir_ / (stem + ".out");
  errFile_ = comDir_ / (stem + ".err");
  inFile_ = comDir_ / (stem + ".in");
}

CliProcess::~CliProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::filesystem::path CliProcess::executable() {
  return Z70_CLI_EXE;
}

void CliProcess::start(const std::vector<std::string>& args) {
  // The child opens this file without O_CREAT, so a start() without run() needs an empty one.
  if (!std::filesystem::exists(inFile_)) std::ofstream(inFile_).flush();
  const std::string exe = executable().string();
  std::vector<std::string> argv{exe};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setenv("Z70_COM_DIR", comDir_.c_str(), 1);
    const int in = ::open(inFile_.c_str(), O_RDONLY);
    const int out = outTarget_.empty()
                        ? ::open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                        : ::open(outTarget_.c_str(), O_WRONLY);
    const int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    ::execv(exe.c_str(), cargv.data());
    ::_exit(127);
  }
}

void CliProcess::signal(int sig) {
  if (pid_ > 0) ::kill(pid_, sig);
}

CliProcess& CliProcess::finish() {
  int st = 0;
  // A normal exit gives its own code, a signal 128 plus its number: SIGTERM, 15, becomes 143.
  if (pid_ > 0 && ::waitpid(pid_, &st, 0) == pid_)
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  pid_ = -1;
  return *this;
}

CliProcess& CliProcess::run(const std::vector<std::string>& args, const std::string& stdinText) {
  std::ofstream(inFile_, std::ios::binary) << stdinText;
  start(args);
  return finish();
}

std::string CliProcess::out() const {
  return slurp(outFile_);
}

std::string CliProcess::err() const {
  return slurp(errFile_);
}

}  // namespace z70::test
