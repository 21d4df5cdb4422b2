#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"
#include "tools/radiosim/Network.h"
#include "tools/radiosim/PtyServer.h"
#include "tools/radiosim/RadioSim.h"

namespace z70::test {

// The radio simulator in this process, serving COM1 of a COM folder on a pseudo-terminal: a
// private temporary one (removed at the end) or the caller's. Keeps its log and counts its dials; the simulator's
// thread writes them, any thread reads them. For rigs that need the simulator's objects or a
// live count (benchmarks); tests of the program as a user runs it use SimProcess.
class PtySim {
 public:
  struct Options {
    bool wireSpeed = false;  // each byte sent after its time on the wire
    radiosim::RadioSim::Options sim{};
    // Not empty: the COM folder to serve in, the caller's (another simulator may take the
    // name after this one's port vanished).
    std::filesystem::path comDir{};
  };

  explicit PtySim(radiosim::Network network, Options options);
  explicit PtySim(radiosim::Network network) : PtySim(std::move(network), Options{}) {}
  ~PtySim();
  PtySim(const PtySim&) = delete;
  PtySim& operator=(const PtySim&) = delete;

  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  const std::filesystem::path& comDir() const { return dir_; }
  radiosim::RadioSim& sim() { return sim_; }
  radiosim::PtyServer& server() { return *server_; }
  const radiosim::PtyServer& server() const { return *server_; }

  // The log lines kept so far; off, lines are counted but not kept (a long run's memory).
  std::vector<std::string> log() const;
  void clearLog();
  void keepLog(bool on);
  // Commands the simulator received ("< " lines, without the prefix), in order.
  std::vector<std::string> commands() const;
  // The simulator received this command.
  bool received(const std::string& command) const;
  // ATD commands received in all, and those that dialled radio id.
  int dials() const;
  int dialsTo(int id) const;

 private:
  void take(const std::string& line);

  std::filesystem::path dir_;
  bool ownDir_;
  radiosim::RadioSim sim_;
  std::unique_ptr<radiosim::PtyServer> server_;
  bool started_ = false;
  std::string error_;
  mutable std::mutex m_;
  bool keep_ = true;
  std::vector<std::string> log_;
  int dials_ = 0;
  std::map<int, int> dialsTo_;
};

// The port settings under key for the simulator's port: COM1 at baud, 8N1, auto-configure off.
void presetPort(MemorySettingsStore& settings, const std::string& key, int baud);

}  // namespace z70::test
