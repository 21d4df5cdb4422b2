// A full read of the local radio ("&Get Local Radio Parameters") of each radio type at 9600
// and 38400 baud against the radio simulator, which sends its replies at wire speed. Prints the
// time taken beside the time the bytes of the same dialogue need on the wire, and the target:
// 1.3 times the wire time plus the three 100 ms pauses of the monitor thread's steps.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "integration/link/SimLinkRig.h"
#include "support/SimLog.h"

namespace {

using namespace std::chrono;
using z70::test::SimLinkRig;

struct Result {
  int type;
  int baud;
  double seconds;
  long bytes;
  double wireSeconds;
  bool completed;
};

Result run(int type, int baud) {
  z70::radiosim::Network network;
  auto& local = network.add(0, type);
  local.preset(3, "MSTR");
  local.preset(20, std::to_string(baud));
  local.save();
  local.reset();
  network.setLocalSlot(0);

  SimLinkRig::Config config;
  config.baud = baud;
  config.wireSpeed = true;
  config.rxWait = milliseconds(100);  // the program's own waits
  config.timing = z70::TlinkTiming{};
  SimLinkRig rig(std::move(network), config);
  if (!rig.ready()) {
    std::fprintf(stderr, "type %d at %d: the port did not open: %s\n", type, baud,
                 rig.why().c_str());
    return {type, baud, 0, 0, 0, false};
  }
  rig.ui.pumpFor(milliseconds(300));  // let the thread settle into its loop
  rig.clearSimLog();

  const auto start = steady_clock::now();
  rig.exec->startGetLocalParamsTask({{0, type}});
  const bool done = rig.pumpUntil([&] { return rig.dialogs.count() > 0; }, seconds(120));
  const double taken = duration<double>(steady_clock::now() - start).count();
  rig.ui.pumpFor(milliseconds(100));  // the hang-up reaches the simulator's log

  const long bytes = z70::test::wireBytes(rig.simLog());
  const double wire = static_cast<double>(bytes) * 10.0 / baud;
  const bool ok = done && rig.dialogs.texts() ==
                              std::vector<std::string>{"Get Local Radio Parameters complete"};
  return {type, baud, taken, bytes, wire, ok};
}

}  // namespace

int main() {
  std::printf("%-6s %-6s %10s %8s %10s %10s %7s  %s\n", "type", "baud", "taken(s)", "bytes",
              "wire(s)", "target(s)", "ratio", "verdict");
  bool allWithin = true;
  for (int baud : {9600, 38400}) {
    for (int type = 0; type < 3; ++type) {
      const Result r = run(type, baud);
      const double target = 1.3 * r.wireSeconds + 0.3;
      const bool within = r.completed && r.seconds <= target;
      allWithin = allWithin && within;
      std::printf("%-6d %-6d %10.3f %8ld %10.3f %10.3f %7.2f  %s\n", r.type, r.baud, r.seconds,
                  r.bytes, r.wireSeconds, target, r.wireSeconds > 0 ? r.seconds / r.wireSeconds : 0,
                  !r.completed ? "FAILED"
                  : within     ? "within target"
                               : "over target");
    }
  }
  return allWithin ? 0 : 1;
}
