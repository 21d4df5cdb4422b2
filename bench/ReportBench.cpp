// The site report at the size of a full network: a project of 254 radios with a day of polls
// (the history the program keeps: five polls a second for 24 hours, as the appended CSV holds
// it), written by z70cli report as PDF and as HTML in both layouts. Prints the wall time and the
// peak memory of each run (the child's maximum resident set) and the sizes written.

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "health/HistoryCsv.h"
#include "health/PollHistory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Both the project's sections and the history's radio ids come from this count, so every polled
// radio has its section. Ids run from 0 to 253 and must stay within the uint8_t they are cast to.
constexpr int kRadios = 254;

// The roles and settings follow from the id by remainders, so each run reports on the same
// project: radio 0 is the master, 10, 20 up to 250 are repeaters, the rest slaves. The file is
// opened in binary so that the CRLF endings go out as written.
void writeProject(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "[Program]\r\nProduct=PlantWave\r\nVersion=revision 2.10\r\n"
      << "[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\nRF Band=2\r\nFlush Time=1200\r\n"
      << "ReTX Broadcasts=Yes\r\nRepeaters=Yes\r\ns30=902.7\r\n";
  for (int id = 0; id < kRadios; ++id) {
    // Every third radio (0, 3, 6 up to 252) takes the other model and, with it, the extra block of
    // keys below.
    const bool ioType = id % 3 == 0;
    out << "[Radio" << id << "]\r\nRadio ID=" << id << "\r\nRadio Name=Site " << id
        << " Pump Station\r\nRadio Mode="
        << (id == 0        ? "Master"
            : id % 10 == 0 ? "Repeater"
                           : "Slave")
        << "\r\nRoaming=" << (id % 2 ? "No" : "Yes")
        << "\r\nMaster ID=0\r\nRetries=" << (id % 4 ? "50" : "20")
        << "\r\nAuto-Routing=" << (id % 5 ? "Disable" : "MODBUS RTU")
        << "\r\nBuffer Mode=Character\r\nRadio Model=" << (ioType ? "WQX-Z70" : "WQ(D)-Z70")
        << "\r\n";
    if (ioType)
      out << "Emulation Mode=Modicon PLC\r\nMain Serial Port=485\r\nSleep Mode=Off\r\n"
          << "PLC Address=" << id % 200 << "\r\nStart Time=06:00\r\nRadio ON Time=10\r\n"
          << "Radio OFF Time=100\r\n";
    out << "Baud rate=" << (id % 7 ? "9600" : "19200")
        << "\r\nData Bits=8\r\nStop Bits=1\r\nParity=None\r\nHandshaking=No\r\n";
  }
}

// A day of polls round the network, one every 200 ms, as the program appends them.
size_t writeHistory(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << z70::historycsv::header();
  const int64_t start = 1797343200000;
  const size_t polls = z70::TpollHistory::kDefaultCapacity;
  // The polls go round robin: poll 253 is radio 253's, poll 254 is radio 0's again, 50.8 s after
  // its last.
  for (size_t i = 0; i < polls; ++i) {
    z70::ThistorySample s;
    s.radioId = static_cast<uint8_t>(i % kRadios);
    s.timeMs = start + static_cast<int64_t>(i) * 200;
    // 97 is prime and does not divide 7919, so the remainder is zero just when i is a multiple of
    // 97: polls 0, 97, 194 and so on go unanswered, about 1 %, and keep the sample's default
    // readings.
    s.answered = (i * 7919) % 97 != 0;
    if (s.answered) {
      s.responseMs = 90 + static_cast<int32_t>(i % 40);
      // Runs from -60 down to -102. Poll 300 is radio 46's: -60 - 11 - 3 = -74.
      s.rssiDbm =
          static_cast<int16_t>(-60 - static_cast<int>(s.radioId % 35) - static_cast<int>(i % 9));
      s.centiVolts = static_cast<int16_t>(1200 + i % 150);
      s.deciCelsius = static_cast<int16_t>(200 + i % 120);
    }
    // The name has to match the Radio Name that writeProject gives the same id.
    out << z70::historycsv::row(s, "Site " + std::to_string(s.radioId) + " Pump Station");
  }
  return polls;
}

struct Run {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system: the machine may be shared
  long peakKiB = 0;
  int status = -1;
};

// The argument vector is built before the fork and points into exe and copy, so neither may change
// until the child has called execv. The clock starts before the fork, so process start-up counts
// in the wall time.
Run runCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string exe = Z70_CLI_EXE;
  argv.push_back(exe.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = steady_clock::now();
  const pid_t pid = ::fork();
  // The child leaves by _exit if execv fails, so that output still buffered from the parent is not
  // flushed a second time; the parent then sees status 127.
  if (pid == 0) {
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = duration<double>(steady_clock::now() - t0).count();
  r.peakKiB = usage.ru_maxrss;
  r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // A child ended by a signal has no exit code and is reported as -1, which main counts as a
  // failure.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

int main() {
  // A writable array, because mkdtemp puts the final name in place of the X's.
  char templ[] = "/tmp/z70-reportbench-XXXXXX";
  if (!::mkdtemp(templ)) return 1;
  const fs::path dir = templ;
  const fs::path project = dir / "big.Z70", history = dir / "day.csv";
  writeProject(project);
  const size_t polls = writeHistory(history);
  std::printf("project: %d radios; history: %zu polls, %.1f MB of CSV\n", kRadios, polls,
              static_cast<double>(fs::file_size(history)) / 1e6);
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    fs::path out;
  };
  // The path in extra and the one in out must be the same file, as the size printed is read from
  // out.
  const Case cases[] = {
      {"PDF, a page per radio", {"--pdf", (dir / "pages.pdf").string()}, dir / "pages.pdf"},
      {"PDF, compact table",
       {"--pdf", (dir / "compact.pdf").string(), "--compact"},
       dir / "compact.pdf"},
      {"HTML, a page per radio", {"--html", (dir / "pages.html").string()}, dir / "pages.html"},
      {"settings only (no history), PDF",
       {"--pdf", (dir / "nohist.pdf").string()},
       dir / "nohist.pdf"},
  };
  int rc = 0;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"report", "--project", project.string(), "--paper", "a4"};
    // The label decides the run: "no history" in its text leaves out --history, so rewording a
    // label can change what is measured.
    if (std::string(c.what).find("no history") == std::string::npos)
      args.insert(args.end(), {"--history", history.string()});
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Run r = runCli(args);
    // With the error code, a report that was not written prints as 0.00 MB instead of throwing.
    std::error_code ec;
    const auto size = fs::file_size(c.out, ec);
    std::printf("%-34s %6.2f s (CPU %5.2f s)  peak %7.1f MB  output %6.2f MB  exit %d\n", c.what,
                r.seconds, r.cpuSeconds, static_cast<double>(r.peakKiB) / 1024.0,
                ec ? 0.0 : static_cast<double>(size) / 1e6, r.status);
    // One failed case sets the exit code, but the remaining cases still run.
    if (r.status != 0) rc = 1;
  }
  fs::remove_all(dir);
  return rc;
}
