#include <gtest/gtest.h>

#include <algorithm>

#include "integration/link/SimLinkRig.h"
#include "link/LinkTexts.h"
#include "radio/RegisterTables.h"
#include "radio/RegisterWalk.h"

namespace z70::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using radiosim::Network;

// Registers a configuration transfer covers on a radio type, in table order.
std::vector<int> configRegs(int type) {
  std::vector<int> regs;
  const TregTable table = TregTable::config(static_cast<TradioType>(type));
  for (int i = 1; i < table.count(); ++i)
    if (table.regNo(i) >= 0 && table.xferClass(i) != xcStatus) regs.push_back(table.regNo(i));
  return regs;
}

std::string flat(const Lines& l) {
  std::string s;
  for (const auto& x : l) s += x + " ";
  return s;
}

Lines join(std::initializer_list<Lines> parts) {
  Lines v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

Network localOnly(int type, const std::string& mode = "MSTR") {
  Network n;
  auto& local = n.add(0, type);
  local.preset(3, mode);
  n.setLocalSlot(0);
  return n;
}

SimLinkRig::Config fast() {
  return SimLinkRig::Config{};
}

TEST(LinkSim, GetLocalSpeaksTheExactDialogueForEachType) {
  for (int type = 0; type < 3; ++type) {
    SCOPED_TRACE(type);
    SimLinkRig rig(localOnly(type), fast());
    ASSERT_TRUE(rig.ready()) << rig.why();
    rig.exec->startGetLocalParamsTask({{0, 1}});
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() > 0; }));
    Lines reads;
    for (int r : configRegs(type)) reads.push_back("ATS" + std::to_string(r) + "?");
    const Lines expected = join({{"+++", "ATI", "ATS3?"}, reads, {type == 2 ? "ATD" : "ATH"}});
    rig.awaitReceived(expected.size());
    EXPECT_EQ(rig.received(), expected) << flat(rig.received());
    EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kGetLocalComplete}));
    // Every reading reached the main window with the value the radio holds.
    const auto readings = rig.main.readings();
    ASSERT_EQ(readings.size(), reads.size() + 1);
    EXPECT_EQ(readings[0].parmNo, -1);
    EXPECT_EQ(readings[0].value, type);
    EXPECT_EQ(readings[1].parmNo, 1);
    EXPECT_EQ(readings[1].text, "0");
    EXPECT_EQ(rig.exec->curRadioType(), type);
  }
}

struct SetCase {
  const char* name;
  int type;
  int radioMode;
  std::string roaming;
  std::vector<int> excluded;
};

int parmOf(const TregTable& table, int reg) {
  for (int i = 0; i < table.count(); ++i)
    if (table.regNo(i) == reg) return table.parmNo(i);
  return -1;
}

TEST(LinkSim, SetLocalWritesTheWalkLessTheExclusions) {
  const SetCase cases[] = {
      {"io master", 0, 0, "N", {8}},         {"v2 slave", 1, 1, "N", {}},
      {"v2 master", 1, 0, "N", {8}},         {"v1 master", 2, 0, "N", {8, 12}},
      {"v1 slave roaming", 2, 1, "Y", {12}}, {"v1 slave bound", 2, 1, "N", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimLinkRig rig(localOnly(c.type, c.radioMode == 0 ? "MSTR" : "SLAV"), fast());
    ASSERT_TRUE(rig.ready()) << rig.why();
    // The panel holds what the radio holds, so every write is one the radio accepts.
    const TregTable table = TregTable::config(static_cast<TradioType>(c.type));
    for (int r : configRegs(c.type)) {
      const auto v = rig.sim().registerValue(0, r);
      ASSERT_TRUE(v) << r;
      rig.main.formValues[parmOf(table, r)] = *v;
    }
    rig.main.formValues[7] = c.roaming;
    rig.main.radioMode = c.radioMode;
    rig.exec->startSetRadioTask({{0, c.type}});
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() > 0; }));

    Lines writes;
    for (int r : configRegs(c.type)) {
      if (std::count(c.excluded.begin(), c.excluded.end(), r)) continue;
      writes.push_back("ATS" + std::to_string(r) + "=" + rig.main.formValues[parmOf(table, r)]);
    }
    const Lines tail = c.type == 2 ? Lines{"AT&W", "ATD"} : Lines{"AT&W", "AT&R", "ATH"};
    const Lines expected = join({{"+++", "ATI", "ATS3?"}, writes, tail});
    rig.awaitReceived(expected.size());
    EXPECT_EQ(rig.received(), expected) << flat(rig.received());
    EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kSetRadioComplete}));
  }
}

}  // namespace
}  // namespace z70::test
