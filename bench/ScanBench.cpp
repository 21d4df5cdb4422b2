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
#include <mutex>
#include <string>

#include "app/BrandProfile.h"
#include "app/NetworkScan.h"
#include "app/Program.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/Clock.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"
#include "tools/radiosim/NetworkGenerator.h"
#include "tools/radiosim/PtyServer.h"
#include "tools/radiosim/RadioSim.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

constexpr const char* kExecutable = "/opt/z70/bin/z70config";
constexpr int kBaud = 9600;
constexpr int kRemotes = 10;
constexpr double kTargetSeconds = 60.0;

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("z70-scan-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "net.ini") << z70::radiosim::generateNetworkText(kRemotes, 3);
  std::ofstream(dir / "net.Z70", std::ios::binary)
      << "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n"
         "[Radio0]\r\nRadio ID=0\r\nRadio Name=Hub\r\nRadio Mode=Master\r\n";
  std::string error;
  auto network = z70::radiosim::Network::load(dir / "net.ini", &error);
  if (!network) {
    std::fprintf(stderr, "network: %s\n", error.c_str());
    return 2;
  }
  z70::radiosim::RadioSim sim(std::move(*network));
  std::mutex m;
  int dials = 0;
  sim.setLog([&](const std::string& line) {
    if (line.rfind("< ATD", 0) == 0 && line.size() > 5) {
      std::lock_guard g(m);
      ++dials;
    }
  });
  z70::radiosim::PtyServer server(sim, z70::radiosim::PtyServer::Options{dir, "COM1", true});
  if (!server.start(&error)) {
    std::fprintf(stderr, "simulator: %s\n", error.c_str());
    return 2;
  }

  z70::QueueUiDispatcher ui;
  z70::test::ScriptedDialogs dialogs;
  z70::SystemClock clock;
  z70::MemorySettingsStore settings;
  const std::string key = z70::TbrandProfile::forExecutablePath(kExecutable).settingsKey;
  auto& values = settings.user(key);
  values.strings["ComPort"] = "COM1";
  values.strings["Baud rate"] = std::to_string(kBaud);
  values.strings["Parity"] = "None";
  values.integers["Data Bits"] = 8;
  values.integers["Stop Bits"] = 1;
  values.integers["autoConfig"] = 0;
  z70::ComPortResolver::Options where;
  where.comDir = dir.string();
  z70::PosixPortPresence presence{z70::ComPortResolver(where)};
  z70::PosixSerialDevice serial(ui, z70::ComPortResolver(where), dir.string());
  int status = 0;
  {
    z70::Program program(z70::Program::Services{
        settings, dialogs, clock, ui, serial, presence, kExecutable, {(dir / "net.Z70").string()}});
    program.start();
    ui.pumpFor(milliseconds(300));
    z70::TTopoConfig& w = program.mainWindow();
    if (!program.serialLink().device().isOpen() || !w.currentProject()) {
      std::fprintf(stderr, "the program did not open its port or the project\n");
      status = 2;
    } else {
      z70::TscanResults& results = w.networkScan().results();
      const auto start = steady_clock::now();
      w.scanNetwork->click();
      const bool ended = ui.pumpUntil([&] { return results.visible(); }, seconds(600));
      const double secs = duration<double>(steady_clock::now() - start).count();
      int dialled = 0;
      {
        std::lock_guard g(m);
        dialled = dials;
      }
      const size_t offered = results.rowCount();
      std::printf("scan of %d IDs (network of %d remote radios, %d baud, wire speed)\n", dialled,
                  kRemotes, kBaud);
      std::printf("  seconds            %.1f (target < %.0f)\n", secs, kTargetSeconds);
      std::printf("  radios offered     %zu\n", offered);
      std::printf("  seconds per ID     %.3f\n", dialled ? secs / dialled : 0.0);
      for (const auto& t : dialogs.texts()) std::printf("  box: %s\n", t.c_str());
      if (!ended || offered != static_cast<size_t>(kRemotes)) status = 1;
      if (secs >= kTargetSeconds) status = 1;
    }
  }
  ui.processEvents();
  server.stop();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
