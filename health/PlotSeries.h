#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "health/PollHistory.h"

namespace z70 {

// A point of a plot: time (ms since the epoch) and value.
struct TplotPoint {
  double timeMs;
  double value;
};

// Which reading of a poll a plot shows.
enum class Treading { Rssi, Volts, Celsius, ResponseMs };

std::optional<double> readingOf(const ThistorySample& sample, Treading reading);

// What a plot draws of many points over a given width: for every pixel column the first, the
// lowest, the highest and the last point in it, in time order. The line looks the same as with
// every point, and a day of polls draws as a few thousand. Points outside [fromMs, toMs] are
// left out, except the nearest one on each side so the line runs to the edges. The points come
// in time order. A window of no more than four points a column is drawn with every point; no
// columns or an empty window draw nothing.
std::vector<TplotPoint> decimate(const std::vector<TplotPoint>& points, double fromMs, double toMs,
                                 int columns);

}  // namespace z70
