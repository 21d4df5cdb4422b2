// "&Get Local Radio Parameters" and "Set Radio" through the real parameter panel: the program's
// forms without a toolkit (Program on a queue dispatcher, the real serial device, the real COM
// port window and monitor thread) against the radio simulator sending at wire speed, for each
// radio type at 9600 and 38400 baud. Prints the time taken (the median of three runs) beside the
// time the bytes of the same dialogue need on the wire, and, separately, the panel's own cost:
// the same values replayed through setFormValue and the write's settings without a radio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/Program.h"
#include "radio/RegisterTables.h"
#include "support/HeadlessProgramRig.h"
#include "support/SimLog.h"

namespace {

using namespace std::chrono;

const std::string kGetComplete = "Get Local Radio Parameters complete";
const std::string kSetComplete = "Set Radio complete";

struct Transfer {
  double seconds = 0;
  long bytes = 0;
  double wireSeconds = 0;
  bool completed = false;
};

struct Result {
  int type;
  int baud;
  Transfer get;
  Transfer set;
  double panelGetMs = 0;  // one transfer's values through setFormValue
  double panelSetMs = 0;  // one transfer's values taken as settings and sent from them
};

// The first reply line of every register read in the log, by register number.
std::map<int, std::string> readReplies(const std::vector<std::string>& log) {
  std::map<int, std::string> replies;
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    const std::string& l = log[i];
    if (l.rfind("< ATS", 0) != 0 || l.back() != '?') continue;
    if (log[i + 1].rfind("> ", 0) != 0) continue;
    replies[std::atoi(l.c_str() + 5)] = log[i + 1].substr(2);
  }
  return replies;
}

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

Transfer median(std::vector<Transfer> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Transfer& a, const Transfer& b) { return a.seconds < b.seconds; });
  Transfer m = runs[runs.size() / 2];
  for (const Transfer& t : runs) m.completed = m.completed && t.completed;
  return m;
}

class Bench {
 public:
  Bench(int type, int baud)
      : type_(type), baud_(baud), rig_(network(type, baud), baud, z70::test::PtySim::Options{true}) {
    if (!rig_.sim.started())
      std::fprintf(stderr, "simulator: %s\n", rig_.sim.error().c_str());
    rig_.start();
  }

  bool ready() { return rig_.ready(); }

  // Each transfer runs kRuns times; the median is kept, since the monitor thread's 100 ms
  // loop pause puts a random delay of up to 100 ms before the first command.
  Result run() {
    constexpr int kRuns = 3;
    Result r{type_, baud_, {}, {}};
    z70::TTopoConfig& w = rig_.window();
    std::vector<Transfer> gets, sets;
    std::map<int, std::string> replies;
    for (int i = 0; i < kRuns; ++i) {
      gets.push_back(transfer([&] { w.GetLocal->click(); }, kGetComplete));
      if (i == 0) replies = readReplies(lastLog_);
      // The values just read, with another group ID, go back to the radio.
      w.panel.groupID.setText(w.panel.groupID.text() == "5" ? "6" : "5");
      sets.push_back(transfer([&] { w.panel.ok.click(); }, kSetComplete));
    }
    r.get = median(gets);
    r.set = median(sets);
    replayPanel(r, replies);
    return r;
  }

 private:
  static z70::radiosim::Network network(int type, int baud) {
    z70::radiosim::Network n;
    auto& local = n.add(0, type);
    local.preset(20, std::to_string(baud));
    local.preset(3, "SLAV");
    local.save();
    local.reset();
    n.setLocalSlot(0);
    return n;
  }

  Transfer transfer(const std::function<void()>& start, const std::string& done) {
    rig_.sim.clearLog();
    rig_.app.dialogs.clear();
    const auto t0 = steady_clock::now();
    start();
    Transfer t;
    t.completed = rig_.pumpUntil([&] { return rig_.app.shown(done); }, seconds(120));
    t.seconds = duration<double>(steady_clock::now() - t0).count();
    rig_.ui.pumpFor(milliseconds(100));  // the hang-up reaches the simulator's log
    t.completed = t.completed && rig_.app.dialogs.texts() == std::vector<std::string>{done};
    lastLog_ = rig_.sim.log();
    t.bytes = z70::test::wireBytes(lastLog_);
    t.wireSeconds = static_cast<double>(t.bytes) * 10.0 / baud_;
    return t;
  }

  // The panel alone: the values of one transfer, in table order, many times over. Rounds
  // alternate between the radio's values and others, so that every round changes the panel
  // (a value the panel already shows costs next to nothing).
  void replayPanel(Result& r, const std::map<int, std::string>& radioReplies) {
    z70::TTopoConfig& w = rig_.window();
    const auto table = z70::pregs[static_cast<size_t>(type_)];
    const std::map<int, std::string> otherReplies = {
        {0, "33"},      {1, "9"},     {2, "999"},   {3, "MSTR"},  {4, "YES"},   {5, "NO"},
        {6, "3"},       {7, "NO"},    {8, "4"},     {12, "4"},    {13, "20"},   {15, "3000"},
        {20, "19200"},  {21, "7"},    {22, "2"},    {23, "EVEN"}, {24, "HARD"}, {25, "2"},
        {26, "PACK"},   {30, "9100"}, {31, "9100"}, {32, "9100"}, {33, "9100"}, {34, "9100"},
        {35, "9100"},   {36, "9100"}, {37, "9100"}, {38, "9100"}, {39, "9100"}, {40, "9100"},
        {41, "9100"},   {100, "3"},   {101, "5"},   {102, "422"}, {110, "2"},   {111, "11:11"},
        {112, "08:00"}, {113, "5"},   {114, "50"}};
    constexpr int kRounds = 200;
    auto t0 = steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
      const auto& replies = round % 2 == 0 ? otherReplies : radioReplies;
      for (const auto& e : table) {
        if (e.xferClass == z70::xcStatus) continue;
        if (e.regNo == z70::identPseudoReg) {
          w.setFormValue(-1, type_, "ident");
          continue;
        }
        auto it = replies.find(e.regNo);
        if (it == replies.end()) continue;
        const int value = allDigits(it->second) ? std::atoi(it->second.c_str()) : 0;
        w.setFormValue(e.parmNo, value, it->second);
      }
    }
    r.panelGetMs = duration<double, std::milli>(steady_clock::now() - t0).count() / kRounds;
    t0 = steady_clock::now();
    size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
      // A write takes the panel's values once, then sends each register's text from them.
      const z70::TradioSettings settings = w.settingsToWrite(0);
      for (const auto& e : table) {
        if (e.xferClass == z70::xcStatus || e.regNo == z70::identPseudoReg) continue;
        sink += settings.writeText(e.parmNo, type_ == z70::rtV1).size();
      }
    }
    r.panelSetMs = duration<double, std::milli>(steady_clock::now() - t0).count() / kRounds;
    if (sink == 0) std::fprintf(stderr, "no values produced\n");
  }

  int type_;
  int baud_;
  z70::test::HeadlessProgramRig rig_;
  std::vector<std::string> lastLog_;
};

void print(const char* what, const Result& r, const Transfer& t, double panelMs) {
  std::printf("%-4s %-5d %-6d %9.3f %7ld %9.3f %7.2f %10.3f  %s\n", what, r.type, r.baud, t.seconds,
              t.bytes, t.wireSeconds, t.wireSeconds > 0 ? t.seconds / t.wireSeconds : 0, panelMs,
              t.completed ? "complete" : "FAILED");
}

}  // namespace

int main() {
  std::printf("%-4s %-5s %-6s %9s %7s %9s %7s %10s  %s\n", "xfer", "type", "baud", "taken(s)",
              "bytes", "wire(s)", "ratio", "panel(ms)", "result");
  bool allComplete = true;
  for (int baud : {9600, 38400}) {
    for (int type = 0; type < 3; ++type) {
      Bench bench(type, baud);
      if (!bench.ready()) {
        std::fprintf(stderr, "type %d at %d: the port did not open\n", type, baud);
        allComplete = false;
        continue;
      }
      const Result r = bench.run();
      print("get", r, r.get, r.panelGetMs);
      print("set", r, r.set, r.panelSetMs);
      allComplete = allComplete && r.get.completed && r.set.completed;
    }
  }
  return allComplete ? 0 : 1;
}
