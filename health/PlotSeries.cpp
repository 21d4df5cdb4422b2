#include "health/PlotSeries.h"

#include <algorithm>
#include <array>

namespace z70 {

std::optional<double> readingOf(const ThistorySample& sample, Treading reading) {
  switch (reading) {
    case Treading::Rssi:
      if (const auto rssi = sample.rssi()) return *rssi;
      return std::nullopt;
    case Treading::Volts:
      return sample.volts();
    case Treading::Celsius:
      return sample.celsius();
    case Treading::ResponseMs:
      if (sample.answered && sample.responseMs >= 0) return sample.responseMs;
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<TplotPoint> decimate(const std::vector<TplotPoint>& points, double fromMs, double toMs,
                                 int columns) {
  std::vector<TplotPoint> out;
  if (columns <= 0 || points.empty() || !(toMs > fromMs)) return out;
  const auto first = std::partition_point(points.begin(), points.end(),
                                          [&](const TplotPoint& p) { return p.timeMs < fromMs; });
  const auto end = std::partition_point(first, points.end(),
                                        [&](const TplotPoint& p) { return p.timeMs <= toMs; });
  if (first != points.begin()) out.push_back(*(first - 1));
  // Few enough points that thinning would save nothing: every one of them.
  if (end - first <= 4 * static_cast<std::ptrdiff_t>(columns)) {
    out.insert(out.end(), first, end);
  } else {
    const double width = (toMs - fromMs) / columns;
    const auto columnOf = [&](const TplotPoint& p) {
      return std::min(columns - 1, static_cast<int>((p.timeMs - fromMs) / width));
    };
    for (auto begin = first; begin != end;) {
      const int column = columnOf(*begin);
      auto low = begin, high = begin, last = begin;
      for (; last + 1 != end && columnOf(*(last + 1)) == column; ++last) {
        if ((last + 1)->value < low->value) low = last + 1;
        if ((last + 1)->value > high->value) high = last + 1;
      }
      std::array<decltype(begin), 4> kept = {begin, low, high, last};
      std::sort(kept.begin(), kept.end());
      for (size_t i = 0; i < kept.size(); ++i)
        if (i == 0 || kept[i] != kept[i - 1]) out.push_back(*kept[i]);
      begin = last + 1;
    }
  }
  if (end != points.end()) out.push_back(*end);
  return out;
}

}  // namespace z70
