// Monitoring with learned reply time-outs: the real link stack (serial device, COM port window,
// receive path, monitor thread, poll executor) against the radio simulator sending at wire
// speed, 9600 baud, with the program's own receive step (100 ms) and step pause (100 ms).
//
// Two runs of a generated network of N remotes (default 254): every radio answering, and the
// same network with K of them (default 25, spread over the list) out of reach. After a first
// cycle (a radio's first miss gets every attempt) it times the next cycles and prints:
//   - the cycle of each run and their ratio; target: at most 1.2;
//   - what a silent radio costs per cycle after its first miss (its dial to the next dial);
//     target: at most 1 s;
//   - the cycle per answering radio beside its wire time plus the two 100 ms step pauses.
// Usage: bench_monitor_timeouts [--remotes N] [--unreachable K] [--cycles C]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "integration/link/SimLinkRig.h"

namespace {

using namespace std::chrono;
using z70::test::SimLinkRig;

constexpr int kBaud = 9600;

z70::radiosim::Network network(int remotes, const std::set<int>& unreachable) {
  z70::radiosim::Network n;
  auto& master = n.add(0, 0);
  master.preset(3, "MSTR");
  n.setLocalSlot(0);
  for (int id = 1; id <= remotes; ++id) {
    auto& r = n.add(id, 1);
    r.preset(3, "SLAV");
    r.reachable = unreachable.count(id) == 0;
  }
  return n;
}

struct RunResult {
  double cycleS = 0;                // mean measured cycle
  double silentCostS = 0;           // mean cost of a silent radio after its first miss
  double wireBytesPerAnswered = 0;  // bytes on the wire of one answered poll, both ways
  bool ok = false;
};

RunResult run(int remotes, const std::set<int>& unreachable, int cycles) {
  RunResult out;
  SimLinkRig::Config config;
  config.baud = kBaud;
  config.wireSpeed = true;
  config.rxWait = milliseconds(100);
  config.timing = z70::TlinkTiming{milliseconds(100), milliseconds(31000)};
  SimLinkRig rig(network(remotes, unreachable), config);
  if (!rig.ready()) {
    std::fprintf(stderr, "rig: %s\n", rig.why().c_str());
    return out;
  }
  z70::TpollArray radios;
  for (int id = 1; id <= remotes; ++id) radios.push_back({id, 1});
  rig.exec->startMonitorTask(radios);
  // One warm-up cycle, then the measured ones; the first radio's next dial closes the last.
  const size_t wanted = static_cast<size_t>(remotes) * static_cast<size_t>(cycles + 1) + 1;
  const auto limit = hours(3);
  if (!rig.pumpUntil([&] { return rig.main.polls().size() >= wanted; }, duration_cast<milliseconds>(limit))) {
    std::fprintf(stderr, "monitoring stopped early: %s\n", rig.why().c_str());
    return out;
  }
  const std::vector<z70::TpollRecord> polls = rig.main.polls();
  rig.exec->stopMonitorTask();
  rig.pumpUntil([&] { return rig.main.cleanups() == 1; }, seconds(30));

  const auto at = [&](size_t i) { return polls[i].time; };
  const size_t first = static_cast<size_t>(remotes);  // the second cycle's first poll
  const size_t last = first + static_cast<size_t>(remotes) * static_cast<size_t>(cycles);
  out.cycleS = duration<double>(at(last) - at(first)).count() / cycles;
  double silent = 0;
  int silentCount = 0;
  for (size_t i = first; i < last; ++i) {
    if (unreachable.count(polls[i].radioId) == 0) continue;
    silent += duration<double>(at(i + 1) - at(i)).count();
    ++silentCount;
  }
  out.silentCostS = silentCount ? silent / silentCount : 0;

  // Bytes of one answered poll: its commands with their CR, its replies with CR LF.
  const std::vector<std::string> log = rig.simLog();
  long bytes = 0;
  int dials = 0;
  bool counting = false;
  for (const std::string& l : log) {
    if (l.rfind("= remote ", 0) == 0) {
      const int id = std::atoi(l.c_str() + 9);
      counting = unreachable.count(id) == 0;
      if (counting) ++dials;
    }
    if (!counting) continue;
    if (l.rfind("< ", 0) == 0) bytes += static_cast<long>(l.size()) - 2 + 1;
    if (l.rfind("> ", 0) == 0) bytes += static_cast<long>(l.size()) - 2 + 2;
  }
  out.wireBytesPerAnswered = dials ? static_cast<double>(bytes) / dials : 0;
  out.ok = true;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int remotes = 254;
  int unreachableCount = 25;
  int cycles = 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--remotes")) remotes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--unreachable")) unreachableCount = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--cycles")) cycles = std::atoi(argv[i + 1]);
  }
  if (remotes < 2 || remotes > 254 || unreachableCount < 0 || unreachableCount >= remotes ||
      cycles < 1) {
    std::fprintf(stderr, "usage: %s [--remotes 2..254] [--unreachable K] [--cycles C]\n", argv[0]);
    return 2;
  }
  std::set<int> unreachable;
  for (int k = 0; k < unreachableCount; ++k)
    unreachable.insert(1 + (k * remotes) / unreachableCount + remotes / (2 * unreachableCount));

  std::printf("network: %d remotes, %zu unreachable, %d measured cycles, %d baud, wire speed\n",
              remotes, unreachable.size(), cycles, kBaud);
  const RunResult all = run(remotes, {}, cycles);
  if (!all.ok) return 1;
  std::printf("all answering:     cycle %.2f s (%.3f s a radio)\n", all.cycleS,
              all.cycleS / remotes);
  const RunResult some = run(remotes, unreachable, cycles);
  if (!some.ok) return 1;
  std::printf("%zu unreachable:   cycle %.2f s\n", unreachable.size(), some.cycleS);
  const double ratio = some.cycleS / all.cycleS;
  std::printf("ratio: %.3f (target <= 1.2) %s\n", ratio, ratio <= 1.2 ? "ok" : "MISSED");
  std::printf("silent radio after its first miss: %.3f s a cycle (target <= 1 s) %s\n",
              some.silentCostS, some.silentCostS <= 1.0 ? "ok" : "MISSED");
  const double wireS = all.wireBytesPerAnswered * 10.0 / kBaud;
  std::printf("answering radio: %.3f s a cycle; wire %.3f s (%.0f bytes) + step pauses 0.200 s "
              "= %.3f s (x%.2f)\n",
              all.cycleS / remotes, wireS, all.wireBytesPerAnswered, wireS + 0.2,
              (all.cycleS / remotes) / (wireS + 0.2));
  return ratio <= 1.2 && some.silentCostS <= 1.0 ? 0 : 1;
}
