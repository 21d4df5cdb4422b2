/*
 * Turns polls appended over time into what a plot draws. TplotLines gathers points and gap times
 * per key, plus the misses; frame sends each line through plotPieces, which cuts it at the gaps
 * and hands each piece to thinned, then reads the value range off the result. The binary searches
 * and the front and back reads need the vectors in time order, which callers must keep, as nothing
 * here sorts or checks them. Calling frame also changes state: lastRange_ carries the axis over to
 * later frames until clear.
 */
#include "health/PlotSeries.h"

#include <algorithm>
#include <array>
#include <cmath>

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
      // Both tests are needed: a sample's responseMs is -1 by default, and without them that would
      // be plotted as a time.
      if (sample.answered && sample.responseMs >= 0) return sample.responseMs;
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// decimate; spannedOnly: whether "few enough to keep every point" counts only the columns the
// points lie in (a piece of a broken line), not every column of the plot.
std::vector<TplotPoint> thinned(std::span<const TplotPoint> points, double fromMs, double toMs,
                                int columns, bool spannedOnly = false) {
  std::vector<TplotPoint> out;
  // Written as a negated comparison so that a NaN bound also ends here; columns must be above zero
  // before the division by it below.
  if (columns <= 0 || points.empty() || !(toMs > fromMs)) return out;
  const auto first = std::partition_point(points.begin(), points.end(),
                                          [&](const TplotPoint& p) { return p.timeMs < fromMs; });
  const auto end = std::partition_point(first, points.end(),
                                        [&](const TplotPoint& p) { return p.timeMs <= toMs; });
  // Goes out ahead of the range's own points to keep the result in time order, and does not count
  // towards the four per column.
  if (first != points.begin()) out.push_back(*(first - 1));
  const double width = (toMs - fromMs) / columns;
  const auto columnOf = [&](const TplotPoint& p) {
    // A point exactly at toMs would fall one past the last column. Over 0 to 100 ms on 10 columns,
    // time 100 gives 10 and is brought back to 9.
    return std::min(columns - 1, static_cast<int>((p.timeMs - fromMs) / width));
  };
  // A piece in columns 3 to 5 spans three, so it is kept whole up to 12 points, however wide the
  // plot is. The empty case comes first because columnOf would read a point that is not there.
  const int spanned =
      !spannedOnly ? columns : first == end ? 0 : columnOf(*(end - 1)) - columnOf(*first) + 1;
  // Few enough points that thinning would save nothing: every one of them.
  if (end - first <= 4 * static_cast<std::ptrdiff_t>(spanned)) {
    out.insert(out.end(), first, end);
  } else {
    // Each pass takes one column's run of points and moves past its last one, so empty columns
    // cost nothing.
    for (auto begin = first; begin != end;) {
      const int column = columnOf(*begin);
      auto low = begin, high = begin, last = begin;
      for (; last + 1 != end && columnOf(*(last + 1)) == column; ++last) {
        if ((last + 1)->value < low->value) low = last + 1;
        if ((last + 1)->value > high->value) high = last + 1;
      }
      // Sorting the iterators restores time order and puts repeats side by side, where the loop
      // below drops them. Values 5, 9, 2, 4 in one column keep all four; a column with a single
      // point gives it once.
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

}  // namespace

std::vector<TplotPoint> decimate(const std::vector<TplotPoint>& points, double fromMs, double toMs,
                                 int columns) {
  return thinned(points, fromMs, toMs, columns);
}

std::vector<std::vector<TplotPoint>> plotPieces(std::span<const TplotPoint> points,
                                                std::span<const double> gapsMs, double fromMs,
                                                double toMs, int columns) {
  std::vector<std::vector<TplotPoint>> pieces;
  // Ruling out an empty span here also lets lo be read below: with at least one point, lo is valid
  // even when every point lies before fromMs.
  if (columns <= 0 || points.empty() || !(toMs > fromMs)) return pieces;
  const auto first = std::partition_point(points.begin(), points.end(),
                                          [&](const TplotPoint& p) { return p.timeMs < fromMs; });
  const auto end = std::partition_point(first, points.end(),
                                        [&](const TplotPoint& p) { return p.timeMs <= toMs; });
  // The range's points and the nearest one on each side, which a piece may run to.
  const auto lo = first == points.begin() ? first : first - 1;
  const auto hi = end == points.end() ? end : end + 1;
  const double width = (toMs - fromMs) / columns;
  // Without a point in the range, a piece of two is the neighbour on each side, so its line
  // crosses the whole range and is kept. thinned searches the piece again and adds those
  // neighbours itself.
  const auto emit = [&](auto begin, auto stop) {
    const bool inRange = std::any_of(begin, stop, [&](const TplotPoint& p) {
      return p.timeMs >= fromMs && p.timeMs <= toMs;
    });
    // A lone neighbour outside the range draws nothing there.
    if (!inRange && stop - begin < 2) return;
    pieces.push_back(
        thinned(std::span<const TplotPoint>(begin, stop), fromMs, toMs, columns, true));
  };
  // Gaps at or before the first point cannot split anything. From here gap only moves forward, so
  // points and gaps are walked once together.
  auto gap = std::upper_bound(gapsMs.begin(), gapsMs.end(), lo->timeMs);
  auto pieceStart = lo;
  for (auto it = lo; it != hi && it + 1 != hi; ++it) {
    while (gap != gapsMs.end() && *gap <= it->timeMs) ++gap;
    // The gap must lie strictly between the two points; one at the same time as a point does not
    // break the line.
    const bool missed = gap != gapsMs.end() && *gap < (it + 1)->timeMs;
    // With 1000 ms a column, points at 10000 and 10800 stay joined despite a gap at 10400, while
    // points at 10000 and 12000 are split by it.
    if (missed && (it + 1)->timeMs - it->timeMs > width) {
      emit(pieceStart, it + 1);
      pieceStart = it + 1;
    }
  }
  // The loop emits a piece only at a break, so the last one, or the whole unbroken line, is still
  // due.
  emit(pieceStart, hi);
  return pieces;
}

std::string plotMessage(TplotContent content, const std::string& noneAtAll) {
  switch (content) {
    case TplotContent::Readings:
      return {};
    case TplotContent::NoneInRange:
      return kNoReadingsInRange;
    case TplotContent::NoneAtAll:
      return noneAtAll;
  }
  return {};
}

TplotLines::TplotLines(std::string noneAtAll) : noneAtAll_(std::move(noneAtAll)) {}

void TplotLines::append(int key, const std::vector<TplotPoint>& points,
                        const std::vector<double>& gapsMs) {
  auto it = lines_.find(key);
  if (it == lines_.end()) {
    // Polls before a line's first reading break nothing.
    if (points.empty()) return;
    // An entry is made only along with a point, so a non-empty lines_ means a reading has come;
    // frame relies on this to tell NoneInRange from NoneAtAll.
    it = lines_.emplace(key, Line{}).first;
  }
  it->second.points.insert(it->second.points.end(), points.begin(), points.end());
  it->second.gapsMs.insert(it->second.gapsMs.end(), gapsMs.begin(), gapsMs.end());
}

void TplotLines::appendMisses(const std::vector<double>& timesMs) {
  misses_.insert(misses_.end(), timesMs.begin(), timesMs.end());
}

void TplotLines::dropBefore(double timeMs) {
  const auto before = [&](std::vector<double>& times) {
    times.erase(times.begin(), std::partition_point(times.begin(), times.end(),
                                                    [&](double t) { return t < timeMs; }));
  };
  // A line that loses all its points keeps its entry, so frame goes on reporting NoneInRange for
  // it. A point exactly at timeMs stays.
  for (auto& [key, l] : lines_) {
    l.points.erase(l.points.begin(),
                   std::partition_point(l.points.begin(), l.points.end(),
                                        [&](const TplotPoint& p) { return p.timeMs < timeMs; }));
    before(l.gapsMs);
  }
  before(misses_);
}

void TplotLines::clear() {
  lines_.clear();
  misses_.clear();
  // Otherwise the next empty frame would take its axis from readings that are gone.
  lastRange_.reset();
}

size_t TplotLines::pointCount() const {
  size_t n = 0;
  for (const auto& [key, l] : lines_) n += l.points.size();
  return n;
}

std::pair<double, double> TplotLines::span() const {
  double first = 0;
  double last = 0;
  bool any = false;
  // The flag, not a zero, marks the first call, so the starting 0 never counts as a time.
  const auto take = [&](double from, double to) {
    first = any ? std::min(first, from) : from;
    last = any ? std::max(last, to) : to;
    any = true;
  };
  for (const auto& [key, l] : lines_)
    if (!l.points.empty()) take(l.points.front().timeMs, l.points.back().timeMs);
  if (!misses_.empty()) take(misses_.front(), misses_.back());
  return {first, last};
}

namespace {

// The range of some readings with room above and below, in whole units.
TvalueRange fitted(double low, double high) {
  // The margin of at least 0.5 keeps a flat line from giving a range of no height: 27 to 27
  // becomes 26 to 28, and 12.0 to 13.6 becomes 11 to 15.
  const double margin = std::max(0.5, (high - low) * 0.1);
  return {std::floor(low - margin), std::ceil(high + margin)};
}

}  // namespace

TplotFrame TplotLines::frame(double fromMs, double toMs, int columns) {
  TplotFrame f;
  double low = 0;
  double high = 0;
  bool any = false;
  const auto take = [&](double v) {
    low = any ? std::min(low, v) : v;
    high = any ? std::max(high, v) : v;
    any = true;
  };
  // The thinned pieces are enough to find the range, since thinning keeps each column's lowest and
  // highest point. Neighbours outside the window are skipped so they do not stretch the axis.
  for (const auto& [key, l] : lines_) {
    auto& pieces = f.lines.emplace_back(key, plotPieces(l.points, l.gapsMs, fromMs, toMs, columns))
                       .second;
    for (const auto& piece : pieces)
      for (const TplotPoint& p : piece)
        if (p.timeMs >= fromMs && p.timeMs <= toMs) take(p.value);
  }
  if (any) {
    f.content = TplotContent::Readings;
    f.range = fitted(low, high);
    lastRange_ = f.range;
  } else if (!lines_.empty()) {
    f.content = TplotContent::NoneInRange;
    // This runs only until a range is remembered; take starts afresh here because any is still
    // false.
    if (!lastRange_) {
      // No frame had readings yet: the range of every reading held.
      for (const auto& [key, l] : lines_)
        for (const TplotPoint& p : l.points) take(p.value);
      if (any) lastRange_ = fitted(low, high);
    }
    // With no points held at all, the fallback comes out as -1 to 2.
    f.range = lastRange_.value_or(fitted(0, 1));
  } else {
    f.content = TplotContent::NoneAtAll;
    f.range = fitted(0, 1);
  }
  f.message = plotMessage(f.content, noneAtAll_);
  if (columns > 0 && toMs > fromMs) {
    // At most one mark per pixel column: a night of silence is a red bar, not thousands of dots.
    const double perColumn = (toMs - fromMs) / columns;
    // No miss in the range has a negative column, so the first one is always marked. As the misses
    // are in time order, comparing with the previous column is enough, and the earliest miss of a
    // column gives its mark.
    double lastColumn = -1;
    for (double t : misses_) {
      if (t < fromMs || t > toMs) continue;
      const double column = std::floor((t - fromMs) / perColumn);
      if (column == lastColumn) continue;
      lastColumn = column;
      f.missMarks.push_back(t);
    }
  }
  return f;
}

}  // namespace z70
