// The network health's costs at the size of a full network: the memory of a day of history for
// 254 radios (the ring filled to its capacity through the same bookkeeping a poll goes
// through), the cost of one poll's bookkeeping with the ring full, the thinning of a day of
// points for a plot 1,000 pixels wide, and the export of the full day as CSV. Prints medians.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "health/HistoryCsv.h"
#include "health/NetworkHealth.h"
#include "health/PlotSeries.h"
#include "radio/ParmNumbers.h"

namespace {

using namespace std::chrono;
using namespace z70;

constexpr int kRadios = 254;

long residentBytes() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// One radio's poll as the link hands it over: every register of the monitor table answered.
TpollRecord pollOf(int radioId) {
  TpollRecord r;
  r.radioId = radioId;
  r.answered = radioId % 17 != 0;  // a few radios out of reach
  r.responseMs = r.answered ? 280 + radioId % 50 : -1;
  if (r.answered)
    r.values = {{pnRadioID, std::to_string(radioId)},
                {pnMasterID, "0"},
                {pnRssi, std::to_string(-60 - radioId % 40)},
                {pnAttachedMaster, "0"},
                {pnSupplyVoltage, radioId % 2 ? "13.6" : "12.25"},
                {pnTemperature, std::to_string(20 + radioId % 30)}};
  return r;
}

// The radios polled in turn, one poll every 200 ms (the fastest a poll step goes).
class Network {
 public:
  Network() {
    for (int id = 1; id <= kRadios; ++id) polls_.push_back(pollOf(id));
  }
  const TpollRecord& next() {
    TpollRecord& r = polls_[index_];
    index_ = index_ + 1 == polls_.size() ? 0 : index_ + 1;
    now_ += milliseconds(200);
    r.time = now_;
    return r;
  }

 private:
  std::vector<TpollRecord> polls_;
  size_t index_ = 0;
  system_clock::time_point now_{seconds(1797343200)};
};

template <typename Unit>
double median(int runs, const std::function<void()>& run, double per = 1) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = steady_clock::now();
    run();
    times.push_back(duration<double, Unit>(steady_clock::now() - t0).count() / per);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  int failures = 0;
  Network network;

  const long residentBefore = residentBytes();
  TnetworkHealth health;
  const size_t capacity = TpollHistory::kDefaultCapacity;
  for (size_t i = 0; i < capacity; ++i) health.record(network.next());
  const long residentAfter = residentBytes();
  const TpollHistory& history = health.history();
  if (history.size() != capacity) ++failures;
  std::printf("history of 24 h at 5 polls/s, %d radios: %zu polls\n", kRadios, history.size());
  std::printf("  held by the ring            %8.2f MB  (%zu bytes, %.1f bytes a poll)\n",
              history.memoryBytes() / 1048576.0, history.memoryBytes(),
              double(history.memoryBytes()) / double(history.size()));
  std::printf("  resident size growth        %8.2f MB  (with the statistics of %zu radios)\n",
              (residentAfter - residentBefore) / 1048576.0, health.allStats().size());

  constexpr int kBatch = 1000;
  const double recordNs = median<std::nano>(
      501,
      [&] {
        for (int i = 0; i < kBatch; ++i) health.record(network.next());
      },
      kBatch);
  if (history.size() != capacity) ++failures;
  std::printf("one poll's bookkeeping, ring full %8.0f ns  (median of batches of %d)\n", recordNs,
              kBatch);

  std::vector<TplotPoint> day;
  for (int s = 0; s < 86400; ++s)
    day.push_back({1797343200000.0 + s * 1000.0, -80.0 + (s * 7919 % 23) - (s % 997 == 0) * 40});
  size_t thinned = 0;
  const double decimateUs = median<std::micro>(
      51, [&] { thinned = decimate(day, day.front().timeMs, day.back().timeMs, 1000).size(); });
  if (thinned == 0 || thinned > 4000) ++failures;
  std::printf("decimate 86,400 points to 1,000 columns %6.0f us  (%zu points kept)\n", decimateUs,
              thinned);

  char templ[] = "/tmp/z70-healthbench-XXXXXX";
  if (!::mkdtemp(templ)) return 1;
  const std::filesystem::path dir = templ;
  const std::string file = (dir / "history.csv").string();
  const auto nameOf = [](int32_t id) { return "Radio " + std::to_string(id); };
  std::string error;
  const double exportMs =
      median<std::milli>(5, [&] { error = historycsv::exportTo(history, nameOf, file); });
  if (!error.empty()) {
    std::printf("export failed: %s\n", error.c_str());
    ++failures;
  } else {
    std::printf("export of the day as CSV      %8.0f ms  (%.1f MB)\n", exportMs,
                std::filesystem::file_size(file) / 1048576.0);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  if (failures) std::printf("FAILED: %d checks failed\n", failures);
  return failures ? 1 : 0;
}
