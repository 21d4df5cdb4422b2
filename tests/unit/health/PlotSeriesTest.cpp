#include <gtest/gtest.h>

#include "health/PlotSeries.h"
#include "unit/health/Polls.h"

namespace z70 {
namespace {

using Points = std::vector<TplotPoint>;

std::vector<std::pair<double, double>> pairs(const Points& points) {
  std::vector<std::pair<double, double>> out;
  for (const TplotPoint& p : points) out.emplace_back(p.timeMs, p.value);
  return out;
}

Points series(const std::vector<double>& values, double firstMs = 0) {
  Points points;
  for (size_t i = 0; i < values.size(); ++i) points.push_back({firstMs + double(i), values[i]});
  return points;
}

TEST(decimate, KeepsFirstLowestHighestAndLastOfAColumnInTimeOrder) {
  using P = std::vector<std::pair<double, double>>;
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
  EXPECT_LE(thin.size(), 4000u);
  EXPECT_GE(thin.size(), 2000u);
  const auto has = [&](double t, double v) {
    for (const TplotPoint& p : thin)
      if (p.timeMs == t && p.value == v) return true;
    return false;
  };
  EXPECT_TRUE(has(43210, -20));
  EXPECT_TRUE(has(70001, -140));
  EXPECT_EQ(thin.front().timeMs, 0);
  EXPECT_EQ(thin.back().timeMs, 86399);
  for (size_t i = 1; i < thin.size(); ++i) EXPECT_LT(thin[i - 1].timeMs, thin[i].timeMs);
}

TEST(decimate, TakesTheNearestPointOutsideOnEachSide) {
  Points points = series(std::vector<double>(100, 1.0), 0);  // 0..99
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
  EXPECT_EQ(pairs(decimate(points, 0, 7, 2)), pairs(points));
  EXPECT_EQ(pairs(decimate(points, 0, 7, 1000)), pairs(points));
}

TEST(decimate, NothingToDrawGivesNoPoints) {
  const Points points = series({1, 2, 3});
  EXPECT_TRUE(decimate(points, 0, 3, 0).empty());
  EXPECT_TRUE(decimate(points, 0, 3, -4).empty());
  EXPECT_TRUE(decimate({}, 0, 3, 10).empty());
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
  EXPECT_EQ(readingOf(s, Treading::Volts), 12.25);
  EXPECT_EQ(readingOf(s, Treading::Celsius), 31.5);
  EXPECT_EQ(readingOf(s, Treading::ResponseMs), 420.0);
  const ThistorySample missed = test::sample(4, 0, false);
  for (Treading r : {Treading::Rssi, Treading::Volts, Treading::Celsius, Treading::ResponseMs})
    EXPECT_FALSE(readingOf(missed, r));
}

}  // namespace
}  // namespace z70
