// z70cli get, from the start of the process to its exit, against the radio simulator sending at
// wire speed, for each radio type at 9600 and 38400 baud. Prints the time taken beside the time
// the bytes of the dialogue need on the wire. The process's own start-up and shut-down (the
// monitor thread's first and last steps included) are part of what is measured.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/SimLog.h"
#include "support/SimProcess.h"

namespace {

using namespace std::chrono;

// Runs z70cli get with stdout and stderr discarded; its exit status.
int runGet(const std::string& comDir, int baud) {
  std::fflush(stdout);  // the child must not write our buffered lines again
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("Z70_COM_DIR", comDir.c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      ::_exit(126);
    const std::string b = std::to_string(baud);
    ::execl(Z70_CLI_EXE, Z70_CLI_EXE, "get", "--baud", b.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
  std::printf("%-6s %-6s %10s %8s %10s %7s  %s\n", "type", "baud", "taken(s)", "bytes", "wire(s)",
              "ratio", "exit");
  bool allOk = true;
  for (int baud : {9600, 38400}) {
    for (int type = 0; type < 3; ++type) {
      char dir[] = "/tmp/z70-clibench-XXXXXX";
      if (!::mkdtemp(dir)) return 2;
      const std::string net = std::string(dir) + "/network.ini";
      std::ofstream(net) << "[Local]\nid=0\n\n[Radio 0]\ntype=" << type << "\nbaud=" << baud
                         << "\nS3=MSTR\n";
      z70::test::SimProcess sim({"--network", net, "--wire-speed"});
      if (!sim.started()) return 2;
      const auto start = steady_clock::now();
      const int rc = runGet(sim.comDir().string(), baud);
      const double taken = duration<double>(steady_clock::now() - start).count();
      sim.stop();
      const long bytes = z70::test::wireBytes(sim.log());
      const double wire = static_cast<double>(bytes) * 10.0 / baud;
      allOk = allOk && rc == 0;
      std::printf("%-6d %-6d %10.3f %8ld %10.3f %7.2f  %d\n", type, baud, taken, bytes, wire,
                  wire > 0 ? taken / wire : 0, rc);
      std::remove(net.c_str());
      ::rmdir(dir);
    }
  }
  return allOk ? 0 : 1;
}
