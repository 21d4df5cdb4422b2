#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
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

// The reading a poll brought for a plot; none when it brought none (unanswered, a value the
// radio does not give, a master's RSSI).
std::optional<double> readingOf(const ThistorySample& sample, Treading reading);

// What a plot draws of many points over a given width: for every pixel column the first, the
// lowest, the highest and the last point in it, in time order. The line looks the same as with
// every point, and a day of polls draws as a few thousand. Points outside [fromMs, toMs] are
// left out, except the nearest one on each side so the line runs to the edges. The points come
// in time order. A window of no more than four points a column is drawn with every point; no
// columns or an empty window draw nothing.
std::vector<TplotPoint> decimate(const std::vector<TplotPoint>& points, double fromMs, double toMs,
                                 int columns);

// The pieces a line is drawn in over [fromMs, toMs] on `columns` pixel columns: its points
// (time order) split wherever a poll brought no reading (gapsMs, time order), each piece
// thinned as decimate does, over the columns it lies in. A gap narrower than a pixel column
// cannot be seen, so the line runs on there; the marks of unanswered polls still show it. A
// piece that neither has a point in the range nor crosses it is left out.
std::vector<std::vector<TplotPoint>> plotPieces(std::span<const TplotPoint> points,
                                                std::span<const double> gapsMs, double fromMs,
                                                double toMs, int columns);

// What a plot has to show over a time range.
enum class TplotContent {
  Readings,     // readings in the range
  NoneInRange,  // readings, but none in the range (an outage zoomed into)
  NoneAtAll,    // never a reading (a master's RSSI)
};

// The line a plot writes across itself; empty for Readings. noneAtAll: its text for NoneAtAll.
std::string plotMessage(TplotContent content, const std::string& noneAtAll);

inline constexpr const char* kNoReadingsForRadio = "No readings for this radio";
inline constexpr const char* kNoReadingsInRange = "No readings in this time range";

// The value axis's range.
struct TvalueRange {
  double low = 0;
  double high = 0;
  friend bool operator==(const TvalueRange&, const TvalueRange&) = default;
};

// One frame of a plot: what the view draws for a time range.
struct TplotFrame {
  // Per line (by key), its pieces.
  std::vector<std::pair<int, std::vector<std::vector<TplotPoint>>>> lines;
  // Times of unanswered polls to mark, at most one per pixel column.
  std::vector<double> missMarks;
  TvalueRange range;
  TplotContent content = TplotContent::NoneAtAll;
  std::string message;
};

// What one history plot holds: lines of readings against time, one per key (a radio), the
// times of polls that brought no reading for a line, and the unanswered polls to mark. Its
// frames say what to draw for a time range and pixel width. The value axis fits the readings
// in the range; a range without any (an outage zoomed into) keeps the last range that had
// some, and says so. Toolkit-free; UI thread.
class TplotLines {
 public:
  // noneAtAll: the text while no line has a reading ("No readings for this radio").
  explicit TplotLines(std::string noneAtAll = kNoReadingsForRadio);

  struct Line {
    std::vector<TplotPoint> points;
    std::vector<double> gapsMs;  // polls that brought no reading for the line
  };

  // New polls of one line, in time order after those it has: readings and times of polls
  // without one. A line starts at its first reading.
  void append(int key, const std::vector<TplotPoint>& points, const std::vector<double>& gapsMs);
  // Unanswered polls, in time order.
  void appendMisses(const std::vector<double>& timesMs);
  // Everything before this time goes.
  void dropBefore(double timeMs);
  void clear();

  const std::map<int, Line>& lines() const { return lines_; }
  const std::vector<double>& misses() const { return misses_; }
  size_t pointCount() const;
  // The first and last time of any point or miss; nothing held: 0, 0.
  std::pair<double, double> span() const;

  // What to draw over [fromMs, toMs] on `columns` pixel columns. Remembers the value range of
  // a frame with readings for the frames without.
  TplotFrame frame(double fromMs, double toMs, int columns);

 private:
  std::string noneAtAll_;
  std::map<int, Line> lines_;
  std::vector<double> misses_;
  std::optional<TvalueRange> lastRange_;
};

}  // namespace z70
