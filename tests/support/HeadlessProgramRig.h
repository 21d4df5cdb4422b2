#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "tests/support/PtySim.h"
#include "tests/support/SimProgram.h"

namespace z70 {
class TTopoConfig;
}

namespace z70::test {

// The program without a toolkit against the radio simulator in this process: Program on a
// queue dispatcher (the creating thread is the UI thread and pumps it), the real serial device,
// COM port window and monitor thread, its port set to the simulator's COM1 at the given baud.
// For benchmarks, which need the simulator's live counts; tests use ProgramRig.
class HeadlessProgramRig {
 public:
  HeadlessProgramRig(radiosim::Network network, int baud, PtySim::Options simOptions);
  ~HeadlessProgramRig();

  // Starts the program with this command line (after its name) and lets the monitor thread
  // settle into its loop. A file the command line names may be put in sim.comDir() first.
  void start(std::vector<std::string> args = {});
  // The simulator runs and the program's port is open.
  bool ready();
  TTopoConfig& window() { return app.program->mainWindow(); }
  bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    return ui.pumpUntil(pred, limit);
  }

  QueueUiDispatcher ui;
  PtySim sim;
  MemorySettingsStore settings;
  SimProgram app;
};

}  // namespace z70::test
