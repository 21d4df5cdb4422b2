// Network monitoring through the program's forms (Program on a queue dispatcher, the real
// serial device, COM port window and monitor thread) against the radio simulator sending at
// wire speed, 9600 baud, a network of a master, repeaters and slaves with a project file that
// lists them all.
//
// Default run, the figures of a monitoring run:
//   - time per radio of the poll cycle beside the wire time of its bytes; target 1.3 times the
//     wire time plus the monitor thread's two 100 ms step pauses per radio;
//   - the project writes of one cycle (every radio's monitor values filed and flushed) timed on
//     their own, as a share of the cycle; target under 10 %;
//   - the resident size after one whole cycle of 254 radios; target 80 MB;
//   - the CPU time of the UI thread (this thread) per cycle.
// --minutes N [--radios K]: the long run. Monitors for N minutes and prints, after every cycle,
// the bytes the heap holds and the resident size; exits 1 when the heap grew after the first
// cycle by more than 1 MB.

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "project/Project.h"
#include "radio/ParmNumbers.h"
#include "support/HeadlessProgramRig.h"
#include "support/SimLog.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of live heap bytes (its runtime exports it; GCC ships no header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

constexpr int kBaud = 9600;
constexpr double kStepPauses = 0.2;  // two monitor thread steps per radio

// Every 16th radio is a repeater; the slaves after it hang on it.
bool isRepeater(int id) {
  return id % 16 == 1;
}
int attachedTo(int id) {
  if (isRepeater(id)) return 0;
  return id - (id - 1) % 16;
}

z70::radiosim::Network network(int radios) {
  z70::radiosim::Network n;
  auto& master = n.add(0, 0);
  master.preset(3, "MSTR");
  master.preset(20, std::to_string(kBaud));
  master.save();
  master.reset();
  n.setLocalSlot(0);
  for (int id = 1; id <= radios; ++id) {
    auto& r = n.add(id, 1);
    r.preset(3, isRepeater(id) ? "RPTR" : "SLAV");
    r.preset(7, isRepeater(id) ? "NO" : "YES");
    r.preset(8, "0");
    r.preset(10, std::to_string(-60 - id % 40));
    r.preset(12, std::to_string(attachedTo(id)));
    r.preset(16, "13.2");
    r.preset(17, std::to_string(20 + id % 15));
  }
  return n;
}

std::string projectText(int radios) {
  std::string text = "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n";
  for (int id = 0; id <= radios; ++id) {
    const std::string n = std::to_string(id);
    const char* mode = id == 0 ? "Master" : isRepeater(id) ? "Repeater" : "Slave";
    text += "[Radio" + n + "]\r\nRadio ID=" + n + "\r\nRadio Name=R" + n + "\r\nRadio Mode=" +
            mode + "\r\nRoaming=" + (id == 0 || isRepeater(id) ? "No" : "Yes") + "\r\n";
  }
  return text;
}

double threadCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The bytes the heap holds for the program now.
long heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long>(mallinfo2().uordblks);
#endif
}

class Bench {
 public:
  explicit Bench(int radios)
      : radios_(radios), rig_(network(radios), kBaud, z70::test::PtySim::Options{true}) {
    const fs::path project = rig_.sim.comDir() / "net.Z70";
    std::ofstream(project, std::ios::binary) << projectText(radios);
    rig_.sim.keepLog(false);
    if (!rig_.sim.started()) std::fprintf(stderr, "simulator: %s\n", rig_.sim.error().c_str());
    rig_.start({project.string()});
  }

  bool ready() { return rig_.ready() && w().currentProject(); }
  z70::TTopoConfig& w() { return rig_.window(); }

  void startMonitoring() { w().autoDiscovery->click(); }
  void stopMonitoring() {
    w().autoDiscovery->click();
    rig_.pumpUntil([&] { return !w().autoDiscovery->checked(); }, seconds(30));
  }
  // Pumps until the master's slot has been dialled n times in all (n - 1 whole cycles).
  bool untilCycleStarts(int n) {
    return rig_.pumpUntil([&] { return rig_.sim.dialsTo(0) >= n; }, seconds(3600));
  }
  void keepLog(bool on) {
    rig_.sim.keepLog(on);
    rig_.sim.clearLog();
  }
  std::vector<std::string> log() { return rig_.sim.log(); }
  bool anyBox() const { return rig_.app.dialogs.count() > 0; }
  std::vector<std::string> boxes() const { return rig_.app.dialogs.texts(); }

  // The project writes one cycle makes: every radio's monitor values filed, the last radio's
  // flushed. changed: every radio reports another master than the file holds (each radio's
  // section is rewritten, the worst case); otherwise the values the run just filed (the
  // steady state of a network that does not change).
  double projectWritesOfOneCycle(bool changed) {
    z70::Tproject* project = w().currentProject();
    const auto t0 = steady_clock::now();
    for (int id = 0; id <= radios_; ++id) {
      const int master = changed ? attachedTo(id) + 1 : attachedTo(id);
      project->storeReply(id, z70::pnMasterID, 0, "0");
      project->storeReply(id, z70::pnRssi, -70, "-70");
      project->storeReply(id, z70::pnAttachedMaster, master, std::to_string(master));
      project->storeReply(id, z70::pnSupplyVoltage, 13, "13.2");
      project->storeReply(id, z70::pnTemperature, 25, "25");
    }
    project->flushReplies();
    return duration<double>(steady_clock::now() - t0).count();
  }

 private:
  int radios_;
  z70::test::HeadlessProgramRig rig_;
};

int benchmark() {
  bool ok = true;
  {
    constexpr int kRadios = 40;
    Bench b(kRadios);
    if (!b.ready()) {
      std::fprintf(stderr, "the port or the project did not open\n");
      return 1;
    }
    b.startMonitoring();
    if (!b.untilCycleStarts(1)) return 1;
    // One whole cycle, measured from the master's dial to its next one.
    b.keepLog(true);
    const auto t0 = steady_clock::now();
    const double cpu0 = threadCpuSeconds();
    if (!b.untilCycleStarts(2)) return 1;
    const double cycle = duration<double>(steady_clock::now() - t0).count();
    const double cpu = threadCpuSeconds() - cpu0;
    const long bytes = z70::test::wireBytes(b.log());
    b.keepLog(false);
    b.stopMonitoring();
    const int polled = kRadios + 1;
    const double wirePerRadio = static_cast<double>(bytes) * 10.0 / kBaud / polled;
    const double perRadio = cycle / polled;
    const double target = 1.3 * wirePerRadio + kStepPauses;
    const double steady = b.projectWritesOfOneCycle(false);
    const double writes = b.projectWritesOfOneCycle(true);
    std::printf("poll cycle of %d radios at %d baud: %.3f s\n", polled, kBaud, cycle);
    std::printf("  per radio %.3f s, wire %.3f s, target %.3f s, ratio to wire+pauses %.2f  %s\n",
                perRadio, wirePerRadio, target, perRadio / (wirePerRadio + kStepPauses),
                perRadio <= target ? "within target" : "over target");
    std::printf("  project writes of one cycle, every section rewritten: %.4f s = %.2f %% of the "
                "cycle (target < 10 %%)  %s\n",
                writes, 100.0 * writes / cycle, writes < 0.1 * cycle ? "within target" : "over target");
    std::printf("  project writes of one cycle, values unchanged: %.4f s\n", steady);
    std::printf("  UI thread CPU %.3f s per cycle (%.1f %% of the cycle)\n", cpu, 100.0 * cpu / cycle);
    if (b.anyBox()) std::printf("  boxes shown: %zu (first: %s)\n", b.boxes().size(), b.boxes()[0].c_str());
    ok = ok && perRadio <= target && writes < 0.1 * cycle;
  }
  {
    constexpr int kRadios = 254;
    Bench b(kRadios);
    if (!b.ready()) return 1;
    b.startMonitoring();
    if (!b.untilCycleStarts(2)) return 1;
    const long rss = residentKb();
    b.stopMonitoring();
    std::printf("resident size after one cycle of %d radios: %.1f MB (target 80 MB)  %s\n",
                kRadios + 1, rss / 1024.0, rss <= 80 * 1024 ? "within target" : "over target");
    ok = ok && rss <= 80 * 1024;
  }
  return ok ? 0 : 1;
}

int longRun(int minutes, int radios) {
  Bench b(radios);
  if (!b.ready()) {
    std::fprintf(stderr, "the port or the project did not open\n");
    return 1;
  }
  b.startMonitoring();
  const auto end = steady_clock::now() + std::chrono::minutes(minutes);
  long firstHeap = -1;
  long maxGrowth = 0;
  for (int cycle = 1; steady_clock::now() < end; ++cycle) {
    if (!b.untilCycleStarts(cycle + 1)) return 1;
    const long heap = heapBytes();
    if (firstHeap < 0) firstHeap = heap;
    maxGrowth = std::max(maxGrowth, heap - firstHeap);
    std::printf("cycle %d: heap %.2f MB, resident %.1f MB\n", cycle, heap / 1048576.0,
                residentKb() / 1024.0);
    std::fflush(stdout);
  }
  b.stopMonitoring();
  std::printf("heap growth after the first cycle: %.3f MB; boxes: %zu\n", maxGrowth / 1048576.0,
              b.boxes().size());
  return maxGrowth > 1048576 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int minutes = 0;
  int radios = 254;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--radios") == 0) radios = std::atoi(argv[i + 1]);
  }
  return minutes > 0 ? longRun(minutes, radios) : benchmark();
}
