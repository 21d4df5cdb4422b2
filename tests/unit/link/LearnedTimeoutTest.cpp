// Monitoring with learned time-outs, on the port's virtual clock: a silent radio costs one
// short probe a cycle after its first miss, a radio that comes back is polled in full at once,
// and a slow or jittering radio is never given up early nor has a late reply filed under a
// later command.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/LinkTexts.h"
#include "unit/link/LinkRig.h"

namespace z70::test {
namespace {

using Lines = std::vector<std::string>;

// One dial of a radio and what followed it up to the next dial: the commands and the receive
// steps (100 ms each) spent on them.
struct Turn {
  int id = -1;
  Lines commands;
  int steps = 0;
  int count(const std::string& command) const {
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
  }
};

std::vector<Turn> turns(const LinkRig& rig) {
  const Lines written = rig.port.commands();
  const std::vector<int> polls = rig.port.pollsPerWrite();
  std::vector<Turn> out;
  for (size_t i = 0; i < written.size(); ++i) {
    const std::string& c = written[i];
    const bool dial = c.size() > 3 && c.rfind("ATD", 0) == 0;
    if (dial && (out.empty() || out.back().commands.empty() ||
                 out.back().commands.front() != c || out.back().commands.size() > 1))
      out.push_back({std::stoi(c.substr(3)), {}, 0});
    if (out.empty()) continue;
    out.back().commands.push_back(c);
    out.back().steps += polls[i];
  }
  return out;
}

std::vector<Turn> turnsOf(const LinkRig& rig, int id) {
  std::vector<Turn> out;
  for (const Turn& t : turns(rig))
    if (t.id == id) out.push_back(t);
  return out;
}

const Lines kFullReads = {"ATS1?", "ATS8?", "ATS10?", "ATS12?", "ATS16?", "ATS17?"};

bool readsInFull(const Turn& t) {
  for (const auto& r : kFullReads)
    if (t.count(r) < 1) return false;
  return true;
}

void setRemote(LinkRig& rig, int id, const std::function<void(radiosim::SimRadio&)>& how) {
  rig.sim.withNetwork([&](radiosim::Network& n) { how(*n.bySlot(id)); });
}

TEST(LearnedTimeouts, ASilentRadioCostsOneShortProbeEachCycleAfterItsFirstMiss) {
  LinkRig rig;
  rig.addRemote(3, 1);
  rig.addRemote(9, 1, radiosim::Fault::Silent);
  rig.exec->startMonitorTask({{3, 1}, {9, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return turnsOf(rig, 3).size() >= 6; }, 2000));
  const std::vector<Turn> nine = turnsOf(rig, 9);
  ASSERT_GE(nine.size(), 5u);
  // Its first poll has nothing learned: the full attempts.
  EXPECT_EQ(nine[0].count("ATI"), 4);
  for (size_t i = 1; i < nine.size(); ++i) {
    SCOPED_TRACE(i);
    // Then one "ATI" with the scan's short wait (it has never answered), no late listen.
    EXPECT_EQ(nine[i].commands, (Lines{"ATD9", "ATI"}));
    EXPECT_LE(nine[i].steps * 100, 1000);
  }
  // Marked as not answering every time, with the reason it always had.
  for (const TpollRecord& p : rig.main.polls()) {
    if (p.radioId != 9) continue;
    EXPECT_FALSE(p.answered);
    EXPECT_EQ(p.problem, linktext::kNoAnswer);
  }
  EXPECT_EQ(rig.dialogs.count(), 0u);
}

TEST(LearnedTimeouts, ARadioThatDropsOutIsProbedShortAndPolledInFullWhenItComesBack) {
  LinkRig rig;
  rig.addRemote(3, 1);
  rig.addRemote(9, 1);
  // Radio 9 is silent on its 3rd to 5th dial.
  setRemote(rig, 9, [](radiosim::SimRadio& r) { r.dropout = {3, 3}; });
  rig.exec->startMonitorTask({{3, 1}, {9, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return turnsOf(rig, 9).size() >= 8; }, 4000));
  const std::vector<Turn> nine = turnsOf(rig, 9);
  EXPECT_TRUE(readsInFull(nine[0]));
  EXPECT_TRUE(readsInFull(nine[1]));
  // Dial 3: the first miss, every attempt, each with its wait and late listen together within
  // the fixed time-out (plus a receive step for each of the two): not twice it.
  EXPECT_EQ(nine[2].count("ATI"), 4);
  EXPECT_LE(nine[2].steps * 100, 4 * (2500 + 200) + 100);
  // Dials 4 and 5: one short probe each, under a second.
  for (size_t i : {3u, 4u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nine[i].commands, (Lines{"ATD9", "ATI"}));
    EXPECT_LE(nine[i].steps * 100, 1000);
  }
  // Dial 6: the probe is answered and the radio is read in full in the same turn.
  EXPECT_EQ(nine[5].count("ATI"), 1);
  EXPECT_TRUE(readsInFull(nine[5]));
  EXPECT_TRUE(readsInFull(nine[6]));

  std::vector<bool> answered;
  for (const TpollRecord& p : rig.main.polls())
    if (p.radioId == 9) answered.push_back(p.answered);
  ASSERT_GE(answered.size(), 7u);
  EXPECT_EQ(std::vector<bool>(answered.begin(), answered.begin() + 7),
            (std::vector<bool>{true, true, false, false, false, true, true}));
}

// Jitter up to 2000 ms and a steady 1500 ms are within the fixed time-out: over 20 cycles no
// poll is missed, and every value is the one of its register (no late reply was taken for the
// next register's read).
TEST(LearnedTimeouts, SlowAndJitteringRadiosAreNeverGivenUpEarlyNorGetLateRepliesMisfiled) {
  LinkRig rig;
  rig.addRemote(3, 1);
  rig.addRemote(5, 1);
  setRemote(rig, 3, [](radiosim::SimRadio& r) {
    r.jitter = {200, 2000};
    r.preset(8, "12");
    r.preset(10, "-70");
    r.preset(16, "13.5");
    r.preset(17, "25");
  });
  setRemote(rig, 5, [](radiosim::SimRadio& r) { r.delayMs = 1500; });
  rig.exec->startMonitorTask({{3, 1}, {5, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return rig.main.polls().size() >= 40; }, 20000));

  const int32_t parmId = rig.exec->regToParm(1);
  const int32_t parmMaster = rig.exec->regToParm(8);
  const int32_t parmRssi = rig.exec->regToParm(10);
  const int32_t parmVolts = rig.exec->regToParm(16);
  const int32_t parmTemp = rig.exec->regToParm(17);
  int jittery = 0;
  for (const TpollRecord& p : rig.main.polls()) {
    SCOPED_TRACE(p.radioId);
    EXPECT_TRUE(p.answered) << p.problem;
    if (p.radioId != 3) continue;
    ++jittery;
    EXPECT_EQ(p.valueOf(parmId), "3");
    EXPECT_EQ(p.valueOf(parmMaster), "12");
    EXPECT_EQ(p.valueOf(parmRssi).substr(0, 1), "-");
    EXPECT_NE(p.valueOf(parmVolts).find('.'), std::string::npos);
    const std::string t = p.valueOf(parmTemp);
    EXPECT_TRUE(!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) << t;
    // The learned time-out stays within the fixed one.
    EXPECT_GT(p.timeoutMs, 0);
    EXPECT_LE(p.timeoutMs, kFixedTimeout);
  }
  EXPECT_GE(jittery, 20);
  // The steady slow radio learned a time-out above its answers.
  EXPECT_GT(rig.mon().pollTimeout(5), 1500);
}

TEST(LearnedTimeouts, AFastRadioIsPolledWithAShortTimeOutAndItsRecordSaysWhich) {
  LinkRig rig;
  rig.addRemote(3, 1);
  rig.exec->startMonitorTask({{3, 1}});
  ASSERT_TRUE(rig.stepUntil([&] { return rig.main.polls().size() >= 3; }, 400));
  const std::vector<TpollRecord> polls = rig.main.polls();
  // The simulator answers within a receive step: the time-out comes down to the granularity.
  EXPECT_EQ(polls.back().timeoutMs, 100);
  EXPECT_EQ(rig.mon().pollTimeout(3), 100);
  const auto learned = rig.mon().learned(3);
  ASSERT_TRUE(learned);
  EXPECT_GE(learned->samples(), 6);
  // A radio never dealt with has nothing learned and gets the fixed time-out.
  EXPECT_FALSE(rig.mon().learned(77));
  EXPECT_EQ(rig.mon().pollTimeout(77), kFixedTimeout);
}

}  // namespace
}  // namespace z70::test
