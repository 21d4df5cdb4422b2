#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace z70::test {

// The radio simulator executable, run for one test in a private COM folder. Tests assert on
// what reached the radio: its log and its register dump.
class SimProcess {
 public:
  // Extra arguments are passed to radiosim as they stand (e.g. {"--network", file}).
  explicit SimProcess(std::vector<std::string> extraArgs = {}, std::string com = "COM1");
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool started() const { return pid_ > 0 && !slave_.empty(); }
  const std::filesystem::path& comDir() const { return dir_; }
  const std::string& slavePath() const { return slave_; }
  std::filesystem::path logFile() const { return dir_ / "radiosim.log"; }
  std::filesystem::path dumpFile() const { return dir_ / "radiosim.dump"; }

  // The log lines so far.
  std::vector<std::string> log() const;
  // Only the commands the radio received ("< " lines, without the prefix).
  std::vector<std::string> commands() const;
  // The URLs of the network servers asked for with --rfc2217-port / --tcp-port, in that order.
  const std::vector<std::string>& urls() const { return urls_; }
  // The URL of the server of this scheme ("rfc2217" or "tcp"); empty when none runs.
  std::string url(const std::string& scheme) const;
  // SIGTERM, then waits; the dump is written then. Returns the exit status.
  int stop();
  // SIGUSR1: the port vanishes under the program.
  void vanish();
  // The radio comes back: a new simulator with the same arguments serves the same COM name.
  void restart();
  // A register value from the dump (after stop()), "" when absent.
  std::string dumpValue(int radioId, int reg) const;

  static std::filesystem::path executable();

 private:
  void launch();

  std::vector<std::string> extraArgs_;
  std::string com_;
  std::filesystem::path dir_;
  std::string slave_;
  std::vector<std::string> urls_;
  int pid_ = -1;
  int status_ = -1;
};

// Writes a network file into dir and returns its path.
std::filesystem::path writeNetworkFile(const std::filesystem::path& dir, const std::string& text);

}  // namespace z70::test
