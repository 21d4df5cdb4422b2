/*
 * Checks the steps that turn polled readings into what a plot draws: thinning points to the pixel
 * columns, breaking a line at missed polls, and choosing the value axis, miss marks and message of
 * a frame. decimate() is tested alone first, then plotPieces(), which splits a line at its gaps
 * and thins the pieces, and last TplotLines, which gathers points and gaps per radio and builds
 * frames from them. TplotLines carries state between calls: a frame without readings reuses the
 * value range of an earlier one, so the order of frame() calls matters. Small helpers build the
 * series, with times in milliseconds, and turn results into plain pairs for comparison.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "health/PlotSeries.h"
#include "unit/health/Polls.h"

namespace z70 {
namespace {

using Points = std::vector<TplotPoint>;

// Pairs of time and value compare with == and are printed by the test library when a check fails.
std::vector<std::pair<double, double>> pairs(const Points& points) {
  std::vector<std::pair<double, double>> out;
  for (const TplotPoint& p : points) out.emplace_back(p.timeMs, p.value);
  return out;
}

// The points lie one millisecond apart, so with the default start a value's index is also its
// time.
Points series(const std::vector<double>& values, double firstMs = 0) {
  Points points;
  for (size_t i = 0; i < values.size(); ++i) points.push_back({firstMs + double(i), values[i]});
  return points;
}

TEST(decimate, KeepsFirstLowestHighestAndLastOfAColumnInTimeOrder) {
  using P = std::vector<std::pair<double, double>>;
  // All six points fall into one column over [0, 6). In the first case that keeps 5 at 0 as first,
  // 1 at 1 as lowest, 9 at 2 as highest and 4 at 5 as last. A point that fills two roles appears
  // once, which leaves three points, or two when the values are flat.
  const struct {
    const char* name;
    std::vector<double> values;
    P kept;
  } cases[] = {
      {"low before high", {5, 1, 9, 3, 7, 4}, {{0, 5}, {1, 1}, {2, 9}, {5, 4}}},
      {"high before low", {5, 9, 1, 3, 7, 4}, {{0, 5}, {1, 9}, {2, 1}, {5, 4}}},
      {"first is the lowest", {1, 5, 9, 3, 7, 4}, {{0, 1}, {2, 9}, {5, 4}}},
      {"last is the highest", {5, 1, 3, 3, 7, 9}, {{0, 5}, {1, 1}, {5, 9}}},
      {"flat", {2, 2, 2, 2, 2, 2}, {{0, 2}, {5, 2}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pairs(decimate(series(c.values), 0, 6, 1)), c.kept) << c.name;
}

TEST(decimate, ThinsEachPixelColumnOnItsOwn) {
  // Two columns of five points each over [0, 10).
  const Points points = series({3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
  // The first column holds 3, 1, 4, 1, 5: the earlier of the two equal lows is kept, and 5 is both
  // highest and last. The second holds 9, 2, 6, 5, 3, where 9 is both first and highest. Three
  // points remain of each.
  EXPECT_EQ(
      pairs(decimate(points, 0, 10, 2)),
      (std::vector<std::pair<double, double>>{{0, 3}, {1, 1}, {4, 5}, {5, 9}, {6, 2}, {9, 3}}));
}

TEST(decimate, ADayOfPollsKeepsItsSpikesAndEnds) {
  std::vector<double> values(86400, -80.0);
  values[43210] = -20;   // a spike a single poll long
  values[70001] = -140;  // a dip
  const Points points = series(values);
  const Points thin = decimate(points, 0, 86400, 1000);
  // Each of the 1000 columns covers about 86 points. Four per column is the ceiling; a flat column
  // still keeps its first and last, which gives the floor of 2000.
  EXPECT_LE(thin.size(), 4000u);
  EXPECT_GE(thin.size(), 2000u);
  // Exact comparison of doubles works here because the kept points are originals, not averages of
  // their column.
  const auto has = [&](double t, double v) {
    for (const TplotPoint& p : thin)
      if (p.timeMs == t && p.value == v) return true;
    return false;
  };
  EXPECT_TRUE(has(43210, -20));
  EXPECT_TRUE(has(70001, -140));
  EXPECT_EQ(thin.front().timeMs, 0);
  EXPECT_EQ(thin.back().timeMs, 86399);
  // Strictly rising times also prove that no point is output twice when it fills two roles.
  for (size_t i = 1; i < thin.size(); ++i) EXPECT_LT(thin[i - 1].timeMs, thin[i].timeMs);
}

TEST(decimate, TakesTheNearestPointOutsideOnEachSide) {
  Points points = series(std::vector<double>(100, 1.0), 0);  // 0..99
  // Inserted at the front to keep the times ascending. Of the two points on each side only the
  // nearer, -200 and 300, may survive.
  points.insert(points.begin(), {{-500, 7}, {-200, 8}});
  points.push_back({300, 9});
  points.push_back({400, 10});
  const Points thin = decimate(points, 0, 100, 5);
  ASSERT_GE(thin.size(), 2u);
  EXPECT_EQ(pairs({thin.front()}), (std::vector<std::pair<double, double>>{{-200, 8}}));
  EXPECT_EQ(pairs({thin.back()}), (std::vector<std::pair<double, double>>{{300, 9}}));
  // Nothing inside the window: the line still crosses it.
  EXPECT_EQ(pairs(decimate({{-10, 1}, {-5, 2}, {50, 3}, {60, 4}}, 0, 40, 100)),
            (std::vector<std::pair<double, double>>{{-5, 2}, {50, 3}}));
}

TEST(decimate, FewPointsStayAsTheyAre) {
  const Points points = series({4, 8, 1, 1, 6, 2, 9});
  // Two columns allow up to eight points, so these seven pass through unchanged, including the
  // repeated 1.
  EXPECT_EQ(pairs(decimate(points, 0, 7, 2)), pairs(points));
  EXPECT_EQ(pairs(decimate(points, 0, 7, 1000)), pairs(points));
}

TEST(decimate, NothingToDrawGivesNoPoints) {
  const Points points = series({1, 2, 3});
  // A width of zero or less leaves no column to put points in.
  EXPECT_TRUE(decimate(points, 0, 3, 0).empty());
  EXPECT_TRUE(decimate(points, 0, 3, -4).empty());
  EXPECT_TRUE(decimate({}, 0, 3, 10).empty());
  // A range that is empty or runs backwards gives no points, even though the first one starts at
  // the time right after the last reading.
  EXPECT_TRUE(decimate(points, 3, 3, 10).empty());
  EXPECT_TRUE(decimate(points, 5, 1, 10).empty());
}

TEST(readingOf, TakesTheReadingThePlotShows) {
  ThistorySample s = test::sample(4, 0);
  s.responseMs = 420;
  s.rssiDbm = -91;
  s.centiVolts = 1225;
  s.deciCelsius = 315;
  EXPECT_EQ(readingOf(s, Treading::Rssi), -91.0);
  // The sample stores hundredths of a volt and tenths of a degree: 1225 reads as 12.25 and 315 as
  // 31.5. Both are exact in binary, so plain equality is enough.
  EXPECT_EQ(readingOf(s, Treading::Volts), 12.25);
  EXPECT_EQ(readingOf(s, Treading::Celsius), 31.5);
  EXPECT_EQ(readingOf(s, Treading::ResponseMs), 420.0);
  const ThistorySample missed = test::sample(4, 0, false);
  for (Treading r : {Treading::Rssi, Treading::Volts, Treading::Celsius, Treading::ResponseMs})
    EXPECT_FALSE(readingOf(missed, r));
}

// Polls one a millisecond from 0: a reading, or none (X).
constexpr std::nullopt_t X = std::nullopt;
// A poll's time goes into exactly one of the two lists, and both are in ascending order.
struct Polls {
  Points points;
  std::vector<double> gaps;
};
// The index serves as the time: {5, X, 7} gives points at 0 and 2 and a gap at 1.
Polls polls(const std::vector<std::optional<double>>& readings) {
  Polls out;
  for (size_t i = 0; i < readings.size(); ++i) {
    if (readings[i])
      out.points.push_back({double(i), *readings[i]});
    else
      out.gaps.push_back(double(i));
  }
  return out;
}

using Pieces = std::vector<std::vector<std::pair<double, double>>>;
Pieces piecesOf(const std::vector<std::vector<TplotPoint>>& pieces) {
  Pieces out;
  for (const auto& piece : pieces) out.push_back(pairs(piece));
  return out;
}

TEST(plotPieces, BreaksTheLineWhereAPollBroughtNoReading) {
  // A line breaks between two neighbouring readings when a miss lies between them and the hole is
  // wide enough to see. With 40 ms over 4 columns a column is 10 ms: readings at 0 and 2 are
  // joined, readings at 0 and 13 are not.
  const struct {
    const char* name;
    std::vector<std::optional<double>> readings;
    // The visible range in milliseconds. Fractional bounds fall between polls, so they test which
    // readings just outside are brought in: from 1.5 to 2.5 only the reading at 2 is inside, and
    // those at 1 and 3 are added.
    double from, to;
    int columns;
    Pieces pieces;
  } cases[] = {
      {"no miss: one line", {5, 6, 7}, 0, 2, 100, {{{0, 5}, {1, 6}, {2, 7}}}},
      {"a miss splits it", {5, 6, X, 8, 9}, 0, 4, 100, {{{0, 5}, {1, 6}}, {{3, 8}, {4, 9}}}},
      {"misses in a row make one break", {5, X, X, X, 9, 8}, 0, 5, 100,
       {{{0, 5}}, {{4, 9}, {5, 8}}}},
      {"first poll missed", {X, 6, 7}, 0, 2, 100, {{{1, 6}, {2, 7}}}},
      {"last poll missed", {5, 6, X}, 0, 2, 100, {{{0, 5}, {1, 6}}}},
      {"first and last missed", {X, 6, 7, X}, 0, 3, 100, {{{1, 6}, {2, 7}}}},
      {"every poll missed", {X, X, X}, 0, 2, 100, {}},
      {"a single reading", {-80}, 0, 10, 100, {{{0, -80}}}},
      {"a reading alone between misses", {5, X, 7, X, 9}, 0, 4, 100,
       {{{0, 5}}, {{2, 7}}, {{4, 9}}}},
      // 10 ms a column: the 2 ms hole of a single miss cannot be seen; a longer one can.
      {"a gap narrower than a column is not drawn", {5, X, 7, 8}, 0, 40, 4,
       {{{0, 5}, {2, 7}, {3, 8}}}},
      {"a gap wider than a column is", {5, X, X, X, X, X, X, X, X, X, X, X, X, 8}, 0, 40, 4,
       {{{0, 5}}, {{13, 8}}}},
      // The nearest reading outside the range is kept so the line runs to the edge, unless a
      // miss lies between.
      {"runs to the readings beside the range", {5, 6, 7, 8, 9}, 1.5, 2.5, 100,
       {{{1, 6}, {2, 7}, {3, 8}}}},
      {"not across a miss beside the range", {5, X, 7, 8, X, 9}, 1.5, 3.5, 100,
       {{{2, 7}, {3, 8}}}},
      {"inside an outage: nothing", {5, 6, X, X, X, X, 9}, 2.5, 4.5, 100, {}},
      {"a line crossing the range without a reading in it", {5, 6, 7}, 1.2, 1.8, 100,
       {{{1, 6}, {2, 7}}}},
  };
  for (const auto& c : cases) {
    const Polls p = polls(c.readings);
    EXPECT_EQ(piecesOf(plotPieces(p.points, p.gaps, c.from, c.to, c.columns)), c.pieces)
        << c.name;
  }
}

TEST(plotPieces, ThinsEachPieceForTheWidth) {
  // Two stretches of 1000 readings with an outage of 1000 polls between: two pieces, each
  // thinned to a few points per column, none across the outage.
  std::vector<std::optional<double>> readings;
  // The values cycle through 0 to 6, so the lowest and highest of a column are usually not its
  // first or last point and the thinning has real work to do.
  for (int i = 0; i < 3000; ++i)
    readings.push_back(i >= 1000 && i < 2000 ? std::nullopt : std::optional<double>(i % 7));
  const Polls p = polls(readings);
  const auto pieces = plotPieces(p.points, p.gaps, 0, 3000, 30);
  ASSERT_EQ(pieces.size(), 2u);
  // A column is 100 ms wide, so a piece of 1000 readings spans ten columns. The eleventh leaves
  // room for a piece that touches one more at its edge.
  for (const auto& piece : pieces) EXPECT_LE(piece.size(), 4u * 11);
  EXPECT_EQ(pieces[0].front().timeMs, 0);
  EXPECT_EQ(pieces[0].back().timeMs, 999);
  EXPECT_EQ(pieces[1].front().timeMs, 2000);
  EXPECT_EQ(pieces[1].back().timeMs, 2999);
}

TEST(plotPieces, ThinsAShortPieceForTheColumnsItLiesIn) {
  // 100 ms a column; the radio answers 50 polls in every 200: 15 pieces of a column or two,
  // each drawn with no more than four points a column.
  std::vector<std::optional<double>> readings;
  for (int i = 0; i < 3000; ++i)
    readings.push_back(i % 200 < 50 ? std::optional<double>(i % 7) : std::nullopt);
  const Polls p = polls(readings);
  const auto pieces = plotPieces(p.points, p.gaps, 0, 3000, 30);
  ASSERT_EQ(pieces.size(), 15u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Two columns of four points give the limit of 8. If a piece were thinned as though it had all
    // 30 columns to itself, its 50 readings would stay below 120 and none would be dropped.
    EXPECT_LE(pieces[i].size(), 8u) << i;
    EXPECT_EQ(pieces[i].front().timeMs, 200.0 * i) << i;
    EXPECT_EQ(pieces[i].back().timeMs, 200.0 * i + 49) << i;
  }
}

TEST(plotMessage, SaysWhyAPlotHasNothingToDraw) {
  const struct {
    TplotContent content;
    std::string text;
  } cases[] = {
      {TplotContent::Readings, ""},
      {TplotContent::NoneInRange, "No readings in this time range"},
      {TplotContent::NoneAtAll, "No readings for this radio"},
  };
  // The second argument is passed for every content but shows up only for NoneAtAll; the other two
  // texts do not depend on it.
  for (const auto& c : cases)
    EXPECT_EQ(plotMessage(c.content, kNoReadingsForRadio), c.text) << c.text;
  EXPECT_EQ(plotMessage(TplotContent::NoneAtAll, "No readings from any radio"),
            "No readings from any radio");
}

// Readings of -70..-79 at 0..9 ms, an outage (misses at 10..29), -40..-49 at 30..39.
TplotLines withOutage() {
  TplotLines lines;
  std::vector<std::optional<double>> readings;
  for (int i = 0; i < 40; ++i)
    readings.push_back(i < 10    ? std::optional<double>(-70 - i)
                       : i < 30 ? std::nullopt
                                : std::optional<double>(-40 - (i - 30)));
  const Polls p = polls(readings);
  // The misses go in twice: here as gaps that break the line of radio 1, and below as marks of
  // unanswered polls.
  lines.append(1, p.points, p.gaps);
  lines.appendMisses(p.gaps);
  return lines;
}

TEST(TplotLines, TheValueAxisFitsTheReadingsInTheRange) {
  // Worked for the whole range: -79 to -40 spans 39, a tenth is 3.9, so the limits -82.9 and -36.1
  // are rounded outward to -83 and -36. Each stretch alone spans 9, so 0.9 is added on both sides:
  // -79.9 becomes -80 and -69.1 becomes -69.
  const struct {
    const char* name;
    double from, to;
    TvalueRange range;
  } cases[] = {
      // -79..-40 with a tenth of the span above and below, whole units.
      {"everything", 0, 39, {-83, -36}},
      {"the first stretch", 0, 9, {-80, -69}},
      {"the second stretch", 30, 39, {-50, -39}},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that no range remembered from an earlier frame can influence
    // the result.
    TplotLines lines = withOutage();
    const TplotFrame f = lines.frame(c.from, c.to, 500);
    EXPECT_EQ(f.content, TplotContent::Readings) << c.name;
    EXPECT_EQ(f.range, c.range) << c.name;
    EXPECT_EQ(f.message, "") << c.name;
  }
}

TEST(TplotLines, AZoomIntoAnOutageKeepsTheLastRangeWithReadingsAndSaysSo) {
  TplotLines lines = withOutage();
  // This frame must come before the zoom: it leaves behind the range that the outage frame falls
  // back on.
  const TplotFrame all = lines.frame(0, 39, 500);
  ASSERT_EQ(all.lines.size(), 1u);
  EXPECT_EQ(all.lines[0].second.size(), 2u);  // broken at the outage
  const TplotFrame outage = lines.frame(12, 27, 500);
  EXPECT_EQ(outage.content, TplotContent::NoneInRange);
  EXPECT_EQ(outage.message, "No readings in this time range");
  EXPECT_EQ(outage.range, all.range);
  // The radio keeps its entry in the frame even when it has no piece to draw.
  ASSERT_EQ(outage.lines.size(), 1u);
  EXPECT_TRUE(outage.lines[0].second.empty());  // no line across the outage
  EXPECT_EQ(outage.missMarks.size(), 16u);      // the unanswered polls at 12..27

  // After a look at the second stretch, the outage keeps that range.
  const TplotFrame second = lines.frame(30, 39, 500);
  EXPECT_EQ(lines.frame(12, 27, 500).range, second.range);

  // An outage as the first frame: the range of every reading held.
  TplotLines fresh = withOutage();
  const TplotFrame first = fresh.frame(12, 27, 500);
  EXPECT_EQ(first.content, TplotContent::NoneInRange);
  EXPECT_EQ(first.range, all.range);
}

TEST(TplotLines, APlotWithoutAnyReadingSaysSoForTheRadio) {
  // A master's RSSI: every poll answered, none with a reading.
  TplotLines master;
  const Polls p = polls({X, X, X, X});
  master.append(0, p.points, p.gaps);
  EXPECT_TRUE(master.lines().empty());
  // Checks the full range and one inside it: without any reading ever held, the message speaks of
  // the radio, not of the time range.
  for (const auto& [from, to] : {std::pair{0.0, 3.0}, std::pair{1.0, 2.0}}) {
    const TplotFrame f = master.frame(from, to, 300);
    EXPECT_EQ(f.content, TplotContent::NoneAtAll);
    EXPECT_EQ(f.message, "No readings for this radio");
    EXPECT_TRUE(f.lines.empty());
  }
  TplotLines overview("No readings from any radio");
  overview.append(0, p.points, p.gaps);
  EXPECT_EQ(overview.frame(0, 3, 300).message, "No readings from any radio");

  // Readings the history has since dropped were readings: the range holds none now.
  TplotLines dropped = withOutage();
  // Removes everything, as the last reading is at 39. That readings once existed is still
  // remembered, so the answer is NoneInRange and not NoneAtAll.
  dropped.dropBefore(100);
  EXPECT_EQ(dropped.pointCount(), 0u);
  EXPECT_EQ(dropped.frame(100, 200, 300).content, TplotContent::NoneInRange);
}

TEST(TplotLines, ALineStartsAtItsFirstReadingAndKeepsItsGapsAcrossAppends) {
  TplotLines lines;
  lines.append(3, {}, {0, 1});  // misses before any reading
  EXPECT_EQ(lines.lines().count(3), 0u);
  lines.append(3, {{2, -60}, {3, -61}}, {});
  // The gap arrives together with the point after it, yet must break the line between 3, from the
  // earlier call, and 5.
  lines.append(3, {{5, -62}}, {4});  // the miss at 4 came in a later batch
  const TplotFrame f = lines.frame(0, 5, 500);
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(piecesOf(f.lines[0].second), (Pieces{{{2, -60}, {3, -61}}, {{5, -62}}}));
  // The span runs from the first reading to the last; the misses at 0 and 1 do not widen it.
  EXPECT_EQ(lines.span(), (std::pair<double, double>{2, 5}));
  lines.dropBefore(4);
  EXPECT_EQ(piecesOf(lines.frame(0, 5, 500).lines[0].second), (Pieces{{{5, -62}}}));
  // Unlike dropBefore(), clear() also forgets that there ever were readings, so the content is
  // NoneAtAll again.
  lines.clear();
  EXPECT_EQ(lines.frame(0, 5, 500).content, TplotContent::NoneAtAll);
}

TEST(TplotLines, MarksAtMostOneMissAPixelColumn) {
  TplotLines lines;
  // The first miss in a column stands for the rest: 0 for 0 to 3, 10 for 10 and 11, and 25 alone.
  lines.appendMisses({0, 1, 2, 3, 10, 11, 25});
  // 10 ms a column over [0, 40].
  EXPECT_EQ(lines.frame(0, 40, 4).missMarks, (std::vector<double>{0, 10, 25}));
  // At 35 ms over 700 columns a column is 0.05 ms, so 10 and 11 no longer share one. The misses
  // before 5 lie outside the range and get no mark.
  EXPECT_EQ(lines.frame(5, 40, 700).missMarks, (std::vector<double>{10, 11, 25}));
}

}  // namespace
}  // namespace z70
