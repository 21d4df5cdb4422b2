/*
 * Drives the register walk on a FakeWalkState, whose plain fields let a test set the mode and
 * index and look at them afterwards. setRadioType or setListPointer first puts a table into the
 * state, then getNextReg hands out one register number per call and moves the index, and regToParm
 * translates through the same table. Two indexes exist, one for the ordinary walk and one for a
 * pending task, and monitoring decides whether a finished walk rewinds. Changing a mode flag does
 * not change the table, so the tests choose the table again after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Trace.h"
#include "radio/ParmNumbers.h"
#include "radio/RegisterWalk.h"
#include "support/RegisterOrder.h"
#include "unit/radio_tables/FakeWalkState.h"

namespace z70 {
namespace {

using test::FakeWalkState;

// Walks until "no more"; the bound catches a walk that never ends.
std::vector<int> walk(FakeWalkState& state) {
  std::vector<int> regs;
  std::string reg;
  // The longest table has 42 entries, so 100 steps do not cut a proper walk short, while an
  // endless one shows up as a wrong list.
  for (int guard = 0; guard < 100 && getNextReg(state, reg); ++guard)
    regs.push_back(std::stoi(reg));
  return regs;
}

using test::regorder::kConfigIoExpansion;
using test::regorder::kConfigV1;
using test::regorder::kConfigV2;
using test::regorder::kMonitor;

struct ConfigWalkCase {
  TradioType type;
  const std::vector<int>* order;
  // Number of registers the walk yields. For rtV2 the table has 34 entries; without the pseudo
  // entry at index 0 and the status registers 10, 16 and 17, 30 remain.
  size_t count;
};

class ConfigWalk : public ::testing::TestWithParam<ConfigWalkCase> {};

TEST_P(ConfigWalk, CoversTheTableFromIndexOneWithoutStatusRegisters) {
  const auto& c = GetParam();
  FakeWalkState state;
  // Index 1 passes over the pseudo entry. setRadioType leaves the index alone, so the caller has
  // to set it, and the walk below would otherwise begin with -1.
  state.regIdx = 1;
  setRadioType(state, c.type);

  const std::vector<int> regs = walk(state);
  EXPECT_EQ(regs, *c.order);
  EXPECT_EQ(regs.size(), c.count);
  // Outside monitoring the end is sticky: the index is not rewound.
  EXPECT_EQ(state.regIdx, state.table.count());
  // A marker text, to show that a call returning false does not write to its output argument.
  std::string reg = "unchanged";
  EXPECT_FALSE(getNextReg(state, reg));
  EXPECT_EQ(reg, "unchanged");
  EXPECT_EQ(state.regIdx, state.table.count());
  EXPECT_EQ(state.pendingIdx, 0);  // the pending walk index is not touched
}

INSTANTIATE_TEST_SUITE_P(AllTypes, ConfigWalk,
                         ::testing::Values(ConfigWalkCase{rtIoExpansion, &kConfigIoExpansion, 38},
                                           ConfigWalkCase{rtV2, &kConfigV2, 30},
                                           ConfigWalkCase{rtV1, &kConfigV1, 31}));

TEST(RegisterWalk, MonitoringReadsSixRegistersAndWrapsForTheNextRadio) {
  for (int32_t type = 0; type < radioTypeCount; ++type) {
    FakeWalkState state;
    state.monitorMode = true;
    // Monitor tables have no pseudo entry, so their walk starts at 0 and not at 1.
    state.regIdx = 0;
    setRadioType(state, type);
    ASSERT_TRUE(state.table.isMonitorTable());

    EXPECT_EQ(walk(state), kMonitor) << "type " << type;
    EXPECT_EQ(state.regIdx, 0) << "rewound for the next radio";
    // The false that ended the first walk has already rewound the index, so a second walk needs no
    // preparation.
    EXPECT_EQ(walk(state), kMonitor) << "next radio, type " << type;
  }
}

TEST(RegisterWalk, MonitoringStopsAfterAnyPrefixAndTheNextRadioStartsAtRegisterOne) {
  FakeWalkState state;
  state.monitorMode = true;
  setListPointer(state, rtV2);
  std::string reg;
  ASSERT_TRUE(getNextReg(state, reg));
  ASSERT_TRUE(getNextReg(state, reg));
  EXPECT_EQ(reg, "8");
  // A failed read restarts the cycle by setting the index back to 0.
  state.regIdx = 0;
  EXPECT_EQ(walk(state), kMonitor);
}

TEST(RegisterWalk, PendingTaskWalksTheConfigurationTableWithItsOwnIndex) {
  FakeWalkState state;
  state.monitorMode = true;
  state.regIdx = 3;  // where the interrupted poll cycle stood
  state.pendingTask = true;
  state.pendingIdx = 1;
  setRadioType(state, rtIoExpansion);
  ASSERT_FALSE(state.table.isMonitorTable());

  // While a task is pending the walk reads and moves pendingIdx, so it starts at 1 here and the 3
  // in regIdx survives for the interrupted cycle.
  EXPECT_EQ(walk(state), kConfigIoExpansion);
  EXPECT_EQ(state.regIdx, 3);
  EXPECT_EQ(state.pendingIdx, 0);  // monitoring is active, so the finished walk rewinds
}

TEST(RegisterWalk, ResumedMonitoringUsesTheOrdinaryIndexAgain) {
  FakeWalkState state;
  state.monitorMode = true;
  state.pendingTask = true;
  state.pendingIdx = 1;
  setListPointer(state, rtV2);
  std::string reg;
  ASSERT_TRUE(getNextReg(state, reg));
  EXPECT_EQ(reg, "1");
  state.pendingTask = false;
  // The flag alone leaves the configuration table in place; this call swaps in the monitor table.
  setListPointer(state, rtV2);
  EXPECT_EQ(walk(state), kMonitor);
  // Still where the single step of the pending walk left it, at 2, because the monitoring walk
  // moved regIdx only.
  EXPECT_EQ(state.pendingIdx, 2);
}

TEST(RegisterWalk, StartingAtIndexZeroOfAConfigurationTableYieldsThePseudoEntry) {
  // Configuration transfers start at 1 for this reason; the step itself does not hide it.
  FakeWalkState state;
  setListPointer(state, rtV2);
  state.regIdx = 0;
  std::string reg;
  ASSERT_TRUE(getNextReg(state, reg));
  EXPECT_EQ(reg, "-1");
  EXPECT_EQ(state.regIdx, 1);
}

TEST(RegisterWalk, UnusableIndexOrTableYieldsNothing) {
  struct Case {
    const char* name;
    bool monitoring;
    int32_t type;
    int32_t index;
    int32_t indexAfter;
  };
  // Outside monitoring an unusable index stays as it was. While monitoring, the failed step
  // rewinds it, so -5 becomes 0 and the next call can start a new cycle. Types -1 and 3 have no
  // table, and then even an index in the normal range yields nothing.
  const Case cases[] = {
      {"negative index", false, rtV2, -5, -5},
      {"negative index, monitoring", true, rtV2, -5, 0},
      {"far past the end", false, rtV1, 1000, 1000},
      {"no radio type", false, -1, 1, 1},
      {"type beyond the last", false, 3, 1, 1},
      {"no radio type, monitoring", true, -1, 0, 0},
  };
  for (const auto& c : cases) {
    FakeWalkState state;
    state.monitorMode = c.monitoring;
    setListPointer(state, c.type);
    state.regIdx = c.index;
    std::string reg = "x";
    EXPECT_FALSE(getNextReg(state, reg)) << c.name;
    EXPECT_EQ(reg, "x") << c.name;
    EXPECT_EQ(state.regIdx, c.indexAfter) << c.name;
  }
}

TEST(RegisterWalk, WalkEndsWithTheLastEntryOfTheTable) {
  FakeWalkState state;
  setListPointer(state, rtV2);
  // The table has 34 entries, so index 32 is register 40 and index 33 is register 41, the last
  // one.
  state.regIdx = 32;
  EXPECT_EQ(walk(state), (std::vector<int>{40, 41}));
  EXPECT_EQ(state.regIdx, 34);
}

TEST(RegisterWalk, SkipAfterARegisterPassesTheStatusRun) {
  FakeWalkState state;
  setListPointer(state, rtIoExpansion);
  state.regIdx = 12;  // register 15, followed by the status registers 16 and 17
  std::string reg;
  ASSERT_TRUE(getNextReg(state, reg));
  EXPECT_EQ(reg, "15");
  // The call that returned register 15 also moved the index past entries 13 and 14, the two status
  // registers. The index therefore rests on the entry to be returned next, register 20 at index
  // 15.
  EXPECT_EQ(state.regIdx, 15);
  ASSERT_TRUE(getNextReg(state, reg));
  EXPECT_EQ(reg, "20");
}

struct TableChoice {
  bool monitoring;
  bool pending;
  bool monitorTable;
  const char* trace;
};

TEST(SetListPointer, ChoosesTheTableByTransferKindAndTraces) {
  // Only monitoring without a pending task selects the monitor table; a pending task brings back
  // the configuration table whether or not monitoring is on. The number that ends each trace line
  // is the radio type passed in.
  const TableChoice cases[] = {
      {false, false, false, "PollExec      .setListPointer -> pregs: 2"},
      {true, false, true, "PollExec      .setListPointer -> mregs: 2"},
      {true, true, false, "PollExec      .setListPointer -> pregs: 2"},
      {false, true, false, "PollExec      .setListPointer -> pregs: 2"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it has to be removed before the vector
    // goes out of scope at the end of the loop body.
    Trace::setSink([&](const std::string& l) { lines.push_back(l); });
    FakeWalkState state;
    state.monitorMode = c.monitoring;
    state.pendingTask = c.pending;
    setListPointer(state, rtV1);
    Trace::setSink(nullptr);

    const TregTable expected = c.monitorTable ? TregTable::monitor(rtV1) : TregTable::config(rtV1);
    EXPECT_EQ(state.table, expected) << c.trace;
    // Comparing the whole vector also demands that exactly one line is traced per call.
    EXPECT_EQ(lines, std::vector<std::string>{c.trace});
    EXPECT_EQ(state.servedTypes.size(), 0u) << "only setRadioType records a type";
    EXPECT_EQ(state.curRadioType, 0);
  }
}

TEST(SetListPointer, ReplacesThePreviousTable) {
  FakeWalkState state;
  setListPointer(state, rtIoExpansion);
  setListPointer(state, rtV2);
  EXPECT_EQ(state.table, TregTable::config(rtV2));
  // An invalid type clears the table rather than leaving the previous radio's in use.
  setListPointer(state, -1);
  EXPECT_TRUE(state.table.isEmpty());
}

TEST(SetRadioType, RecordsTheTypeAndMakesItsTableCurrent) {
  FakeWalkState state;
  // Different from the type set below, so the check cannot pass on an old value.
  state.curRadioType = -1;
  setRadioType(state, rtV1);
  EXPECT_EQ(state.curRadioType, rtV1);
  EXPECT_EQ(state.servedTypes, std::vector<int32_t>{rtV1});
  EXPECT_EQ(state.table, TregTable::config(rtV1));
}

TEST(SetRadioType, TheIdentifiedTypeWinsOverTheRequestedOne) {
  // A set of a radio the panel calls V2 that identifies itself as I/O expansion.
  FakeWalkState state;
  state.regIdx = 1;
  setRadioType(state, rtV2);
  // The second call replaces the current type and the table, while both types stay in the served
  // list in call order.
  setRadioType(state, rtIoExpansion);
  EXPECT_EQ(state.servedTypes, (std::vector<int32_t>{rtV2, rtIoExpansion}));
  EXPECT_EQ(state.curRadioType, rtIoExpansion);
  EXPECT_EQ(walk(state), kConfigIoExpansion);
}

TEST(SetRadioType, NoTypeLeavesNothingToTransfer) {
  FakeWalkState state;
  state.regIdx = 1;
  setRadioType(state, -1);
  EXPECT_EQ(state.curRadioType, -1);
  EXPECT_TRUE(state.table.isEmpty());
  EXPECT_TRUE(walk(state).empty());
  // With an empty table even register 1 has no translation, and -1 reports that.
  EXPECT_EQ(regToParm(state, 1), -1);
}

struct ParmCase {
  TradioType type;
  bool monitor;
  int32_t regNo;
  int32_t parmNo;
};

class RegToParm : public ::testing::TestWithParam<ParmCase> {};

TEST_P(RegToParm, TranslatesThroughTheCurrentTable) {
  const auto& c = GetParam();
  FakeWalkState state;
  // Set directly, past setListPointer, so a failure here points at the translation and not at the
  // choice of table.
  state.table = c.monitor ? TregTable::monitor(c.type) : TregTable::config(c.type);
  EXPECT_EQ(regToParm(state, c.regNo), c.parmNo);
}

// The result -1 has two sources: a register the table lacks, and the pseudo entry, which maps to
// itself. A caller cannot tell them apart by the result. Register 4 shows why the table matters:
// it is pnV1Register4 for rtV1 and pnRepeaters for rtV2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegToParm,
    ::testing::Values(
        // rtV1 keeps its own register map.
        ParmCase{rtV1, false, 4, pnV1Register4}, ParmCase{rtV1, false, 5, pnRepeaters},
        ParmCase{rtV1, false, 6, pnReTXBroadcasts}, ParmCase{rtV1, false, 7, pnRfBand},
        ParmCase{rtV1, false, 8, pnRoaming}, ParmCase{rtV1, false, 12, pnAttachedMaster},
        ParmCase{rtV1, false, 16, -1}, ParmCase{rtV1, false, 100, -1},
        // The other types translate one to one, status registers included.
        ParmCase{rtV2, false, 4, pnRepeaters}, ParmCase{rtV2, false, 8, pnMasterID},
        ParmCase{rtV2, false, 10, pnRssi}, ParmCase{rtV2, false, 41, pnBlockedLast},
        ParmCase{rtV2, false, 12, -1}, ParmCase{rtV2, false, 100, -1},
        ParmCase{rtIoExpansion, false, 114, pnOffTimer},
        ParmCase{rtIoExpansion, false, 17, pnTemperature},
        // Parameter 14 exists under no register number 14.
        ParmCase{rtIoExpansion, false, 14, -1}, ParmCase{rtV2, false, 14, -1},
        ParmCase{rtV1, false, 14, -1}, ParmCase{rtV1, true, 14, -1},
        // The pseudo entry translates to itself in configuration tables only.
        ParmCase{rtIoExpansion, false, -1, -1}, ParmCase{rtV1, false, -1, -1},
        ParmCase{rtV2, true, -1, -1},
        // Monitor tables.
        ParmCase{rtV1, true, 12, pnAttachedMaster}, ParmCase{rtV1, true, 8, pnMasterID},
        ParmCase{rtV2, true, 16, pnSupplyVoltage}, ParmCase{rtV2, true, 3, -1}));

TEST(RegToParm, MonitoringWithAV1TableStillUsesTheSharedMonitorMap) {
  // With the same state, a configuration table and a monitor table disagree on register 8.
  FakeWalkState state;
  setListPointer(state, rtV1);
  // In the rtV1 configuration table register 8 is pnRoaming, so using the table of the wrong mode
  // would file a value under the wrong parameter.
  EXPECT_EQ(regToParm(state, 8), pnRoaming);
  state.monitorMode = true;
  setListPointer(state, rtV1);
  EXPECT_EQ(regToParm(state, 8), pnMasterID);
}

}  // namespace
}  // namespace z70
