#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace z70::test {

// z70cli run as a process with a COM folder: its exit status and what it wrote on stdout and
// stderr. start() and finish() let a test act on the simulator while the command runs.
class CliProcess {
 public:
  // comDir: the value of Z70_COM_DIR for the command.
  explicit CliProcess(std::filesystem::path comDir);
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Runs the command to its end.
  CliProcess& run(const std::vector<std::string>& args, const std::string& stdinText = "");
  void start(const std::vector<std::string>& args);
  // Sends a signal to the command started last.
  void signal(int sig);
  // Waits for the command started last.
  CliProcess& finish();

  // Sends the standard output of the next commands to this file instead of the one out() reads
  // (e.g. /dev/full).
  void setOutput(std::filesystem::path file) { outTarget_ = std::move(file); }

  int status() const { return status_; }
  // The command started last, while it runs; -1 after finish().
  int pid() const { return pid_; }
  std::string out() const;
  std::string err() const;

  static std::filesystem::path executable();

 private:
  std::filesystem::path comDir_;
  std::filesystem::path outFile_, errFile_, inFile_;
  std::filesystem::path outTarget_;  // empty: outFile_
  int pid_ = -1;
  int status_ = -1;
};

}  // namespace z70::test
