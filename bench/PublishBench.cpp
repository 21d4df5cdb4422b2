// What publishing costs. (1) A monitoring cycle of 254 radios by z70cli monitor against the
// simulator at wire speed: the process's CPU time (all its threads), plain three times and once
// publishing everything (CSV appended, metrics served and scraped by the bench each second, MQTT
// states to Debian's mosquitto started on a free loopback port). On a shared machine one run's
// CPU time varies by more than the 5 % asked for, so (2) measures publishing itself: 254 polls
// through TmonitorPublishing with the same three outputs, the process's CPU time (the MQTT
// thread and the HTTP server's included) per cycle over 20 cycles; its share of the plain
// cycle's CPU time is the figure; the goal is under 5 %. (3) One scrape of /metrics for 254
// radios over loopback HTTP, rendering included: the median of 500; the goal is under 5 ms.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "publish/MetricsBoard.h"
#include "publish/MetricsServer.h"
#include "publish/MonitorPublishing.h"
#include "radio/ParmNumbers.h"
#include "support/FreePort.h"
#include "support/SimProcess.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
using z70::test::freePort;
constexpr int kRadios = 254;

pid_t spawn(const std::vector<std::string>& args, const std::string& comDir) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!comDir.empty()) ::setenv("Z70_COM_DIR", comDir.c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      ::_exit(126);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Runs the command to its end; its CPU time (user + system, all threads) in seconds.
double cpuSecondsOf(const std::vector<std::string>& args, const std::string& comDir, int& status) {
  const pid_t pid = spawn(args, comDir);
  rusage use{};
  ::wait4(pid, &status, 0, &use);
  const auto sec = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return sec(use.ru_utime) + sec(use.ru_stime);
}

double processCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// One radio's poll as the link hands it over.
z70::TpollRecord pollOf(int radioId) {
  z70::TpollRecord r;
  r.radioId = radioId;
  r.answered = radioId % 17 != 0;
  r.time = system_clock::now();
  r.responseMs = r.answered ? 280 + radioId % 50 : -1;
  if (r.answered)
    r.values = {{z70::pnRssi, std::to_string(-60 - radioId % 40)},
                {z70::pnSupplyVoltage, radioId % 2 ? "13.6" : "12.25"},
                {z70::pnTemperature, std::to_string(20 + radioId % 30)}};
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // ---- (2) one scrape of 254 radios
  z70::TmetricsBoard board("north", "1.0");
  for (int id = 1; id <= kRadios; ++id) {
    z70::TradioStats s;
    s.attempted = 1000 + id;
    s.answered = 990 + id;
    s.lastResponseMs = 280 + id % 50;
    s.rssiDbm = -60 - id % 40;
    s.volts = 13.6;
    s.celsius = 20 + id % 30;
    board.setName(id, "Radio " + std::to_string(id));
    board.polled(id, s, id % 17 != 0);
  }
  z70::TmetricsServer server(board);
  if (!server.start({"127.0.0.1", 0}).empty()) return 2;
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  std::vector<double> scrapeMs;
  size_t bytes = 0;
  for (int i = 0; i < 500; ++i) {
    const auto t0 = steady_clock::now();
    const auto res = client.Get("/metrics");
    const auto t1 = steady_clock::now();
    if (!res || res->status != 200) return 2;
    bytes = res->body.size();
    scrapeMs.push_back(duration<double, std::milli>(t1 - t0).count());
  }
  std::vector<double> renderMs;
  for (int i = 0; i < 500; ++i) {
    const auto t0 = steady_clock::now();
    const std::string text = board.render();
    renderMs.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
  }
  std::printf(
      "scrape of %d radios: %.3f ms median over loopback HTTP (%zu bytes; render alone "
      "%.3f ms); goal < 5 ms\n",
      kRadios, median(scrapeMs), bytes, median(renderMs));
  server.stop();

  // ---- (1) a cycle of 254 radios, plain and publishing
  const std::string dir =
      (fs::temp_directory_path() / ("z70-pubbench-" + std::to_string(::getpid()))).string();
  fs::create_directories(dir);
  {
    std::fflush(stdout);
    const pid_t gen = ::fork();
    if (gen == 0) {
      if (!std::freopen((dir + "/network.ini").c_str(), "w", stdout)) ::_exit(126);
      ::execl(z70::test::SimProcess::executable().c_str(), "radiosim", "--generate-network", "254",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int st = 0;
    ::waitpid(gen, &st, 0);
  }
  z70::test::SimProcess sim({"--network", dir + "/network.ini", "--wire-speed"});
  if (!sim.started()) return 2;
  const std::string comDir = sim.comDir().string();
  const std::string project = dir + "/net.Z70";
  for (int id = 1; id <= kRadios; ++id) {
    const std::string rec = dir + "/r.ini";
    std::ofstream(rec) << "Radio ID=" << id << "\n";
    int st = 0;
    cpuSecondsOf({Z70_CLI_EXE, "project", "import", "--project", project, "--from", rec}, comDir,
                 st);
    if (st != 0) return 2;
  }
  const int brokerPort = freePort();
  std::ofstream(dir + "/mosquitto.conf")
      << "listener " << brokerPort << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
  const pid_t broker = spawn({"mosquitto", "-c", dir + "/mosquitto.conf"}, "");
  const int metricsPort = freePort();
  // A scraper once a second while the publishing run goes (as Prometheus would).
  std::atomic<bool> scraping{true};
  std::thread scraper([&] {
    httplib::Client c("127.0.0.1", metricsPort);
    while (scraping) {
      c.Get("/metrics");
      std::this_thread::sleep_for(seconds(1));
    }
  });
  std::this_thread::sleep_for(milliseconds(500));
  const std::vector<std::string> plain{Z70_CLI_EXE, "monitor",  "--project",
                                       project,     "--cycles", "1"};
  std::vector<std::string> publishing = plain;
  for (const std::string& a :
       {std::string("--append-csv"), dir + "/polls.csv", std::string("--metrics-listen"),
        "127.0.0.1:" + std::to_string(metricsPort), std::string("--mqtt"),
        "mqtt://127.0.0.1:" + std::to_string(brokerPort)})
    publishing.push_back(a);
  int st = 0;
  std::vector<double> plainCpu;
  for (int i = 0; i < 3; ++i) plainCpu.push_back(cpuSecondsOf(plain, comDir, st));
  const double cpuPublishing = cpuSecondsOf(publishing, comDir, st);
  const double base = median(plainCpu);
  std::printf(
      "cycle of %d radios, CPU of z70cli monitor: plain %.3f / %.3f / %.3f s (median "
      "%.3f), publishing %.3f s (one run, the noise of a shared machine included)\n",
      kRadios, plainCpu[0], plainCpu[1], plainCpu[2], base, cpuPublishing);

  // (2) publishing alone, in this process, to the same broker and with a scraper.
  {
    z70::TpublishOptions o;
    o.appendCsv = dir + "/inproc.csv";
    o.metricsListen = "127.0.0.1:" + std::to_string(metricsPort);
    o.mqttUrl = "mqtt://127.0.0.1:" + std::to_string(brokerPort);
    z70::TpublishProject p{"north", {}, kRadios, "1.0"};
    for (int id = 1; id <= kRadios; ++id) p.radioNames[id] = "Radio " + std::to_string(id);
    z70::TmonitorPublishing pub(o, p);
    if (pub.start()) return 2;
    const auto connectBy = steady_clock::now() + seconds(10);
    while (!pub.mqtt()->connected() && steady_clock::now() < connectBy)
      std::this_thread::sleep_for(milliseconds(10));
    constexpr int kCycles = 20;
    const double c0 = processCpuSeconds();
    for (int c = 0; c < kCycles; ++c)
      for (int id = 1; id <= kRadios; ++id) pub.polled(pollOf(id));
    // The states sent: the queue is empty and libmosquitto's thread has written them.
    while (pub.mqtt()->queued() > 0) std::this_thread::sleep_for(milliseconds(1));
    std::this_thread::sleep_for(milliseconds(200));
    const double perCycle = (processCpuSeconds() - c0) / kCycles;
    pub.stop();
    std::printf(
        "publishing of one %d-radio cycle (CSV, metrics, MQTT): %.2f ms CPU = %.2f %% of "
        "the plain cycle's %.3f s (goal < 5 %%)\n",
        kRadios, perCycle * 1000, 100.0 * perCycle / base, base);
  }
  scraping = false;
  scraper.join();
  ::kill(broker, SIGTERM);
  ::waitpid(broker, nullptr, 0);
  sim.stop();
  fs::remove_all(dir);
  return 0;
}
