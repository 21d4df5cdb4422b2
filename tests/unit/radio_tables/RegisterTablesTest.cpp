/*
 * Pins the register tables entry by entry, order included, against lists written out here. The
 * entries helper copies a table into plain comparable values, and expectedV2 is the common base
 * for the two types that share a numbering. The last test reads the same data through TregTable,
 * where positions in the table matter instead of register numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "radio/ParmNumbers.h"
#include "radio/RegisterTables.h"

namespace z70 {
namespace {

struct E {
  int32_t regNo, parmNo, xferClass;
  bool operator==(const E&) const = default;
};

// Lets a failed comparison print the entries as numbers.
std::ostream& operator<<(std::ostream& os, const E& e) {
  return os << "(" << e.regNo << ", " << e.parmNo << ", " << e.xferClass << ")";
}

std::vector<E> entries(std::span<const TsRegEntry> table) {
  std::vector<E> out;
  for (const auto& e : table) out.push_back({e.regNo, e.parmNo, e.xferClass});
  return out;
}

void appendRange(std::vector<E>& v, int32_t from, int32_t to, int32_t cls) {
  for (int32_t r = from; r <= to; ++r) v.push_back({r, r, cls});
}

std::vector<E> expectedV2() {
  // Register 1 comes before register 0, so the table is not sorted by number and a walk through it
  // asks for 1 first.
  std::vector<E> v = {{-1, -1, 1}, {1, 1, 1}, {0, 0, 1}};
  appendRange(v, 2, 8, 1);
  v.insert(v.end(), {{10, 10, 0}, {13, 13, 1}, {15, 15, 1}, {16, 16, 0}, {17, 17, 0}});
  appendRange(v, 20, 26, 1);
  appendRange(v, 30, 41, 2);
  return v;
}

TEST(RegisterTables, IoExpansionIsV2PlusTheExpansionRegisters) {
  std::vector<E> expected = expectedV2();
  for (int32_t r : {100, 101, 102, 110, 111, 112, 113, 114}) expected.push_back({r, r, 1});
  EXPECT_EQ(entries(pregs[rtIoExpansion]), expected);
}

TEST(RegisterTables, V2) {
  EXPECT_EQ(entries(pregs[rtV2]), expectedV2());
}

TEST(RegisterTables, V1TranslatesItsOwnMap) {
  // From register 4 to 8 the numbers shift: register 4 is parameter 14, and registers 5 to 8 are
  // parameters 4 to 7.
  std::vector<E> expected = {{-1, -1, 1}, {1, 1, 1},   {0, 0, 1},   {2, 2, 1},  {3, 3, 1},
                             {4, 14, 1},  {5, 4, 1},   {6, 5, 1},   {7, 6, 1},  {8, 7, 1},
                             {10, 10, 0}, {12, 12, 1}, {13, 13, 1}, {15, 15, 1}};
  appendRange(expected, 20, 26, 1);
  appendRange(expected, 30, 41, 2);
  EXPECT_EQ(entries(pregs[rtV1]), expected);
}

TEST(RegisterTables, MonitorTablesAreTheSameSixForEveryType) {
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1},   {8, 8},   {10, 10},
                                                             {12, 12}, {16, 16}, {17, 17}};
  for (int32_t type = 0; type < radioTypeCount; ++type) {
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const auto& e : mregs[type]) got.emplace_back(e.regNo, e.parmNo);
    EXPECT_EQ(got, expected) << "type " << type;
  }
}

TEST(RegisterTables, ViewOverConfigurationAndMonitorTables) {
  const TregTable cfg = TregTable::config(rtV1);
  EXPECT_FALSE(cfg.isMonitorTable());
  EXPECT_EQ(cfg.radioType(), rtV1);
  // 14 entries up to register 15, 7 for registers 20 to 26 and 12 for 30 to 41 make 33. Index 21
  // is thus register 30, the first of the blocked class.
  ASSERT_EQ(cfg.count(), 33);
  EXPECT_EQ(cfg.regNo(5), 4);
  EXPECT_EQ(cfg.parmNo(5), pnV1Register4);
  EXPECT_EQ(cfg.xferClass(10), xcStatus);
  EXPECT_EQ(cfg.xferClass(21), xcBlocked);

  const TregTable mon = TregTable::monitor(rtV2);
  EXPECT_TRUE(mon.isMonitorTable());
  ASSERT_EQ(mon.count(), 6);
  EXPECT_EQ(mon.regNo(2), 10);
  EXPECT_EQ(mon.parmNo(5), pnTemperature);
  EXPECT_EQ(mon.xferClass(2), xcConfig);  // every monitor entry is read

  const TregTable none;
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.radioType(), -1);
  EXPECT_NE(none, cfg);
  EXPECT_EQ(cfg, TregTable::config(rtV1));
  // The rtV2 entries equal the first 34 of the 42 for rtIoExpansion, so equality must take in more
  // than where a table begins.
  EXPECT_NE(TregTable::config(rtV2), TregTable::config(rtIoExpansion));  // shared storage
}

}  // namespace
}  // namespace z70
