#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

TEST(LinkSim, ARadioThatDoesNotAnswerGetsFourAttemptsAndNoCompleteBox) {
  Network n = localOnly(1);
  n.local()->fault = radiosim::Fault::Silent;
  SimLinkRig rig(std::move(n), fast());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startGetLocalParamsTask({{0, 1}});
  ASSERT_TRUE(rig.pumpUntil([&] { return !rig.main.procsEnables().empty(); }));
  rig.awaitReceived(4);
  EXPECT_EQ(rig.received(), (Lines{"+++", "+++", "+++", "+++"}));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kUnableRadio}));
  EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
}

TEST(LinkSim, ErrorInAnswerToTheEscapeIsAccepted) {
  // A type 2 radio hangs up with "ATD" and stays in command mode, so the next log-on's
  // escape is answered with "ERROR".
  SimLinkRig rig(localOnly(2), fast());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startGetLocalParamsTask({{0, 2}});
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() == 1; }));
  ASSERT_TRUE(rig.pumpUntil([&] { return !rig.exec->monitorBusy(); }));
  rig.awaitReceived(configRegs(2).size() + 4);
  rig.clearSimLog();
  rig.exec->startGetLocalParamsTask({{0, 2}});
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() == 2; }));
  const Lines log = rig.simLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "< +++");
  EXPECT_EQ(log[1], "> ERROR");
  const Lines got = rig.received();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(Lines(got.begin(), got.begin() + 3), (Lines{"+++", "ATI", "ATS3?"}));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kGetLocalComplete, linktext::kGetLocalComplete}));
}

TEST(LinkSim, ABadIdentificationLineEndsTheLogOn) {
  Network n = localOnly(1);
  n.local()->setIdent("QV Z70 VX");
  SimLinkRig rig(std::move(n), fast());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startGetLocalParamsTask({{0, 1}});
  ASSERT_TRUE(rig.pumpUntil([&] { return !rig.main.procsEnables().empty(); }));
  rig.awaitReceived(2);
  EXPECT_EQ(rig.received(), (Lines{"+++", "ATI"}));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kInvalidRevision}));
}

TEST(LinkSim, MonitoringNeedsALocalMaster) {
  Network n = localOnly(1, "SLAV");
  n.add(1, 1);
  SimLinkRig rig(std::move(n), fast());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startMonitorTask({{1, 1}});
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.main.cleanups() > 0; }));
  rig.awaitReceived(3);
  EXPECT_EQ(rig.received(), (Lines{"+++", "ATI", "ATS3?"}));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kNotMaster, linktext::kMonitoringComplete}));
  EXPECT_EQ(rig.main.cleanups(), 1);
  EXPECT_FALSE(rig.exec->monitorBusy());
}

TEST(LinkSim, AMonitoringCycleSkipsAnUnreachableRadioSilently) {
  Network n = localOnly(0);
  n.add(1, 1);
  n.add(2, 0);
  n.add(3, 1).reachable = false;
  SimLinkRig rig(std::move(n), fast());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startMonitorTask({{1, 1}, {2, 0}, {3, 1}});
  auto dials = [&](const std::string& cmd) {
    const Lines got = rig.received();
    return std::count(got.begin(), got.end(), cmd);
  };
  ASSERT_TRUE(rig.pumpUntil([&] { return dials("ATD1") >= 3; }));
  rig.exec->stopMonitorTask();
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() > 0; }));
  const Lines reads = {"ATS1?", "ATS8?", "ATS10?", "ATS12?", "ATS16?", "ATS17?"};
  const Lines cycle =
      join({{"ATD1", "ATI"}, reads, {"ATD2", "ATI"}, reads, {"ATD3", "ATI", "ATI", "ATI", "ATI"}});
  const Lines expectedStart = join({{"+++", "ATI", "ATS3?"}, cycle, cycle, {"ATD1"}});
  const Lines got = rig.received();
  ASSERT_GE(got.size(), expectedStart.size());
  EXPECT_EQ(Lines(got.begin(), got.begin() + expectedStart.size()), expectedStart) << flat(got);
  rig.awaitReceived(got.size() + 1);
  const Lines all = rig.received();
  EXPECT_EQ(Lines(all.end() - 2, all.end()), (Lines{"ATD", "ATH"}));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kMonitoringComplete}));
  const auto marks = rig.main.marks();
  ASSERT_GE(marks.size(), 3u);
  EXPECT_EQ(marks[0], std::make_pair(1, true));
  EXPECT_EQ(marks[1], std::make_pair(2, true));
  EXPECT_EQ(marks[2], std::make_pair(3, false));
  // The radio ID replies reached the main window.
  int idReadings = 0;
  for (const auto& r : rig.main.readings())
    if (r.parmNo == 1 && (r.text == "1" || r.text == "2")) ++idReadings;
  EXPECT_GE(idReadings, 4);
}

TEST(LinkSim, APortThatVanishesMidReadIsClosedAndTheCommandsEnabledAgain) {
  Network n = localOnly(1);
  n.local()->delayMs = 20;  // so the port goes while the read is under way
  SimLinkRig rig(std::move(n), fast());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startGetLocalParamsTask({{0, 1}});
  ASSERT_TRUE(rig.pumpUntil([&] {
    const Lines got = rig.received();
    return std::find(got.begin(), got.end(), "ATS5?") != got.end();
  }));
  rig.server().vanish();
  ASSERT_TRUE(
      rig.pumpUntil([&] { return rig.dialogs.count() > 0 && !rig.port().device().isOpen(); }));
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.exec->monitor()->isIdle(); }));
  rig.ui.pumpFor(200ms);
  EXPECT_EQ(rig.dialogs.texts(), (Lines{"The communication port is no longer available."}));
  EXPECT_FALSE(rig.port().device().isOpen());
  EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
  EXPECT_EQ(rig.main.windowEnables(), (std::vector<bool>{false, true}));
  EXPECT_EQ(rig.port().statusText(), "Idle");
}

// ---------------------------------------------------------------- late and garbled replies

// Values no neighbour register holds, so a reading filed one register late cannot pass.
Network distinctValues() {
  Network n = localOnly(1);
  for (auto [reg, value] :
       std::vector<std::pair<int, const char*>>{{2, "777"}, {8, "99"}, {13, "42"}, {15, "12345"}})
    n.local()->preset(reg, value);
  return n;
}

// Every reading of a get went to the parameter of the register it answered.
void expectReadingsMatchTheRadio(SimLinkRig& rig, int type) {
  const TregTable table = TregTable::config(static_cast<TradioType>(type));
  for (const auto& r : rig.main.readings()) {
    if (r.parmNo < 0) continue;
    int reg = -1;
    for (int i = 0; i < table.count(); ++i)
      if (table.parmNo(i) == r.parmNo) reg = table.regNo(i);
    ASSERT_GE(reg, 0) << r.parmNo;
    EXPECT_EQ(r.text, rig.sim().registerValue(0, reg).value_or("?")) << "register " << reg;
  }
}

// 26 receive waits of 20 ms make the 2500 ms time-out about 520 ms; a slow reply comes after
// it, but before another time-out has passed.
SimLinkRig::Config slowRadioConfig() {
  SimLinkRig::Config c = fast();
  c.rxWait = 20ms;
  c.simOptions.slowDelayMs = 800;
  return c;
}

TEST(LinkSim, ARadioTurnedSlowFailsTheGetWithoutFilingALateValueAndTheNextGetIsExact) {
  SimLinkRig rig(distinctValues(), slowRadioConfig());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.sim().faultFrom("ATS13?", radiosim::Fault::Slow, -1);
  rig.exec->startGetLocalParamsTask({{0, 1}});
  ASSERT_TRUE(rig.pumpUntil([&] { return !rig.main.procsEnables().empty(); }));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kUnableRadio}));
  // The slow radio takes the queued commands one by one; the late replies come and go unread.
  ASSERT_TRUE(rig.pumpUntil([&] {
    const Lines all = rig.received();
    return !all.empty() && all.back() == "ATH";
  }));
  rig.ui.pumpFor(4 * 800ms);  // the simulator sends its last late replies
  // Nothing after the register that went unanswered was read or filed.
  const Lines got = rig.received();
  EXPECT_EQ(std::count(got.begin(), got.end(), "ATS13?"), 4) << flat(got);
  EXPECT_EQ(std::count(got.begin(), got.end(), "ATS15?"), 0);
  expectReadingsMatchTheRadio(rig, 1);
  for (const auto& r : rig.main.readings()) EXPECT_NE(r.text, "42");

  // Back to normal, the next get is exact.
  rig.sim().withNetwork([](Network& n) { n.local()->fault = radiosim::Fault::None; });
  rig.main.clearReadings();
  rig.clearSimLog();
  rig.exec->startGetLocalParamsTask({{0, 1}});
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() == 2; }));
  EXPECT_EQ(rig.dialogs.texts().back(), linktext::kGetLocalComplete);
  Lines reads;
  for (int r : configRegs(1)) reads.push_back("ATS" + std::to_string(r) + "?");
  const Lines expected = join({{"+++", "ATI", "ATS3?"}, reads, {"ATH"}});
  rig.awaitReceived(expected.size());
  EXPECT_EQ(rig.received(), expected) << flat(rig.simLog());
  EXPECT_EQ(rig.main.readings().size(), reads.size() + 1);
  expectReadingsMatchTheRadio(rig, 1);
}

TEST(LinkSim, OneLateOrGarbledReplyInAReadCostsARetryAndNothingElse) {
  struct Case {
    const char* name;
    radiosim::Fault fault;
    int slowMs;
  };
  // The late reply arrives within the wait after the time-out and is thrown away there.
  const Case cases[] = {{"late", radiosim::Fault::Slow, 800},
                        {"garbage without line end", radiosim::Fault::Garbage, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimLinkRig::Config config = slowRadioConfig();
    config.simOptions.slowDelayMs = c.slowMs;
    SimLinkRig rig(distinctValues(), config);
    ASSERT_TRUE(rig.ready()) << rig.why();
    rig.sim().faultFrom("ATS13?", c.fault, 1);
    rig.exec->startGetLocalParamsTask({{0, 1}});
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() > 0; }));
    EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kGetLocalComplete}));
    rig.awaitReceived(configRegs(1).size() + 4);
    const Lines got = rig.received();
    // The garbled reply always costs its retry; a late one does when it comes after the
    // time-out, which a loaded machine may stretch.
    const auto sent = std::count(got.begin(), got.end(), "ATS13?");
    EXPECT_LE(sent, 2) << flat(got);
    EXPECT_GE(sent, c.fault == radiosim::Fault::Garbage ? 2 : 1) << flat(got);
    EXPECT_EQ(got.back(), "ATH");
    EXPECT_EQ(rig.main.readings().size(), configRegs(1).size() + 1);
    expectReadingsMatchTheRadio(rig, 1);
  }
}

// A fault that repeats on every turn of the cycle is shown in a box once per run; later turns
// only mark the radio's row with the reason, and the cycle goes on.
TEST(LinkSim, AFaultRepeatingEveryTurnIsShownOncePerRunThenOnlyInTheRow) {
  struct Case {
    const char* name;
    std::function<void(SimLinkRig&)> fault;  // applied once the first poll has been read
    int faultyRadio;                          // whose rows carry the reason; -1: every radio
    const char* message;
  };
  const Case cases[] = {
      // A first generation radio cannot be monitored: its identification never fits.
      {"ATI of a type 2 radio", [](SimLinkRig&) {}, 2, linktext::kInvalidAti},
      // The local master answers the log-on, then no dial any more (its radio part failed).
      {"silent local master",
       [](SimLinkRig& rig) {
         rig.sim().withNetwork([](Network& n) { n.local()->fault = radiosim::Fault::Silent; });
       },
       -1, linktext::kUnableMaster},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Network n = localOnly(0);
    n.add(1, 1);
    n.add(2, 2);
    SimLinkRig rig(std::move(n), fast());
    ASSERT_TRUE(rig.ready()) << rig.why();
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      rig.dialogs.clear();
      rig.sim().withNetwork([](Network& net) { net.local()->fault = radiosim::Fault::None; });
      const size_t marksBefore = rig.main.marks().size();
      rig.exec->startMonitorTask({{1, 1}, {2, 2}});
      ASSERT_TRUE(rig.pumpUntil([&] { return rig.main.marks().size() > marksBefore; }));
      c.fault(rig);
      // Three more turns of each radio.
      ASSERT_TRUE(rig.pumpUntil([&] { return rig.main.marks().size() >= marksBefore + 7; }));
      rig.exec->stopMonitorTask();
      ASSERT_TRUE(rig.pumpUntil([&] { return rig.main.cleanups() == run + 1; }));
      EXPECT_EQ(rig.dialogs.texts(), (Lines{c.message, linktext::kMonitoringComplete}));
      const auto marks = rig.main.marks();
      const auto problems = rig.main.problems();
      int failed = 0;
      for (size_t i = marksBefore + 2; i < marks.size(); ++i) {
        const bool faulty = c.faultyRadio < 0 || marks[i].first == c.faultyRadio;
        EXPECT_EQ(marks[i].second, !faulty) << "mark " << i;
        EXPECT_EQ(problems[i], faulty ? c.message : "") << "mark " << i;
        if (faulty) ++failed;
      }
      EXPECT_GE(failed, 2);
    }
  }
}

// Values still on their way when the user stops the run belong to no window any more: the
// project may be closed already.
TEST(LinkSim, NothingReachesTheWindowAfterTheStopWasGiven) {
  Network n = localOnly(0);
  n.add(1, 1);
  n.add(2, 1);
  SimLinkRig rig(std::move(n), fast());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startMonitorTask({{1, 1}, {2, 1}});
  // Stop in the middle of a radio's read.
  ASSERT_TRUE(rig.pumpUntil([&] {
    const Lines got = rig.received();
    return std::count(got.begin(), got.end(), "ATS10?") >= 2;
  }));
  rig.exec->stopMonitorTask();
  const size_t readings = rig.main.readings().size();
  const size_t marks = rig.main.marks().size();
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.main.cleanups() == 1; }));
  EXPECT_EQ(rig.main.readings().size(), readings);
  EXPECT_EQ(rig.main.marks().size(), marks);
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kMonitoringComplete}));
}

}  // namespace
}  // namespace z70::test
