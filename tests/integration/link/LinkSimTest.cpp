#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

#include "integration/link/SimLinkRig.h"
#include "link/LinkTexts.h"
#include "radio/ParmNumbers.h"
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
    const TradioSettings settings = rig.main.settings();
    rig.exec->startSetRadioTask({{0, c.type}}, settings);
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.dialogs.count() > 0; }));

    Lines writes;
    for (int r : configRegs(c.type)) {
      if (std::count(c.excluded.begin(), c.excluded.end(), r)) continue;
      writes.push_back("ATS" + std::to_string(r) + "=" +
                       settings.writeText(parmOf(table, r), c.type == 2));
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
  // Its first miss gets every attempt; from then on one short identification a cycle. (The
  // radios that answer are learned from their replies: on a loaded machine one of them may be
  // asked twice, which is no concern of this test.)
  const Lines got = rig.received();
  const Lines start = {"+++", "ATI", "ATS3?", "ATD1", "ATI"};
  ASSERT_GE(got.size(), start.size());
  EXPECT_EQ(Lines(got.begin(), got.begin() + start.size()), start) << flat(got);
  std::vector<size_t> turnsOf3;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] == "ATD3") turnsOf3.push_back(i);
  ASSERT_GE(turnsOf3.size(), 2u) << flat(got);
  const auto identificationsAfter = [&got](size_t dial) {
    size_t n = 0;
    for (size_t i = dial + 1; i < got.size() && got[i].rfind("ATD", 0) != 0; ++i) {
      EXPECT_EQ(got[i], "ATI") << "nothing but identifications to a silent radio";
      ++n;
    }
    return n;
  };
  EXPECT_EQ(identificationsAfter(turnsOf3[0]), 4u) << flat(got);
  EXPECT_EQ(identificationsAfter(turnsOf3[1]), 1u) << flat(got);
  // A later turn may be the one the stop cut short.
  for (size_t t = 2; t < turnsOf3.size(); ++t)
    EXPECT_LE(identificationsAfter(turnsOf3[t]), 1u) << flat(got);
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
      rig.pumpUntil([&] { return rig.dialogs.count() > 0 && !rig.device().isOpen(); }));
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.exec->monitor()->isIdle(); }));
  rig.ui.pumpFor(200ms);
  EXPECT_EQ(rig.dialogs.texts(), (Lines{"The communication port is no longer available."}));
  EXPECT_FALSE(rig.device().isOpen());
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
// only mark the radio's row with the reason, and the cycle goes on. A first generation radio
// is no fault of the link: it gets no box at all, only its rows.
TEST(LinkSim, AFaultRepeatingEveryTurnIsShownOncePerRunThenOnlyInTheRow) {
  struct Case {
    const char* name;
    std::function<void(SimLinkRig&)> fault;  // applied once the first poll has been read
    int faultyRadio;                         // whose rows carry the reason; -1: every radio
    const char* message;
    bool boxed;  // the message is shown in a box once per run
  };
  const Case cases[] = {
      // A first generation radio cannot be monitored: its identification never fits.
      {"ATI of a type 2 radio", [](SimLinkRig&) {}, 2, linktext::kInvalidAti, false},
      // The local master answers the log-on, then no dial any more (its radio part failed).
      {"silent local master",
       [](SimLinkRig& rig) {
         rig.sim().withNetwork([](Network& n) { n.local()->fault = radiosim::Fault::Silent; });
       },
       -1, linktext::kUnableMaster, true},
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
      EXPECT_EQ(rig.dialogs.texts(),
                c.boxed ? (Lines{c.message, linktext::kMonitoringComplete})
                        : (Lines{linktext::kMonitoringComplete}));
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

// A clock whose steady time moves one step on every reading: a poll's response time is then
// exactly one step (read at "ATD" and at the last register reply). Used by the monitor thread
// only.
class SteppingClock : public Clock {
 public:
  static constexpr std::chrono::milliseconds kStep{7};
  std::chrono::system_clock::time_point wall{std::chrono::seconds(1709642096)};
  std::chrono::system_clock::time_point now() const override { return wall; }
  std::chrono::steady_clock::time_point steadyNow() const override {
    return std::chrono::steady_clock::time_point{} + kStep * ++readings_;
  }
  void sleepFor(std::chrono::milliseconds) const override {}

 private:
  mutable std::atomic<int> readings_{0};
};

// The simulator's log cut into dials: the radio dialled and the register replies it gave, in
// order ("ATSn?" then its first reply line).
struct SimDial {
  int32_t radioId;
  std::vector<TpollValue> values;
};
std::vector<SimDial> dialsInLog(const Lines& log) {
  std::vector<SimDial> dials;
  int32_t askedReg = -1;
  for (const std::string& l : log) {
    if (l.rfind("= remote ", 0) == 0) dials.push_back({std::stoi(l.substr(9)), {}});
    if (l.rfind("< ", 0) == 0) {
      askedReg = l.rfind("< ATS", 0) == 0 && l.back() == '?' ? std::stoi(l.substr(5)) : -1;
    } else if (l.rfind("> ", 0) == 0) {
      if (askedReg >= 0 && !dials.empty()) dials.back().values.push_back({askedReg, l.substr(2)});
      askedReg = -1;
    }
  }
  return dials;
}

// Each poll reaches the window as one record: the ID dialled, whether it was answered, the
// register replies exactly as the radio sent them (the monitor table's parameter numbers are
// its register numbers), when it began and how long it took by the link's clock.
TEST(LinkSim, APollRecordCarriesTheRepliesAsSentAndItsTimeByTheLinksClock) {
  Network n = localOnly(0);
  n.add(1, 1);
  n.add(2, 0);
  n.add(3, 1).reachable = false;
  SteppingClock clock;
  SimLinkRig::Config config = fast();
  config.timing.clock = &clock;
  SimLinkRig rig(std::move(n), config);
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startMonitorTask({{1, 1}, {2, 0}, {3, 1}});
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.main.polls().size() >= 3; }));
  rig.exec->stopMonitorTask();
  ASSERT_TRUE(rig.pumpUntil([&] { return rig.main.cleanups() == 1; }));

  struct Expected {
    int32_t radioId;
    bool answered;
    std::string problem;
    int32_t responseMs;
  };
  // The clock is read when the poll begins and, to time each answer, when each of its eight
  // commands ("ATD", "ATI", six reads) goes out and when its reply is in: 17 steps in all.
  const int32_t pollMs = static_cast<int32_t>(SteppingClock::kStep.count()) * 17;
  const Expected expected[] = {
      {1, true, "", pollMs},
      {2, true, "", pollMs},
      {3, false, linktext::kNoAnswer, -1},
  };
  const std::vector<TpollRecord> polls = rig.main.polls();
  const std::vector<SimDial> dials = dialsInLog(rig.simLog());
  ASSERT_GE(dials.size(), 3u);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const TpollRecord& p = polls[i];
    SCOPED_TRACE(e.radioId);
    EXPECT_EQ(p.radioId, e.radioId);
    EXPECT_EQ(p.answered, e.answered);
    EXPECT_EQ(p.problem, e.problem);
    EXPECT_EQ(p.responseMs, e.responseMs);
    EXPECT_EQ(p.time, clock.wall);
    EXPECT_EQ(dials[i].radioId, e.radioId);
    ASSERT_EQ(p.values.size(), dials[i].values.size());
    for (size_t v = 0; v < p.values.size(); ++v) {
      EXPECT_EQ(p.values[v].parmNo, dials[i].values[v].parmNo);
      EXPECT_EQ(p.values[v].text, dials[i].values[v].text);
    }
  }
  // The answered radios gave the whole monitor table; the silent one nothing.
  EXPECT_EQ(polls[0].values.size(), mregs[rtV2].size());
  EXPECT_EQ(polls[0].valueOf(pnRadioID), "1");
  EXPECT_EQ(polls[1].valueOf(pnRadioID), "2");
  EXPECT_TRUE(polls[2].values.empty());
}

// A scan waits its short time for each radio; the consumer's wait here is long enough that a
// radio in reach always makes it, as the program's 100 ms does.
SimLinkRig::Config scanning() {
  SimLinkRig::Config c;
  c.rxWait = 50ms;
  return c;
}

// The commands of the scan that followed the log-on, and the scan's reading of the master's ID.
Lines afterLogOn(const Lines& got) {
  return got.size() > 3 ? Lines(got.begin() + 3, got.end()) : Lines{};
}

// The master on the port has ID 9 (it would answer its own dial); radios 3 and 5 answer,
// radio 7 is out of reach. The project holds 6 and 8, so the window gives the rest.
TEST(LinkSim, AScanDialsEachGivenIdOnceButTheMastersOwnAndReportsTheRadiosThatAnswer) {
  Network n;
  n.add(9, 0).preset(3, "MSTR");
  n.setLocalSlot(9);
  n.add(3, 1);
  n.add(5, 0).preset(3, "RPTR");
  n.add(6, 1);
  n.add(7, 1).reachable = false;
  n.add(8, 1);
  SimLinkRig rig(std::move(n), scanning());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startScanTask({1, 2, 3, 4, 5, 7, 9, 10});
  ASSERT_TRUE(rig.pumpUntil([&] { return !rig.main.scanEnds().empty(); }));
  rig.awaitReceived(1);

  const Lines expected = {"ATS1?",  "ATD1",   "ATI",  "ATD2",  "ATI",  "ATD3", "ATI",
                          "ATS3?",  "ATS10?", "ATD4", "ATI",   "ATD5", "ATI",  "ATS3?",
                          "ATS10?", "ATD7",   "ATI",  "ATD10", "ATI",  "ATD",  "ATH"};
  EXPECT_EQ(afterLogOn(rig.received()), expected) << flat(rig.received());
  EXPECT_EQ(rig.main.scanEnds(),
            (std::vector<std::pair<TlistEnd, int32_t>>{{TlistEnd::Completed, 7}}));

  // What each radio said, from the simulator's log: its identification and register replies.
  std::map<int, Lines> said;
  int dialled = -1;
  for (const std::string& l : rig.simLog()) {
    if (l.rfind("= remote ", 0) == 0) dialled = std::stoi(l.substr(9));
    if (l.rfind("= local", 0) == 0) dialled = -1;
    if (dialled >= 0 && l.rfind("> ", 0) == 0 && l != "> OK") said[dialled].push_back(l.substr(2));
  }
  const std::vector<TscanHit> hits = rig.main.scanHits();
  ASSERT_EQ(hits.size(), 2u);
  const struct {
    int32_t id;
    int32_t type;
    std::string mode;
  } found[] = {{3, rtV2, "SLAV"}, {5, rtIoExpansion, "RPTR"}};
  for (size_t i = 0; i < hits.size(); ++i) {
    SCOPED_TRACE(found[i].id);
    const Lines& replies = said[found[i].id];
    ASSERT_EQ(replies.size(), 3u);  // identification, mode, RSSI
    EXPECT_EQ(hits[i], (TscanHit{found[i].id, found[i].type, replies[0], replies[1], replies[2]}));
    EXPECT_EQ(hits[i].mode, found[i].mode);
  }

  // Progress: unknown at first, then IDs dialled of the seven to dial; hidden at the end, the
  // commands enabled again, no box.
  const auto progress = rig.main.progress();
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), std::make_pair(0, 0));
  EXPECT_EQ(progress[progress.size() - 2], std::make_pair(7, 7));
  EXPECT_EQ(progress.back(), std::make_pair(-1, -1));
  EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
  EXPECT_TRUE(rig.dialogs.texts().empty()) << flat(rig.dialogs.texts());
  EXPECT_FALSE(rig.exec->monitorBusy());
  // The scan's log-on identified the local radio; the panel was not told.
  EXPECT_TRUE(rig.main.readings().empty());
}

// Cancel stops the scan after the exchange under way: no further ID is dialled, the link hangs
// up, and the window hears how many IDs went out.
TEST(LinkSim, ACancelledScanDialsNoMoreAndHangsUp) {
  Network n = localOnly(0);
  SimLinkRig rig(std::move(n), scanning());
  ASSERT_TRUE(rig.ready()) << rig.why();
  std::vector<int32_t> ids;
  for (int32_t id = 1; id <= 60; ++id) ids.push_back(id);
  rig.exec->startScanTask(ids);
  auto dials = [&] {
    const Lines got = rig.received();
    return std::count_if(got.begin(), got.end(),
                         [](const std::string& c) { return c.rfind("ATD", 0) == 0 && c != "ATD"; });
  };
  ASSERT_TRUE(rig.pumpUntil([&] { return dials() >= 3; }));
  rig.exec->cancelTransfer();
  ASSERT_TRUE(rig.pumpUntil([&] { return !rig.main.scanEnds().empty(); }));
  rig.awaitReceived(1);
  const auto ends = rig.main.scanEnds();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].first, TlistEnd::Cancelled);
  EXPECT_EQ(ends[0].second, dials());
  EXPECT_LT(dials(), 10);
  EXPECT_EQ(rig.received().back(), "ATH");
  EXPECT_EQ(rig.main.progress().back(), std::make_pair(-1, -1));
  EXPECT_TRUE(rig.main.scanHits().empty());
  EXPECT_TRUE(rig.dialogs.texts().empty());
  EXPECT_FALSE(rig.exec->monitorBusy());
}

// Only a master reaches other radios: a scan through a slave ends after the log-on, saying so.
TEST(LinkSim, AScanNeedsALocalMaster) {
  Network n = localOnly(1, "SLAV");
  n.add(1, 1);
  SimLinkRig rig(std::move(n), scanning());
  ASSERT_TRUE(rig.ready()) << rig.why();
  rig.exec->startScanTask({1, 2});
  ASSERT_TRUE(rig.pumpUntil([&] { return !rig.main.scanEnds().empty(); }));
  rig.awaitReceived(3);
  EXPECT_EQ(rig.received(), (Lines{"+++", "ATI", "ATS3?"}));
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kScanNotMaster}));
  EXPECT_EQ(rig.main.scanEnds(),
            (std::vector<std::pair<TlistEnd, int32_t>>{{TlistEnd::Failed, 0}}));
  EXPECT_TRUE(rig.main.scanHits().empty());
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
