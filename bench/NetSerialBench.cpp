// A full read of the local radio ("&Get Local Radio Parameters") through a serial device server
// on loopback (the simulator's RFC 2217 server, replies paced at wire speed), against the same
// read on the simulator's pseudo-terminal and against the time the bytes need on the wire.
// The real network device, serial link, COM port window and monitor thread; the bench thread
// is the UI thread. Target: the network path within 10 % of the pseudo-terminal's time plus
// one 100 ms receive step (the machine's jitter).

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fakes/FakeMainWindowLink.h"
#include "fakes/FakePortPresence.h"
#include "fakes/ScriptedDialogs.h"
#include "integration/link/SimLinkRig.h"
#include "link/PollExec.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "platform/posix/NetSerialDevice.h"
#include "serial/NetworkPortList.h"
#include "serial/PortWindow.h"
#include "serial/SerialLink.h"
#include "support/SimLog.h"
#include "tools/radiosim/NetServer.h"

namespace {

using namespace std::chrono;
using namespace z70;

radiosim::Network localRadio(int type, int baud) {
  radiosim::Network network;
  auto& local = network.add(0, type);
  local.preset(3, "MSTR");
  local.preset(20, std::to_string(baud));
  local.save();
  local.reset();
  network.setLocalSlot(0);
  return network;
}

struct Result {
  double seconds = 0;
  long bytes = 0;
  bool completed = false;
};

// Through the RFC 2217 server: the program's port on a network port of the settings.
Result overRfc2217(int type, int baud) {
  radiosim::RadioSim sim(localRadio(type, baud));
  std::vector<std::string> log;
  std::mutex m;
  sim.setLog([&](const std::string& l) {
    std::lock_guard g(m);
    log.push_back(l);
  });
  radiosim::NetServer server(sim, radiosim::NetServer::Kind::Rfc2217);
  server.setWireSpeed(true);
  std::string error;
  if (!server.start(0, &error)) {
    std::fprintf(stderr, "server: %s\n", error.c_str());
    return {};
  }
  const char* key = "\\Software\\Test\\NetBench";
  MemorySettingsStore settings;
  NetworkPortList(settings, key).put({"Bench", *parsePortUrl(server.url())});
  auto& v = settings.user(key);
  v.strings["ComPort"] = "Bench";
  v.strings["Baud rate"] = std::to_string(baud);
  v.strings["Parity"] = "None";
  v.integers["Data Bits"] = 8;
  v.integers["Stop Bits"] = 1;

  QueueUiDispatcher ui;
  test::ScriptedDialogs dialogs;
  test::FakeMainWindowLink main;
  fakes::FakePortPresence presence;
  NetSerialDevice device(ui);
  SerialLink link(device, &dialogs);
  TPort port(link, presence, settings, key, ui, dialogs);
  PollExec exec(ui, dialogs, link, main, TlinkTiming{});
  exec.createMonitor();
  port.FormCreate();
  Result r;
  if (!device.isOpen()) {
    std::fprintf(stderr, "type %d at %d: the network port did not open\n", type, baud);
  } else {
    ui.pumpFor(milliseconds(300));
    {
      std::lock_guard g(m);
      log.clear();
    }
    const auto start = steady_clock::now();
    exec.startGetLocalParamsTask({{0, type}});
    r.completed =
        ui.pumpUntil([&] { return dialogs.count() > 0; }, seconds(120)) &&
        dialogs.texts() == std::vector<std::string>{"Get Local Radio Parameters complete"};
    r.seconds = duration<double>(steady_clock::now() - start).count();
    ui.pumpFor(milliseconds(100));
    std::lock_guard g(m);
    r.bytes = z70::test::wireBytes(log);
  }
  exec.terminateMonitor();
  exec.monitor()->waitForEnd();
  device.close();
  ui.processEvents();
  server.stop();
  return r;
}

// The same read on the pseudo-terminal.
Result overPty(int type, int baud) {
  test::SimLinkRig::Config config;
  config.baud = baud;
  config.wireSpeed = true;
  config.rxWait = milliseconds(100);
  config.timing = TlinkTiming{};
  test::SimLinkRig rig(localRadio(type, baud), config);
  if (!rig.ready()) return {};
  rig.ui.pumpFor(milliseconds(300));
  rig.clearSimLog();
  const auto start = steady_clock::now();
  rig.exec->startGetLocalParamsTask({{0, type}});
  Result r;
  r.completed = rig.pumpUntil([&] { return rig.dialogs.count() > 0; }, seconds(120));
  r.seconds = duration<double>(steady_clock::now() - start).count();
  rig.ui.pumpFor(milliseconds(100));
  r.bytes = z70::test::wireBytes(rig.simLog());
  return r;
}

}  // namespace

int main() {
  std::printf("%-5s %-6s %9s %9s %9s %8s %10s  %s\n", "type", "baud", "rfc2217", "pty", "wire(s)",
              "bytes", "net/wire", "verdict");
  bool allWithin = true;
  for (int baud : {9600, 38400}) {
    for (int type = 0; type < 3; ++type) {
      const Result net = overRfc2217(type, baud);
      const Result pty = overPty(type, baud);
      const double wire = static_cast<double>(net.bytes) * 10.0 / baud;
      const bool within = net.completed && pty.completed && net.seconds <= 1.1 * pty.seconds + 0.1;
      allWithin = allWithin && within;
      std::printf("%-5d %-6d %9.3f %9.3f %9.3f %8ld %10.2f  %s\n", type, baud, net.seconds,
                  pty.seconds, wire, net.bytes, wire > 0 ? net.seconds / wire : 0,
                  !net.completed || !pty.completed ? "FAILED"
                  : within                         ? "within target"
                                                   : "over target");
    }
  }
  return allWithin ? 0 : 1;
}
