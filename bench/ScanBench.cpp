// "Scan Network..." through the program's forms (Program on a queue dispatcher, the real serial
// device, COM port window and monitor thread) against the radio simulator sending at wire
// speed, 9600 baud: a generated network of a master and 10 remote radios, a project that lists
// only the master, so the scan dials all 254 other IDs. Prints the seconds from the command to
// the results window, the IDs dialled, the radios offered and the time per silent ID.
// Target: the whole scan under 60 s.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/NetworkScan.h"
#include "app/Program.h"
#include "support/HeadlessProgramRig.h"
#include "tools/radiosim/NetworkGenerator.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

constexpr int kBaud = 9600;
constexpr int kRemotes = 10;
constexpr double kTargetSeconds = 60.0;

}  // namespace

int main() {
  std::string error;
  std::optional<z70::radiosim::Network> network;
  {
    // The generated network goes through its file, as radiosim --network reads it.
    const fs::path dir =
        fs::temp_directory_path() / ("z70-scan-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "net.ini") << z70::radiosim::generateNetworkText(kRemotes, 3);
    network = z70::radiosim::Network::load(dir / "net.ini", &error);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  if (!network) {
    std::fprintf(stderr, "network: %s\n", error.c_str());
    return 2;
  }
  z70::test::HeadlessProgramRig rig(std::move(*network), kBaud, z70::test::PtySim::Options{true});
  if (!rig.sim.started()) {
    std::fprintf(stderr, "simulator: %s\n", rig.sim.error().c_str());
    return 2;
  }
  const fs::path project = rig.sim.comDir() / "net.Z70";
  std::ofstream(project, std::ios::binary)
      << "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n"
         "[Radio0]\r\nRadio ID=0\r\nRadio Name=Hub\r\nRadio Mode=Master\r\n";
  rig.start({project.string()});
  z70::TTopoConfig& w = rig.window();
  if (!rig.ready() || !w.currentProject()) {
    std::fprintf(stderr, "the program did not open its port or the project\n");
    return 2;
  }
  int status = 0;
  z70::TscanResults& results = w.networkScan().results();
  const auto start = steady_clock::now();
  w.scanNetwork->click();
  const bool ended = rig.pumpUntil([&] { return results.visible(); }, seconds(600));
  const double secs = duration<double>(steady_clock::now() - start).count();
  const int dialled = rig.sim.dials();
  const size_t offered = results.rowCount();
  std::printf("scan of %d IDs (network of %d remote radios, %d baud, wire speed)\n", dialled,
              kRemotes, kBaud);
  std::printf("  seconds            %.1f (target < %.0f)\n", secs, kTargetSeconds);
  std::printf("  radios offered     %zu\n", offered);
  std::printf("  seconds per ID     %.3f\n", dialled ? secs / dialled : 0.0);
  for (const auto& t : rig.app.dialogs.texts()) std::printf("  box: %s\n", t.c_str());
  if (!ended || offered != static_cast<size_t>(kRemotes)) status = 1;
  if (secs >= kTargetSeconds) status = 1;
  return status;
}
