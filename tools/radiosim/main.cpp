// radiosim: stands in for the radios on a COM port. See README.md beside this file.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "tools/radiosim/NetServer.h"
#include "tools/radiosim/NetworkGenerator.h"
#include "tools/radiosim/PtyServer.h"
#include "tools/radiosim/RadioSim.h"
#include "tools/radiosim/Usage.h"

using namespace z70::radiosim;

namespace {

// Takes a whole decimal number of zero or more. strtol stops at the first character it cannot use,
// so "12x" leaves end at the x and is refused, as is "-1". Empty text is refused first, because
// strtol would return 0 for it with end at the terminator.
std::optional<long> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 0) return std::nullopt;
  return v;
}

// Returns the exit status, so that main can report and leave in one statement.
int usage(const std::string& why) {
  std::cerr << "radiosim: " << why << "\n" << kRadiosimUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  PtyServer::Options portOptions;
  RadioSim::Options simOptions;
  std::string networkFile, logFile, dumpFile;
  std::optional<long> rfc2217Port, tcpPort, generate;
  // Read before the arguments, so that --com-dir overrides the environment.
  if (const char* dir = std::getenv("Z70_COM_DIR")) portOptions.comDir = dir;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances the loop's own i, so the value is not taken for an option next. It is not
    // inspected: "--log --dump" logs to a file named --dump.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kRadiosimUsage;
      return 0;
    } else if (arg == "--wire-speed") {
      portOptions.wireSpeed = true;
    } else if (arg == "--com-dir" || arg == "--com" || arg == "--network" || arg == "--log" ||
               arg == "--dump" || arg == "--reply-delay-ms" || arg == "--seed" ||
               arg == "--flood" || arg == "--rfc2217-port" || arg == "--tcp-port" ||
               arg == "--generate-network") {
      auto v = value();
      if (!v) return usage(arg + " needs a value");
      if (arg == "--com-dir") portOptions.comDir = *v;
      if (arg == "--com") portOptions.comName = *v;
      if (arg == "--network") networkFile = *v;
      if (arg == "--log") logFile = *v;
      if (arg == "--dump") dumpFile = *v;
      if (arg == "--reply-delay-ms" || arg == "--seed" || arg == "--flood" ||
          arg == "--rfc2217-port" || arg == "--tcp-port" || arg == "--generate-network") {
        // Ranges are checked on the long, before the casts to int below.
        auto n = number(*v);
        if (!n) return usage(arg + " needs a number");
        if ((arg == "--rfc2217-port" || arg == "--tcp-port") && *n > 65535) {
          return usage(arg + " needs a port from 0 to 65535");
        }
        if (arg == "--generate-network" && (*n < 1 || *n > 254)) {
          return usage(arg + " needs a number of remote radios from 1 to 254");
        }
        if (arg == "--generate-network") {
          generate = *n;
        } else if (arg == "--rfc2217-port") {
          rfc2217Port = *n;
        } else if (arg == "--tcp-port") {
          tcpPort = *n;
        } else if (arg == "--flood") {
          // With --flood 0 the rate is 0 and no flood runs from the start.
          portOptions.floodRate = static_cast<int>(*n);
          portOptions.floodAtStart = *n > 0;
        } else if (arg == "--seed") {
          simOptions.seed = static_cast<unsigned>(*n);
        } else {
          // What remains here is --reply-delay-ms. A new numeric option needs its name in both
          // conditions above and a branch of its own, or it would set the delay.
          simOptions.replyDelayMs = static_cast<int>(*n);
        }
      }
    } else {
      return usage("unknown argument " + arg);
    }
  }

  // Waits for the end of the loop, so a --seed after --generate-network still counts. The flush
  // comes before the test of the stream, so a failed write shows in the exit status.
  if (generate) {
    std::cout << generateNetworkText(static_cast<int>(*generate), simOptions.seed) << std::flush;
    return std::cout ? 0 : 1;
  }

  Network network;
  if (networkFile.empty()) {
    network = Network::demo();
  } else {
    std::string error;
    auto loaded = Network::load(networkFile, &error);
    if (!loaded) {
      std::cerr << "radiosim: " << error << "\n";
      return 2;
    }
    network = std::move(*loaded);
  }
  if (portOptions.comDir.empty()) {
    std::cerr << "radiosim: no --com-dir and no Z70_COM_DIR: the port is not published\n";
  }

  RadioSim sim(std::move(network), simOptions);
  std::ofstream log;
  if (!logFile.empty()) {
    log.open(logFile, std::ios::out | std::ios::trunc);
    if (!log) {
      std::cerr << "radiosim: cannot write " << logFile << "\n";
      return 2;
    }
    // Flushed line by line, so the file can be followed while the simulator runs.
    sim.setLog([&log](const std::string& line) { log << line << '\n' << std::flush; });
  }

  // Signals are taken by sigwait below; the server thread must not receive them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGUSR2);
  // A new thread inherits the signal mask of its creator, so this has to come before the servers
  // start. A signal that arrives during startup stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  PtyServer server(sim, portOptions);
  std::string error;
  if (!server.start(&error)) {
    std::cerr << "radiosim: " << error << "\n";
    return 2;
  }
  // endl flushes, so a program reading this through a pipe gets the path at once.
  std::cout << server.slavePath() << std::endl;
  // The same radios on the network, each server's URL on a line of its own.
  std::unique_ptr<NetServer> servers[2];
  const std::pair<std::optional<long>, NetServer::Kind> wanted[2] = {
      {rfc2217Port, NetServer::Kind::Rfc2217}, {tcpPort, NetServer::Kind::RawTcp}};
  for (int i = 0; i < 2; ++i) {
    // Tests whether the option was given, not its value: port 0 is a request for a free port.
    if (!wanted[i].first) continue;
    servers[i] = std::make_unique<NetServer>(sim, wanted[i].second);
    if (!servers[i]->start(static_cast<int>(*wanted[i].first), &error)) {
      std::cerr << "radiosim: " << error << "\n";
      // The port's server is already running at this point and is stopped before leaving.
      server.stop();
      return 2;
    }
    std::cout << servers[i]->url() << std::endl;
  }

  int sig = 0;
  for (;;) {
    if (sigwait(&signals, &sig) != 0) continue;
    // SIGUSR2 switches the flood on or off and the wait goes on; the other three signals end the
    // loop, and sig keeps which one it was.
    if (sig != SIGUSR2) break;
    server.setFlooding(!server.flooding());
  }
  for (auto& s : servers) {
    if (s) s->stop();
  }
  // SIGUSR1 ends the port through vanish, SIGTERM and SIGINT through stop.
  if (sig == SIGUSR1) {
    server.vanish();
  } else {
    server.stop();
  }
  // Written after the servers are shut down. A dump that fails is reported, but the exit status
  // stays 0.
  if (!dumpFile.empty() && !sim.writeDump(dumpFile)) {
    std::cerr << "radiosim: cannot write " << dumpFile << "\n";
  }
  return 0;
}
