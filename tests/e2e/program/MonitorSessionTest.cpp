// Network monitoring through the whole program, its Qt views and the radio simulator: a run
// over a small network with a master, a repeater, slaves behind both, a radio out of reach and
// one that cannot be monitored; remote get, set and reset during the run; the ways a run ends;
// a local radio that cannot monitor; and the port unplugged in the middle of a cycle.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/HealthLimitsDialog.h"
#include "app/MonitorHealth.h"
#include "link/LinkTexts.h"
#include "platform/IniFile.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kComplete = "Monitoring complete";
const std::string kOldCannotMonitor = "Old (5) is a first-generation radio and cannot be monitored.";

const std::string kGroup = "S0=12\nS2=4711\n";
// Radio 0 is the master on the port; 1 a slave bound to it; 2 a repeater; 3 a roaming slave
// attached to the repeater; 4 out of reach; 5 a first generation radio; 21 answers when 11 is
// dialled, and says it is 21.
const std::string kNetwork = "[Local]\nid=0\n\n[Radio 0]\ntype=0\n" + kGroup +
                             "S3=MSTR\n\n"
                             "[Radio 1]\ntype=1\n" +
                             kGroup +
                             "S3=SLAV\nS7=NO\nS8=0\nS10=-68\nS12=0\nS16=13.6\nS17=27\nS13=10\n\n"
                             "[Radio 2]\ntype=1\n" +
                             kGroup +
                             "S3=RPTR\nS7=NO\nS8=0\nS10=-61\nS12=0\nS16=12.9\nS17=31\n\n"
                             "[Radio 3]\ntype=0\n" +
                             kGroup +
                             "S3=SLAV\nS7=YES\nS10=-83\nS12=2\nS16=11.8\nS17=35\n\n"
                             "[Radio 4]\ntype=1\nreachable=no\n\n"
                             "[Radio 5]\ntype=2\n\n"
                             "[Radio 21]\ntype=1\nalias=11\n" +
                             kGroup + "S3=SLAV\nS12=0\n";

std::string section(int id, const std::string& name, const std::string& mode,
                    const std::string& extra = "") {
  const std::string n = std::to_string(id);
  return "[Radio" + n + "]\r\nRadio ID=" + n + "\r\nRadio Name=" + name + "\r\nRadio Mode=" + mode +
         "\r\n" + extra;
}

const std::string kProject =
    "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n"
    "[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\nRF Band=2\r\n" +
    section(0, "Hub", "Master") + section(1, "Pump", "Slave", "Roaming=No\r\nRetries=10\r\n") +
    section(2, "Relay", "Repeater") + section(3, "...", "Slave", "Roaming=Yes\r\n") +
    section(4, "Dead", "Slave") + section(5, "Old", "Slave") +
    section(11, "Booster", "Slave", "Roaming=Yes\r\n");

class MonitorSession : public ::testing::Test {
 protected:
  void start(const std::string& network) {
    network_ = writeNetworkFile(dir_.path().toStdString(), network);
    rig_ = std::make_unique<ProgramRig>(std::vector<std::string>{"--network", network_.string()});
    ASSERT_TRUE(rig_->sim.started());
    ASSERT_TRUE(rig_->waitFor([&] { return rig_->program->serialLink().device().isOpen(); }));
    std::ofstream(file(), std::ios::binary) << kProject;
  }
  TTopoConfig& w() { return rig_->program->mainWindow(); }
  fs::path file() const { return fs::path(dir_.path().toStdString()) / "site.Z70"; }
  void load() {
    rig_->dialogs.choose(file().string());
    w().projectLoad->click();
  }
  // Commands the simulator received.
  Lines commands() { return rig_->sim.commands(); }
  long count(const std::string& command) {
    const Lines c = commands();
    return std::count(c.begin(), c.end(), command);
  }
  // The message boxes shown, without the file dialogs.
  Lines boxes() {
    Lines out;
    for (const auto& s : rig_->dialogs.shown())
      if (s.kind != ScriptedDialogs::Kind::OpenFile && s.kind != ScriptedDialogs::Kind::SaveFile)
        out.push_back(s.text);
    return out;
  }
  // The simulator's last answer to "ATSn?" of each register of a radio, from its log.
  std::map<int, std::string> lastReplies(int id) {
    std::map<int, std::string> replies;
    int dialled = -1;
    const Lines log = rig_->sim.log();
    for (size_t i = 0; i < log.size(); ++i) {
      const std::string& l = log[i];
      if (l.rfind("= remote ", 0) == 0) dialled = std::stoi(l.substr(9));
      if (l == "= local") dialled = -1;
      if (dialled != id || l.rfind("< ATS", 0) != 0 || l.back() != '?' || i + 1 >= log.size())
        continue;
      if (log[i + 1].rfind("> ", 0) == 0) replies[std::stoi(l.substr(5))] = log[i + 1].substr(2);
    }
    return replies;
  }
  // A radio's row as its last poll should have filled it: name, ID, RSSI, V, degrees.
  Lines polledRow(const std::string& name, int id) {
    std::map<int, std::string> r = lastReplies(id);
    return {name, std::to_string(id), r[10], r[16], r[17]};
  }
  bool waitFor(const std::function<bool()>& pred,
               std::chrono::seconds limit = std::chrono::seconds(60)) {
    return rig_->waitFor(pred, limit);
  }
  // The cells of a radio's row: name, ID, RSSI, V, degrees, last poll.
  Lines row(int id) {
    for (const auto& it : w().activeGroup.items()) {
      if (it.subItems.empty() || it.subItems[0] != std::to_string(id)) continue;
      Lines cells{it.caption};
      cells.insert(cells.end(), it.subItems.begin(), it.subItems.end());
      return cells;
    }
    return {};
  }
  int state(int id) {
    for (const auto& it : w().activeGroup.items())
      if (!it.subItems.empty() && it.subItems[0] == std::to_string(id)) return it.stateIndex;
    return -1;
  }
  std::string hint(int id) {
    for (const auto& it : w().activeGroup.items())
      if (!it.subItems.empty() && it.subItems[0] == std::to_string(id)) return it.hint;
    return {};
  }
  Lines tree() {
    Lines out;
    std::function<void(const TreeView::Node&, int)> walk = [&](const TreeView::Node& n, int d) {
      out.push_back(std::string(static_cast<size_t>(d) * 2, ' ') + n.text);
      for (const auto& c : n.children) walk(*c, d + 1);
    };
    for (const auto& r : w().allGroups.roots()) walk(*r, 0);
    return out;
  }
  std::string stored(int id, const std::string& key) {
    return IniFile(file()).readString("Radio" + std::to_string(id), key, "(absent)");
  }
  // The radio IDs dialled in order, from the commands.
  std::vector<int> dialled() {
    std::vector<int> ids;
    for (const auto& c : commands())
      if (c.rfind("ATD", 0) == 0 && c.size() > 3) ids.push_back(std::stoi(c.substr(3)));
    return ids;
  }

  QTemporaryDir dir_;
  fs::path network_;
  std::unique_ptr<ProgramRig> rig_;
};

TEST_F(MonitorSession, ARunFillsTheListAndTreeInSlotOrderAndStopsByMonitor) {
  start(kNetwork);
  load();
  ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
  w().autoDiscovery->click();
  ASSERT_EQ(w().configMode, TTopoConfig::cfgDiscovery);
  EXPECT_EQ(w().activeGroup.columns.size(), 8u);
  EXPECT_EQ(w().comPortStatus.panels.at(1).text, "Monitoring");

  // One whole cycle and radio 1's second poll: the dial of radio 2 follows every radio's mark
  // and radio 1's values, which stay until its next turn.
  ASSERT_TRUE(waitFor([&] { return count("ATD2") >= 2; })) << ::testing::PrintToString(commands());
  std::vector<int> order = dialled();
  order.resize(std::min<size_t>(order.size(), 8));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 11, 0}));
  // The radio that answered under another ID than its entry's got an entry of its own.
  ASSERT_FALSE(row(21).empty());
  EXPECT_EQ(row(21).at(0), "Radio 021");
  EXPECT_EQ(stored(21, "Radio Name"), "Radio 021");

  const Lines pump = row(1);
  const Lines relay = row(2);
  ASSERT_EQ(pump.size(), 8u);  // with "OK %" and "ms"
  ASSERT_EQ(relay.size(), 8u);
  EXPECT_EQ(Lines(pump.begin(), pump.begin() + 5), polledRow("Pump", 1));
  EXPECT_EQ(relay.at(2).substr(0, 1), "-");
  EXPECT_EQ(polledRow("Pump", 1).at(3).substr(0, 2), "13");  // the network's 13.6, varied
  EXPECT_FALSE(pump.at(5).empty());                          // Last Poll
  EXPECT_EQ(row(0).at(2), "N/A");                            // the master hears no master
  // The unnamed radio got its name in the list and in its section.
  EXPECT_EQ(row(3).at(0), "Radio 003");
  EXPECT_EQ(stored(3, "Radio Name"), "Radio 003");
  EXPECT_EQ(tree(), (Lines{"Hub", "  Pump", "  Radio 021", "  Relay", "    Radio 003"}));
  // Marks: answered radios 11; out of reach 10 with its reason; the first generation radio
  // answered, and its row says by name that it cannot be monitored.
  EXPECT_EQ(state(1), 11);
  EXPECT_EQ(state(4), 10);
  EXPECT_EQ(hint(4), "The radio did not answer.");
  EXPECT_EQ(state(5), 11);
  EXPECT_EQ(hint(5), kOldCannotMonitor);
  EXPECT_EQ(row(5).at(6), "cannot be monitored");
  // That text shows whole: its column is wide enough and lies inside the list, unscrolled.
  QApplication::processEvents();
  auto* list = qobject_cast<QTreeWidget*>(rig_->widget(w().activeGroup));
  ASSERT_NE(list, nullptr);
  const int okColumn = 6;
  EXPECT_GE(list->columnWidth(okColumn),
            list->fontMetrics().horizontalAdvance(QStringLiteral("cannot be monitored")) + 8);
  EXPECT_LE(list->header()->sectionPosition(okColumn) + list->columnWidth(okColumn),
            list->viewport()->width());
  int columnsWidth = 0;
  for (const ListView::Column& c : w().activeGroup.columns) columnsWidth += c.width;
  EXPECT_GE(w().activeGroup.width(), columnsWidth);
  // No box stopped the cycle for it.
  EXPECT_EQ(boxes(), Lines{});

  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_TRUE(waitFor([&] { return !w().autoDiscovery->checked(); }));
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_EQ(w().activeGroup.columns.size(), 2u);
  EXPECT_TRUE(w().allGroups.roots().empty());
  EXPECT_TRUE(w().GetLocal->enabled());
  EXPECT_EQ(w().comPortStatus.panels.at(1).text, "Local Only");
  // The hang-up reached the radio.
  ASSERT_TRUE(waitFor([&] { return !commands().empty() && commands().back() == "ATH"; },
                      std::chrono::seconds(5)));
}

// A get of the local radio before the run (the walk a newcomer takes) leaves nothing behind that
// the run could file as a poll: the first cycle holds one dated record per radio dialled.
TEST_F(MonitorSession, TheFirstCycleFilesOneDatedRecordPerDialledRadio) {
  start(kNetwork);
  load();
  w().GetLocal->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(linktext::kGetLocalComplete); }));
  ASSERT_TRUE(waitFor([&] { return w().panel.ok.enabled(); }));
  const auto runStart = std::chrono::system_clock::now();
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD0") >= 2; })) << ::testing::PrintToString(commands());
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));

  const TpollHistory& history = w().monitorHealth().health().history();
  // The first-generation radio (5) is no poll; entry 11 is radio 21, which answered it.
  const std::vector<int> order{0, 1, 2, 3, 4, 21};
  ASSERT_GE(history.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const ThistorySample& s = history.at(i);
    EXPECT_EQ(s.radioId, order[i]);
    EXPECT_GE(s.time(), runStart - std::chrono::seconds(1));
  }
  // The master answered every poll of the run, and a cycle ended with all it polled.
  const TradioStats* master = w().monitorHealth().health().stats(0);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->answered, master->attempted);
  EXPECT_EQ(w().monitorHealth().health().lastCycle().polled, static_cast<int>(order.size()));
}

// What the program files while monitoring (a radio's master ID, its mode) is no edit of the
// user's: looking at radios never asks to save, a double-click opens the radio's history at
// once, and a question that does come names the radio it is about.
TEST_F(MonitorSession, PolledValuesNeverMarkThePanelSoClicksAndDoubleClicksAreNotInterrupted) {
  std::string network = kNetwork;
  // The pump reports master ID 4 and the hub 255, neither as the project holds them.
  network.replace(network.find("S3=SLAV\nS7=NO\nS8=0\n"), std::string("S3=SLAV\nS7=NO\nS8=0\n").size(), "S3=SLAV\nS7=NO\nS8=4\n");
  network.replace(network.find("S3=MSTR\n"), 8, "S3=MSTR\nS8=255\n");
  start(network);
  // The hub is of the first type, with I/O expansion settings the panel shows for it.
  std::string project = kProject;
  project.replace(project.find("Radio Name=Hub\r\nRadio Mode=Master\r\n"),
                  std::string("Radio Name=Hub\r\nRadio Mode=Master\r\n").size(),
                  "Radio Name=Hub\r\nRadio Mode=Master\r\nRadio Model=WQX-Z70\r\n"
                  "Emulation Mode=No Emulation (Radio Only)\r\nSleep Mode=Off\r\n");
  std::ofstream(file(), std::ios::binary) << project;
  load();
  w().activeGroup.mouseDown(1);  // the pump: the panel shows it while it is polled
  ASSERT_EQ(w().panel.radioName.text(), "Pump");
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD2") >= 2; })) << ::testing::PrintToString(boxes());
  EXPECT_EQ(w().panel.newRadio.caption(), "New &Radio");
  const auto questions = [&] {
    long n = 0;
    for (const auto& b : rig_->dialogs.shown())
      n += b.kind == ScriptedDialogs::Kind::WarningYesNo ||
           b.kind == ScriptedDialogs::Kind::WarningYesNoCancel;
    return n;
  };
  // Moving through the rows while the cycle goes on: no question, each radio shown.
  for (int id : {0, 2, 1}) {
    SCOPED_TRACE(id);
    const long polls = count("ATD" + std::to_string(id));
    ASSERT_TRUE(waitFor([&] { return count("ATD" + std::to_string(id)) > polls; }));
    w().activeGroup.mouseDown(id);
    // The window is activated again (a box or another window was closed).
    w().activated();
    EXPECT_EQ(questions(), 0) << ::testing::PrintToString(boxes());
    EXPECT_EQ(w().panel.radioID.text(), std::to_string(id));
    EXPECT_EQ(w().panel.newRadio.caption(), "New &Radio");
  }
  // A double-click (a press, then the double-click) opens the pump's history.
  ASSERT_TRUE(waitFor([&] { return count("ATD1") >= 4; }));
  w().activeGroup.mouseDown(1);
  ASSERT_TRUE(static_cast<bool>(w().activeGroup.onDblClick));
  w().activeGroup.onDblClick();
  EXPECT_EQ(questions(), 0);
  EXPECT_TRUE(rig_->program->radioHistory().visible());
  EXPECT_EQ(rig_->program->radioHistory().radioId(), 1);
  // The panel shows the pump's polled master ID, and that is no edit.
  EXPECT_EQ(w().panel.masterID.text(), "4");
  EXPECT_EQ(w().panel.newRadio.caption(), "New &Radio");

  // A real edit still asks, and the question names its radio.
  w().panel.retries.setText("12");
  ASSERT_EQ(w().panel.newRadio.caption(), "Save Radio");
  rig_->dialogs.answer(Dialogs::Answer::No);
  w().activeGroup.mouseDown(2);
  ASSERT_EQ(questions(), 1);
  EXPECT_EQ(rig_->dialogs.shown().back().text,
            "Radio configuration changes made to Pump (1), save them?");
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
}

// A first generation radio answers but cannot be read: its row says so by name, no box stops
// the cycle, the other radios go on being polled, and the window stays usable.
TEST_F(MonitorSession, AFirstGenerationRadioIsNamedInItsRowAndNeverStopsTheCycle) {
  start(kNetwork);
  std::string project = kProject;
  project.replace(project.find("Radio Name=Old\r\n"), 16, "Radio Name=Old Well\r\n");
  std::ofstream(file(), std::ios::binary) << project;
  load();
  w().autoDiscovery->click();
  // Two turns of the old radio, each followed by the next radio's poll.
  ASSERT_TRUE(waitFor([&] { return count("ATD5") >= 2 && count("ATD11") >= 2; },
                      std::chrono::seconds(120)))
      << ::testing::PrintToString(boxes()) << ::testing::PrintToString(dialled());
  EXPECT_EQ(boxes(), Lines{});
  EXPECT_EQ(state(5), 11);  // it answered: not marked as missing
  EXPECT_EQ(hint(5), "Old Well (5) is a first-generation radio and cannot be monitored.");
  EXPECT_EQ(row(5).at(6), "cannot be monitored");
  for (const auto& it : w().activeGroup.items()) {
    if (it.subItems.at(0) == "5") {
      EXPECT_FALSE(it.background.has_value());
    }
  }
  // No polls of it are counted, so no "No answer to 3 polls in a row".
  EXPECT_EQ(w().monitorHealth().health().stats(5), nullptr);
  ASSERT_NE(w().monitorHealth().health().stats(1), nullptr);
  EXPECT_GE(w().monitorHealth().health().stats(1)->answered, 2);
  // The list and the panel were never locked for it.
  EXPECT_TRUE(w().activeGroup.enabled());
  EXPECT_TRUE(w().panel.radioName.enabled());
  w().activeGroup.mouseDown(5);
  EXPECT_EQ(w().panel.radioName.text(), "Old Well");
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  EXPECT_EQ(boxes(), Lines{kComplete});
}

// Dialling entry 11 reaches radio 21: one radio, 21. Its row holds the readings and the
// poll counts, the plots and the CSV file name 21, and entry 11's row points to it.
TEST_F(MonitorSession, ARadioAnsweringUnderAnotherIDIsThatRadioInTheListHistoryAndCsv) {
  start(kNetwork);
  load();
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD11") >= 2 && count("ATD0") >= 3; }))
      << ::testing::PrintToString(boxes());
  const Lines alias = row(11);
  const Lines radio = row(21);
  ASSERT_EQ(alias.size(), 8u);
  ASSERT_EQ(radio.size(), 8u);
  // The alias row: no readings, no percentage of its own, a pointer and why.
  EXPECT_EQ(Lines(alias.begin() + 2, alias.end()), (Lines{"", "", "", "", "-> 21", ""}));
  EXPECT_EQ(hint(11),
            "Dialling 11 reaches Radio 021 (21): this entry is an alias, its polls and readings "
            "are shown under 21.");
  EXPECT_EQ(state(11), 11);
  // The radio's row: its readings and its polls.
  // (The simulator logs the dial: its replies are those after "= remote 11".)
  std::map<int, std::string> replies = lastReplies(11);
  EXPECT_EQ(Lines(radio.begin(), radio.begin() + 5),
            (Lines{"Radio 021", "21", replies[10], replies[16], replies[17]}));
  EXPECT_EQ(radio.at(6), "100");
  EXPECT_FALSE(radio.at(7).empty());
  EXPECT_EQ(w().monitorHealth().health().stats(11), nullptr);
  ASSERT_NE(w().monitorHealth().health().stats(21), nullptr);
  EXPECT_GE(w().monitorHealth().health().stats(21)->answered, 2);
  // The history of either row is radio 21's.
  for (int id : {11, 21}) {
    SCOPED_TRACE(id);
    w().activeGroup.mouseDown(id);
    w().activeGroup.onDblClick();
    EXPECT_EQ(rig_->program->radioHistory().radioId(), 21);
    EXPECT_EQ(rig_->program->radioHistory().labelOf(21).find("Radio 021") != std::string::npos,
              true)
        << rig_->program->radioHistory().labelOf(21);
  }
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  const fs::path exported = fs::path(dir_.path().toStdString()) / "alias.csv";
  rig_->dialogs.choose(exported.string());
  w().exportHistory->click();
  std::ifstream in(exported, std::ios::binary);
  std::string line;
  int of21 = 0;
  while (std::getline(in, line)) {
    // time, radio ID, name, answered, ...
    std::stringstream cells(line);
    std::string time, id, name, answered;
    std::getline(cells, time, ',');
    std::getline(cells, id, ',');
    std::getline(cells, name, ',');
    std::getline(cells, answered, ',');
    EXPECT_NE(id, "11") << line;
    if (id == "21" && name == "Radio 021" && answered == "1") ++of21;
  }
  EXPECT_GE(of21, 2);
}

TEST_F(MonitorSession, RemoteSetGetAndResetRunDuringTheCycleWhichResumes) {
  start(kNetwork);
  load();
  // The pump's retries become 7 in the project; Set Parameters sends what the project holds.
  w().activeGroup.mouseDown(1);
  w().panel.retries.setText("7");
  w().panel.newRadio.click();  // Save Radio
  ASSERT_EQ(stored(1, "Retries"), "7");
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD2") >= 1; }));

  w().activeGroup.mouseDown(1);
  w().setRemote->click();
  ASSERT_TRUE(waitFor([&] { return count("AT&W") >= 1; }))
      << ::testing::PrintToString(boxes()) << ::testing::PrintToString(commands());
  ASSERT_TRUE(waitFor([&] { return count("AT&R") >= 1; }));
  // The cycle resumes after the set.
  const long dialsAfterSet = count("ATD5");
  ASSERT_TRUE(waitFor([&] { return count("ATD5") > dialsAfterSet; }));
  EXPECT_TRUE(w().autoDiscovery->checked());

  // A remote get reads the relay's configuration; the cycle resumes with a new log-on.
  long logOns = count("+++");
  w().activeGroup.mouseDown(2);
  w().getRemote->click();
  ASSERT_TRUE(waitFor([&] { return count("ATS13?") >= 1; }));
  // A second remote command while the get runs is refused with a word, not dropped silently.
  w().ResetRadio->click();
  EXPECT_EQ(boxes().back(),
            "The previous command for a radio is still running. Try again when it has finished.");
  // The get's own log-on, then the one that resumes the cycle.
  ASSERT_TRUE(waitFor([&] { return count("+++") > logOns + 1; }));
  // Its replies reach the file when the next radio's first reply arrives.
  EXPECT_TRUE(waitFor([&] { return stored(2, "Retries") == lastReplies(2)[13]; }));
  // Its roaming reply "NO" is filed as the radio said it, not as "Yes".
  EXPECT_EQ(lastReplies(2)[7], "NO");
  EXPECT_EQ(stored(2, "Roaming"), "No");
  // And a remote reset.
  const long resets = count("AT&R");
  w().activeGroup.mouseDown(2);
  w().ResetRadio->click();
  ASSERT_TRUE(waitFor([&] { return count("AT&R") > resets; }))
      << ::testing::PrintToString(boxes()) << ::testing::PrintToString(commands());
  const long dialsAfterReset = count("ATD0");
  ASSERT_TRUE(waitFor([&] { return count("ATD0") > dialsAfterReset; }));

  // Cancel stops the run.
  w().cancel.click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_TRUE(waitFor([&] { return !w().autoDiscovery->checked(); }));
  EXPECT_EQ(w().activeGroup.columns.size(), 2u);
  ASSERT_EQ(rig_->sim.stop(), 0);
  EXPECT_EQ(rig_->sim.dumpValue(1, 13), "7");
  // The writes went to the pump, after its dial.
  const Lines log = rig_->sim.log();
  const auto set = std::find(log.begin(), log.end(), "< ATS13=7");
  ASSERT_NE(set, log.end());
  const auto context = std::find_if(std::make_reverse_iterator(set), log.rend(),
                                    [](const auto& l) { return l.rfind("= ", 0) == 0; });
  ASSERT_NE(context, log.rend());
  EXPECT_EQ(*context, "= remote 1");
}

TEST_F(MonitorSession, CloseProjectEndsTheRunAndLeavesTheLocalLayout) {
  start(kNetwork);
  load();
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATS10?") >= 2; }));
  w().projectClose->click();
  // The local layout's panel as Close leaves it: the defaults.
  const std::string id = w().panel.radioID.text();
  const std::string master = w().panel.masterID.text();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_TRUE(waitFor([&] { return !w().autoDiscovery->checked(); }));
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  EXPECT_TRUE(w().activeGroup.items().empty());
  EXPECT_TRUE(w().allGroups.roots().empty());
  // Values of the remote radio still on their way did not reach the local panel.
  EXPECT_EQ(w().panel.radioID.text(), id);
  EXPECT_EQ(w().panel.masterID.text(), master);
  EXPECT_EQ(boxes(), Lines{kComplete});
}

// A recent project chosen while monitoring: the run stops before the other file opens, and
// nothing the old project's radios answer is filed into it.
TEST_F(MonitorSession, ARecentProjectChosenWhileMonitoringEndsTheRunBeforeItOpens) {
  start(kNetwork);
  const fs::path other = fs::path(dir_.path().toStdString()) / "other.Z70";
  const std::string otherText =
      "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n[Project]\r\nGroup ID=12\r\n"
      "Security ID=4711\r\nRF Band=2\r\n" +
      section(7, "Far", "Master");
  std::ofstream(other, std::ios::binary) << otherText;
  rig_->settings->openUserKey(w().brand().settingsKey, true)->writeString("file1", other.string());
  rig_->restart();  // the recent list is read at start
  load();
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATS10?") >= 2; }));
  MenuItem* recent = w().ProjectMenu->find("file1");
  ASSERT_NE(recent, nullptr);
  recent->click();
  EXPECT_EQ(w().caption(), "PlantWave: " + other.string());
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_TRUE(waitFor([&] { return !w().autoDiscovery->checked(); }));
  // The run has ended: no more dials after the hang-up.
  ASSERT_TRUE(waitFor([&] { return !commands().empty() && commands().back() == "ATH"; },
                      std::chrono::seconds(5)));
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_EQ(w().activeGroup.columns.size(), 2u);
  EXPECT_EQ(row(7), (Lines{"Far", "7"}));
  EXPECT_EQ(w().activeGroup.items().size(), 1u);
  // The other project holds its own radio only, untouched.
  IniFile ini(other);
  EXPECT_EQ(ini.readSections(), (Lines{"Program", "Project", "Radio7"}));
  EXPECT_EQ(ini.readString("Radio7", "Radio Name", ""), "Far");
  EXPECT_EQ(ini.readString("Radio7", "Radio Mode", ""), "Master");
  EXPECT_EQ(ini.readString("Radio7", "RSSI", "(absent)"), "(absent)");
}

TEST_F(MonitorSession, ALocalRadioThatCannotMonitorGivesItsMessageThenComplete) {
  struct Case {
    const char* local;
    std::string message;
  };
  const Case cases[] = {
      {"type=1\nS3=SLAV\n",
       "Monitoring requires the local radio be a master. Local radio is not a master."},
      {"type=2\n", "Ver. 1.xx radio firmware cannot be used to monitor network."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    start(std::string("[Local]\nid=0\n\n[Radio 0]\n") + c.local + "\n[Radio 1]\ntype=1\n");
    load();
    w().autoDiscovery->click();
    ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
    ASSERT_TRUE(waitFor([&] { return !w().autoDiscovery->checked(); }));
    EXPECT_EQ(boxes(), (Lines{c.message, kComplete}));
    EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
    EXPECT_TRUE(w().GetLocal->enabled());
    rig_.reset();
  }
}

// Twenty unplugs in a row: each ends the run with its one message, the status bar says the
// port is not connected, a command asks no radio and says why, and the re-plugged device is
// opened again and the run goes on without a click.
TEST_F(MonitorSession, AnUnplugEndsTheRunWithOneMessageAndEachReplugResumesItWithoutAClick) {
  start(kNetwork);
  load();
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATS16?") >= 2; }));
  TPort& port = rig_->program->comPortWindow();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    rig_->dialogs.clear();
    rig_->sim.vanish();
    ASSERT_TRUE(waitFor([&] { return !w().autoDiscovery->checked(); }));
    ASSERT_EQ(boxes().size(), 1u) << ::testing::PrintToString(boxes());
    EXPECT_NE(boxes()[0].find("no longer available"), std::string::npos);
    EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
    EXPECT_EQ(w().comPortStatus.panels.at(0).text, "COM1 is not connected");
    if (round == 0) {
      // No radio was asked, so power and cables are not blamed.
      w().GetLocal->click();
      ASSERT_TRUE(waitFor([&] { return rig_->shown(linktext::kPortNotOpen); }))
          << ::testing::PrintToString(boxes());
      ASSERT_TRUE(waitFor([&] { return w().GetLocal->enabled(); }));
      EXPECT_FALSE(rig_->shown(linktext::kUnableRadio));
    }

    rig_->dialogs.clear();
    rig_->sim.restart();
    ASSERT_TRUE(rig_->sim.started());
    const long before = count("ATD2");
    // Nothing is clicked: the port opens again and the run goes on, polling the new radio.
    ASSERT_TRUE(waitFor([&] { return w().autoDiscovery->checked() && count("ATD2") > before; }))
        << ::testing::PrintToString(commands());
    EXPECT_TRUE(port.link().device().isOpen());
    EXPECT_EQ(boxes(), Lines{});
    EXPECT_EQ(w().comPortStatus.panels.at(1).text, "Monitoring");
  }
  // Radio 1 is marked as radio 2's turn begins.
  EXPECT_EQ(state(1), 11);
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  // A stop by the user is no loss: nothing starts again by itself.
  rig_->waitFor([] { return false; }, std::chrono::milliseconds(1500));
  EXPECT_FALSE(w().autoDiscovery->checked());
}

// ---- A write sends the values it started with

// The "ATSn=v" commands the simulator received while radio id was dialled (-1: the local radio).
Lines writesTo(const Lines& log, int id) {
  Lines out;
  int dialled = -1;
  for (const std::string& l : log) {
    if (l.rfind("= remote ", 0) == 0) dialled = std::stoi(l.substr(9));
    if (l == "= local") dialled = -1;
    if (dialled == id && l.rfind("< ATS", 0) == 0 && l.find('=') != std::string::npos)
      out.push_back(l.substr(2));
  }
  return out;
}

bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

long writesSent(const Lines& commands) {
  return std::count_if(commands.begin(), commands.end(), [](const std::string& c) {
    return c.rfind("ATS", 0) == 0 && c.find('=') != std::string::npos;
  });
}

TEST_F(MonitorSession, SetRadioWritesItsRadioThoughAnotherIsClickedAndTheNextRunPollsAfresh) {
  std::string network = kNetwork;
  // The local master of the panel's radio type, so Set Radio writes it; its replies are slow
  // enough that the click below comes while the write runs.
  network.replace(network.find("[Radio 0]\ntype=0\n"), 17, "[Radio 0]\ntype=1\ndelay-ms=40\n");
  start(network);
  load();
  // The hub's stored retries become 25; the relay (a repeater, ID 2) is the row clicked later.
  w().activeGroup.mouseDown(0);
  w().panel.retries.setText("25");
  w().panel.newRadio.click();
  ASSERT_EQ(stored(0, "Retries"), "25");
  rig_->dialogs.clear();
  w().panel.ok.click();
  ASSERT_TRUE(waitFor([&] { return writesSent(commands()) >= 1; }))
      << ::testing::PrintToString(boxes()) << ::testing::PrintToString(commands());
  ASSERT_EQ(count("AT&W"), 0);  // the write still runs
  w().activeGroup.mouseDown(2);
  ASSERT_TRUE(waitFor([&] { return rig_->shown("Set Radio complete"); }))
      << ::testing::PrintToString(boxes());
  ASSERT_TRUE(waitFor([&] { return w().panel.ok.enabled(); }));
  const Lines writes = writesTo(rig_->sim.log(), -1);
  EXPECT_TRUE(has(writes, "ATS13=25")) << ::testing::PrintToString(writes);
  EXPECT_TRUE(has(writes, "ATS1=0"));
  EXPECT_TRUE(has(writes, "ATS3=M"));
  EXPECT_FALSE(has(writes, "ATS1=2"));
  EXPECT_FALSE(has(writes, "ATS3=R"));

  // The run after the set: its first poll marks only the radio it polled (the set's radio
  // was the hub, the first one polled).
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD2") >= 1; }));
  for (int id : {0, 1}) {
    SCOPED_TRACE(id);
    const TradioStats* stats = w().monitorHealth().health().stats(id);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->attempted, 1);
    EXPECT_EQ(stats->answered, 1);
  }
  EXPECT_EQ(w().monitorHealth().health().stats(2), nullptr);
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_EQ(rig_->sim.stop(), 0);
  EXPECT_EQ(rig_->sim.dumpValue(0, 13), "25");
  EXPECT_EQ(rig_->sim.dumpValue(0, 1), "0");
}

// Radio ID 1 typed as 9 while monitoring, and Yes to "Set radio now?": the set dials the radio
// under the ID it still answers to and writes the new ID there, with the radio's own values.
// The new ID takes effect when the radio restarts ("AT&R"), so the whole write reaches it.
TEST_F(MonitorSession, RenumberingWhileMonitoringSetsTheRadioUnderItsOldIdWithTheNewOne) {
  start(kNetwork);
  load();
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD2") >= 1; }));
  w().activeGroup.mouseDown(1);
  ASSERT_EQ(w().panel.radioName.text(), "Pump");
  w().focusControl(&w().panel.radioID);
  w().panel.radioID.setText("9");
  rig_->dialogs.clear();
  rig_->dialogs.answer(Dialogs::Answer::Yes);
  w().focusControl(&w().panel.radioName);  // the field is left
  ASSERT_TRUE(waitFor([&] { return count("AT&R") >= 1; }))
      << ::testing::PrintToString(boxes()) << ::testing::PrintToString(commands());
  EXPECT_EQ(stored(9, "Radio Name"), "Pump");
  EXPECT_EQ(stored(1, "Radio Name"), "(absent)");
  w().cancel.click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_EQ(rig_->sim.stop(), 0);
  // The new ID was written to the radio dialled under its old one, with its own values.
  const Lines log = rig_->sim.log();
  const auto set = std::find(log.begin(), log.end(), "< ATS1=9");
  ASSERT_NE(set, log.end()) << ::testing::PrintToString(log);
  const auto context = std::find_if(std::make_reverse_iterator(set), log.rend(),
                                    [](const auto& l) { return l.rfind("= ", 0) == 0; });
  ASSERT_NE(context, log.rend());
  EXPECT_EQ(*context, "= remote 1");
  const Lines writes = writesTo(log, 1);
  EXPECT_TRUE(has(writes, "ATS13=10")) << ::testing::PrintToString(writes);
  EXPECT_TRUE(has(writes, "ATS3=S"));
  EXPECT_EQ(rig_->sim.dumpValue(1, 1), "9");
}

// The pump's replies are slow enough that a click comes while a write to it runs.
std::string slowPump() {
  std::string network = kNetwork;
  network.replace(network.find("[Radio 1]\ntype=1\n"), 17, "[Radio 1]\ntype=1\ndelay-ms=40\n");
  return network;
}

TEST_F(MonitorSession, RemoteSetsWriteTheStoredValuesThoughAnotherRowIsClickedOrThePanelEdited) {
  start(slowPump());
  load();
  w().activeGroup.mouseDown(1);
  w().panel.retries.setText("7");
  w().panel.newRadio.click();
  ASSERT_EQ(stored(1, "Retries"), "7");
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD2") >= 1; }));

  // The first set: another row is clicked while it writes.
  w().activeGroup.mouseDown(1);
  w().setRemote->click();
  ASSERT_TRUE(waitFor([&] { return writesSent(commands()) >= 1; }));
  ASSERT_EQ(count("AT&W"), 0);  // the write still runs
  w().activeGroup.mouseDown(2);
  ASSERT_TRUE(waitFor([&] { return count("AT&R") >= 1; }))
      << ::testing::PrintToString(boxes()) << ::testing::PrintToString(commands());
  const Lines first = writesTo(rig_->sim.log(), 1);

  // The second set in the same run, with an edit in the panel that was not saved.
  const long dials = count("ATD0");
  ASSERT_TRUE(waitFor([&] { return count("ATD0") > dials; }));
  w().activeGroup.mouseDown(1);
  w().panel.retries.setText("99");
  // Asked what to write: No, the stored values.
  rig_->dialogs.answer(Dialogs::Answer::No);
  w().setRemote->click();
  ASSERT_FALSE(rig_->dialogs.shown().empty());
  EXPECT_NE(rig_->dialogs.shown().back().text.find("Retries: 99 on the panel, 7 in the project"),
            std::string::npos)
      << rig_->dialogs.shown().back().text;
  ASSERT_TRUE(waitFor([&] { return count("AT&R") >= 2; }))
      << ::testing::PrintToString(boxes()) << ::testing::PrintToString(commands());
  const Lines both = writesTo(rig_->sim.log(), 1);

  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_EQ(rig_->sim.stop(), 0);
  // Both sets wrote the pump's stored values, register for register, nothing of the relay's
  // and nothing of the edit.
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(has(first, "ATS13=7")) << ::testing::PrintToString(first);
  EXPECT_TRUE(has(first, "ATS1=1"));
  EXPECT_TRUE(has(first, "ATS3=S"));
  EXPECT_FALSE(has(both, "ATS3=R"));
  EXPECT_FALSE(has(both, "ATS13=99"));
  Lines twice = first;
  twice.insert(twice.end(), first.begin(), first.end());
  EXPECT_EQ(both, twice);
  EXPECT_EQ(rig_->sim.dumpValue(1, 13), "7");
  EXPECT_EQ(rig_->sim.dumpValue(1, 1), "1");
  EXPECT_EQ(rig_->sim.dumpValue(2, 1), "2");
}

TEST_F(MonitorSession, CloseProjectDuringARemoteSetNeverSendsTheDefaults) {
  start(slowPump());
  load();
  w().activeGroup.mouseDown(1);
  w().panel.retries.setText("7");
  w().panel.newRadio.click();
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD2") >= 1; }));
  w().activeGroup.mouseDown(1);
  w().setRemote->click();
  ASSERT_TRUE(waitFor([&] { return writesSent(commands()) >= 1; }));
  ASSERT_EQ(count("AT&W"), 0);  // the write still runs
  w().projectClose->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_TRUE(waitFor([&] { return !w().autoDiscovery->checked(); }));
  ASSERT_EQ(rig_->sim.stop(), 0);
  // Whatever reached the pump is its stored values: retries 7 (or the 10 it had), never the
  // factory 50; its ID stays 1.
  const Lines writes = writesTo(rig_->sim.log(), 1);
  EXPECT_FALSE(has(writes, "ATS13=50")) << ::testing::PrintToString(writes);
  for (const std::string& wr : writes)
    EXPECT_TRUE(wr == "ATS13=7" || wr.rfind("ATS13=", 0) != 0) << wr;
  const std::string retries = rig_->sim.dumpValue(1, 13);
  EXPECT_TRUE(retries == "7" || retries == "10") << retries;
  EXPECT_EQ(rig_->sim.dumpValue(1, 1), "1");
}

TEST_F(MonitorSession, AGetRightAfterStopDoesNotUndoTheStop) {
  start(kNetwork);
  load();
  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return count("ATD2") >= 1; }));
  w().activeGroup.mouseDown(1);
  rig_->dialogs.clear();
  w().autoDiscovery->click();  // stop
  ASSERT_TRUE(w().getRemote->enabled());
  w().getRemote->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  ASSERT_TRUE(waitFor([&] { return !w().autoDiscovery->checked(); }));
  // Nothing more goes out, and the notice came once.
  const size_t sent = commands().size();
  rig_->waitFor([] { return false; }, std::chrono::milliseconds(1500));
  EXPECT_EQ(commands().size(), sent) << ::testing::PrintToString(commands());
  const Lines shownBoxes = boxes();
  EXPECT_EQ(std::count(shownBoxes.begin(), shownBoxes.end(), kComplete), 1);
  EXPECT_TRUE(w().GetLocal->enabled());
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
}

// A poll as radiosim's log tells it: the radio that answered (the ID it gave), whether it answered the poll's
// register reads, and its replies to "ATS10?", "ATS16?" and "ATS17?".
struct LoggedPoll {
  int id = -1;
  bool answered = false;
  std::string rssi, volts, degrees;
};

std::vector<LoggedPoll> pollsInLog(const Lines& log) {
  std::vector<LoggedPoll> polls;
  for (size_t i = 0; i < log.size(); ++i) {
    const std::string& l = log[i];
    if (l.rfind("= remote ", 0) == 0) {
      polls.push_back({std::stoi(l.substr(9)), false, {}, {}, {}});
    } else if (!polls.empty() && l.rfind("< ATS", 0) == 0 && i + 1 < log.size() &&
               log[i + 1].rfind("> ", 0) == 0) {
      const std::string reply = log[i + 1].substr(2);
      const int reg = std::stoi(l.substr(5));
      // The poll is the radio's that answered: the ID it gives, whichever was dialled.
      if (reg == 1 && !reply.empty() && std::isdigit(static_cast<unsigned char>(reply[0])))
        polls.back().id = std::stoi(reply);
      if (reg == 10) polls.back().rssi = reply;
      if (reg == 16) polls.back().volts = reply;
      if (reg == 17) {
        polls.back().degrees = reply;
        polls.back().answered = true;  // the poll's last register
      }
    }
  }
  return polls;
}

Lines csvCells(const std::string& line) {
  Lines cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

double number(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

TEST_F(MonitorSession, HealthFollowsADriftingNetworkWithADropOutAndTheExportMatchesTheLog) {
  // The pump's readings drift; the relay drops out from its second dial for two dials; the
  // roaming slave's supply is low for the limit chosen below.
  std::string network = kNetwork;
  network.replace(network.find("[Radio 1]\ntype=1\n"), 17,
                  "[Radio 1]\ntype=1\nrssi-drift=6\ntemp-drift=2\n");
  network.replace(network.find("[Radio 2]\ntype=1\n"), 17, "[Radio 2]\ntype=1\ndropout=2:2\n");
  start(network);
  load();
  // Limits: two missed polls in a row, 12.5 V (the simulator varies a reading a little).
  w().healthLimits->click();
  ThealthLimitsDialog& limits = rig_->program->healthLimits();
  ASSERT_TRUE(limits.visible());
  limits.box(1).setText("12.5");
  limits.box(3).setText("2");
  limits.save.click();
  ASSERT_FALSE(limits.visible());
  const fs::path csv = fs::path(dir_.path().toStdString()) / "polls.csv";
  rig_->dialogs.choose(csv.string());
  w().appendPolls->click();
  ASSERT_TRUE(w().appendPolls->checked());

  w().autoDiscovery->click();
  const auto background = [&](int id) -> std::optional<std::uint32_t> {
    const int r = w().radioList().rowOfID(id);
    return r < 0 ? std::nullopt : w().activeGroup.items()[static_cast<size_t>(r)].background;
  };
  // The relay drops out: red, and says why; then it answers again and the colour goes.
  ASSERT_TRUE(waitFor([&] { return background(2) == TmonitorHealth::kSilentColour; },
                      std::chrono::seconds(120)))
      << ::testing::PrintToString(rig_->sim.log());
  EXPECT_NE(hint(2).find("No answer to 2 polls in a row, limit 2."), std::string::npos) << hint(2);
  EXPECT_NE(hint(2).find("The radio did not answer."), std::string::npos);
  ASSERT_TRUE(waitFor([&] { return background(2) == std::nullopt && count("ATD2") >= 4; },
                      std::chrono::seconds(120)));
  // Exactly the two dials of the drop-out went unanswered.
  const TradioStats* relay = w().monitorHealth().health().stats(2);
  ASSERT_NE(relay, nullptr);
  EXPECT_EQ(relay->attempted - relay->answered, 2);
  EXPECT_EQ(relay->missedInRow, 0);
  // The low supply and the radio out of reach.
  EXPECT_EQ(background(3), TmonitorHealth::kPastLimitColour)
      << ::testing::PrintToString(row(3)) << hint(3);
  EXPECT_EQ(hint(3).rfind("Low supply voltage: " + row(3).at(3) + " V, limit 12.5 V.", 0), 0u)
      << hint(3);
  EXPECT_EQ(background(4), TmonitorHealth::kSilentColour);
  EXPECT_EQ(background(1), std::nullopt);
  EXPECT_FALSE(row(1).at(1 + TmonitorHealth::kResponseColumn).empty());
  EXPECT_NE(w().healthSummary.caption().find("radios answered in the last cycle"),
            std::string::npos);

  w().autoDiscovery->click();
  ASSERT_TRUE(waitFor([&] { return rig_->shown(kComplete); }));
  const fs::path exported = fs::path(dir_.path().toStdString()) / "history.csv";
  rig_->dialogs.choose(exported.string());
  w().exportHistory->click();

  // Both files hold the polls the radios saw, in order and with the values they gave; the
  // poll the stop cut short is the only one the log may have beyond them.
  std::vector<LoggedPoll> logged = pollsInLog(rig_->sim.log());
  // The first-generation radio (5) cannot be monitored: its dials are no polls.
  std::erase_if(logged, [](const LoggedPoll& p) { return p.id == 5; });
  for (const fs::path& file : {csv, exported}) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line,
              "time,radio ID,name,answered,response ms,RSSI,V,\xc2\xb0"
              "C\r");
    std::vector<Lines> rows;
    while (std::getline(in, line)) {
      ASSERT_FALSE(line.empty());
      ASSERT_EQ(line.back(), '\r');
      line.pop_back();
      rows.push_back(csvCells(line));
    }
    ASSERT_GE(rows.size(), logged.size() - 1);
    ASSERT_LE(rows.size(), logged.size());
    std::string lastTime;
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE("poll " + std::to_string(i));
      const Lines& r = rows[i];
      ASSERT_EQ(r.size(), 8u);
      EXPECT_GE(r[0], lastTime);
      lastTime = r[0];
      EXPECT_EQ(r[1], std::to_string(logged[i].id));
      EXPECT_EQ(r[3], logged[i].answered ? "1" : "0");
      EXPECT_EQ(r[4].empty(), !logged[i].answered);
      if (!logged[i].answered) continue;
      if (logged[i].id != 0) {  // the master's "-151" is no reading
        EXPECT_EQ(number(r[5]), number(logged[i].rssi));
      }
      EXPECT_EQ(number(r[6]), number(logged[i].volts));
      EXPECT_EQ(number(r[7]), number(logged[i].degrees));
    }
  }
}

}  // namespace
}  // namespace z70::test
