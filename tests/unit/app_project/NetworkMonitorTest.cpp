// Network monitoring as the main window shows it, through the program's own forms (no
// toolkit): starting and stopping a run, the monitoring columns, the group tree, the poll marks
// and the poll interval items. The poll executor is replaced by a recording one; the values
// of a poll arrive as the executor delivers them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/HealthLimitsDialog.h"
#include "app/HistoryWindow.h"
#include "app/LastPollText.h"
#include "app/MonitorHealth.h"
#include "app/Program.h"
#include "app/SiteReportDialog.h"
#include "fakes/FakeRadioTransfers.h"
#include "fakes/FixedClock.h"
#include "fakes/ProgramServices.h"
#include "platform/IniFile.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioTypes.h"
#include "serial/PortWindow.h"
#include "unit/app_project/ProgramFixture.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class NetworkMonitorTest : public ProgramTest {
 protected:
  // The "&Monitor" command; the executor then reports monitoring as running.
  void monitor() {
    w().autoDiscovery->click();
    if (!transfers_.names().empty() && transfers_.names().back() == "monitor")
      transfers_.busy = transfers_.monitoring = true;
  }
  // The executor's end of the run.
  void runEnds() {
    transfers_.busy = transfers_.monitoring = false;
    w().networkMonitor().discoverThisCleanup();
  }

  // One radio's poll as the executor delivers it: identification, then registers 1, 8, 10,
  // 12, 16, 17.
  struct Poll {
    int id;
    std::string master, rssi, attached, volts, degrees;
  };
  void deliver(const Poll& p) {
    w().setFormValue(pnIdentification, rtV2, "Z70 v2.10");
    w().setFormValue(pnRadioID, p.id, std::to_string(p.id));
    w().setFormValue(pnMasterID, std::stoi(p.master), p.master);
    w().setFormValue(pnRssi, 0, p.rssi);
    w().setFormValue(pnAttachedMaster, std::stoi(p.attached), p.attached);
    w().setFormValue(pnSupplyVoltage, 0, p.volts);
    w().setFormValue(pnTemperature, 0, p.degrees);
  }

  Lines columns() {
    Lines out;
    for (const auto& c : w().activeGroup.columns) out.push_back(c.caption);
    return out;
  }
  // "name: id rssi volts degrees" of each row; the Last Poll column is checked on its own.
  Lines rows() {
    Lines out;
    for (const auto& it : w().activeGroup.items()) {
      std::string r = it.caption + ":";
      for (size_t i = 0; i < it.subItems.size() && i < 4; ++i) r += " " + it.subItems[i];
      out.push_back(r);
    }
    return out;
  }
  // The group tree as "name" lines, children indented by two spaces.
  Lines tree() {
    Lines out;
    std::function<void(const TreeView::Node&, int)> walk = [&](const TreeView::Node& n, int d) {
      out.push_back(std::string(static_cast<size_t>(d) * 2, ' ') + n.text);
      for (const auto& c : n.children) walk(*c, d + 1);
    };
    for (const auto& r : w().allGroups.roots()) walk(*r, 0);
    return out;
  }
  bool commandsEnabled() {
    return w().configCom->enabled() && w().GetLocal->enabled() && w().panel.ok.enabled() &&
           w().Delete1->enabled();
  }
  bool commandsDisabled() {
    return !w().configCom->enabled() && !w().GetLocal->enabled() && !w().panel.ok.enabled() &&
           !w().Delete1->enabled();
  }
};

const std::string kNetwork =
    program() + radio(0, "Hub", "Master") + radio(3, "Relay", "Repeater", "Roaming=No\r\n") +
    radio(9, "Pump", "Slave", "Roaming=Yes\r\n") + radio(12, "Tank", "Slave", "Roaming=Yes\r\n");

TEST_F(NetworkMonitorTest, StartShowsTheColumnsDisablesTheCommandsAndPollsInSlotOrder) {
  startWithProject(kNetwork);
  ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
  ASSERT_EQ(columns(), (Lines{"Name", "ID"}));

  monitor();
  EXPECT_EQ(w().configMode, TTopoConfig::cfgDiscovery);
  EXPECT_EQ(columns(), (Lines{"Name", "ID", "RSSI", "V", "°C", "Last Poll", "OK %", "ms"}));
  // The list is wide enough for every column it starts with.
  int widths = 0;
  for (const auto& c : w().activeGroup.columns) widths += c.width;
  EXPECT_GT(w().activeGroup.width(), widths);
  EXPECT_TRUE(w().autoDiscovery->checked());
  EXPECT_TRUE(w().cancel.visible());
  EXPECT_TRUE(w().cancel.enabled());
  EXPECT_TRUE(commandsDisabled());
  const std::vector<TpollArray> runs = transfers_.radiosOf("monitor");
  ASSERT_EQ(runs.size(), 1u);
  std::vector<int> order;
  for (const TpollEntry& e : runs[0]) order.push_back(e.radioId);
  EXPECT_EQ(order, (std::vector<int>{0, 3, 9, 12}));
  // The project's master is the root the polled radios will hang under.
  EXPECT_EQ(tree(), (Lines{"Hub"}));
}

TEST_F(NetworkMonitorTest, MonitorChosenAgainStopsAndCancelDisablesAtOnce) {
  startWithProject(kNetwork);
  monitor();
  w().autoDiscovery->click();
  EXPECT_EQ(transfers_.names(), (Lines{"monitor", "stopMonitor"}));
  EXPECT_FALSE(w().cancel.enabled());

  // Cancel stops as well; a second run in the same layout adds no columns twice.
  runEnds();
  monitor();
  EXPECT_EQ(columns().size(), 8u);
  w().cancel.click();
  EXPECT_EQ(transfers_.names(), (Lines{"monitor", "stopMonitor", "monitor", "stopMonitor"}));
}

TEST_F(NetworkMonitorTest, AfterTheRunOnlyNameAndIdRemainTheTreeIsEmptyAndTheMarksStay) {
  startWithProject(kNetwork);
  monitor();
  deliver({9, "0", "-70", "0", "13.1", "24"});
  w().radioList().markPolled(9, false, "The radio did not answer.");
  runEnds();
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_EQ(columns(), (Lines{"Name", "ID"}));
  EXPECT_TRUE(w().allGroups.roots().empty());
  EXPECT_FALSE(w().autoDiscovery->checked());
  EXPECT_FALSE(w().cancel.enabled());
  EXPECT_TRUE(commandsEnabled());
  EXPECT_EQ(w().activeGroup.items()[2].stateIndex, TradioList::kFailedState);
}

TEST_F(NetworkMonitorTest, WithoutAProjectMonitorOffersLoadAndACancelledLoadChangesNothing) {
  startWithProject("");
  dialogs.choose("");  // the file dialog is cancelled
  w().autoDiscovery->click();
  EXPECT_EQ(dialogs.count(), 1u);
  EXPECT_TRUE(transfers_.calls.empty());
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  EXPECT_FALSE(w().autoDiscovery->checked());

  writeFile(file_, kNetwork);
  dialogs.choose(file_.string());
  monitor();
  EXPECT_EQ(transfers_.names(), (Lines{"monitor"}));
  EXPECT_EQ(w().configMode, TTopoConfig::cfgDiscovery);
}

TEST_F(NetworkMonitorTest, StartingWhileALocalTransferRunsDoesNothing) {
  startWithProject(kNetwork);
  transfers_.busy = true;  // a get of the local radio
  w().autoDiscovery->click();
  EXPECT_TRUE(transfers_.calls.empty());
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
}

TEST_F(NetworkMonitorTest, PolledValuesFillTheColumnsAndHangRadiosUnderMasterAndRepeater) {
  startWithProject(kNetwork);
  monitor();
  deliver({0, "0", "-151", "255", "13.8", "22"});
  deliver({3, "0", "-61", "0", "12.2", "25"});   // bound to master 0
  deliver({9, "0", "-77", "3", "13.1", "24"});   // roams, attached to repeater 3
  deliver({12, "0", "-80", "0", "11.0", "31"});  // roams, attached to the master
  EXPECT_EQ(rows(), (Lines{"Hub: 0 N/A 13.8 22", "Relay: 3 -61 12.2 25", "Pump: 9 -77 13.1 24",
                           "Tank: 12 -80 11.0 31"}));
  EXPECT_EQ(tree(), (Lines{"Hub", "  Relay", "    Pump", "  Tank"}));
  // Every row polled has its time of day.
  for (const auto& it : w().activeGroup.items()) {
    ASSERT_EQ(it.subItems.size(), 5u) << it.caption;
    EXPECT_FALSE(it.subItems[4].empty()) << it.caption;
  }

  // A roaming slave that moves to the master is moved in the tree.
  deliver({9, "0", "-75", "0", "13.0", "24"});
  EXPECT_EQ(tree(), (Lines{"Hub", "  Pump", "  Relay", "  Tank"}));
}

// Two levels of repeaters that roam: a repeater moves with the radios behind it, and the nodes
// the list keeps for them stay the tree's own (the address sanitizer run reads them every poll).
TEST_F(NetworkMonitorTest, ARepeaterMovesInTheTreeWithTheRadiosAttachedToIt) {
  startWithProject(program() + radio(0, "Hub", "Master") +
                   radio(6, "Six", "Repeater", "Roaming=Yes\r\n") +
                   radio(5, "Five", "Repeater", "Roaming=Yes\r\n") +
                   radio(4, "Four", "Slave", "Roaming=Yes\r\n"));
  monitor();
  struct Cycle {
    const char* what;
    std::string six, five, four;  // the ID each is attached to
    Lines tree;
  } cycles[] = {
      {"a chain", "0", "6", "5", {"Hub", "  Six", "    Five", "      Four"}},
      {"Five moves to the master with Four", "0", "0", "5", {"Hub", "  Five", "    Four", "  Six"}},
      {"Six behind Five", "5", "0", "5", {"Hub", "  Five", "    Four", "    Six"}},
      {"Five behind Six, which was behind Five",
       "0",
       "6",
       "5",
       {"Hub", "  Six", "    Five", "      Four"}},
      {"the chain again", "0", "6", "5", {"Hub", "  Six", "    Five", "      Four"}},
  };
  for (const Cycle& c : cycles) {
    SCOPED_TRACE(c.what);
    deliver({0, "0", "-151", "255", "13.8", "22"});
    deliver({6, "0", "-61", c.six, "12.2", "25"});
    deliver({5, "0", "-62", c.five, "12.1", "25"});
    deliver({4, "0", "-70", c.four, "13.1", "24"});
    EXPECT_EQ(tree(), c.tree);
  }
  EXPECT_EQ(w().allGroups.count(), 4u);
}

TEST_F(NetworkMonitorTest, MinusOneFiftyOneIsNotApplicableOnlyForAMaster) {
  startWithProject(kNetwork);
  monitor();
  deliver({0, "0", "-151", "255", "13.8", "22"});
  deliver({12, "0", "-151", "0", "11.0", "31"});
  EXPECT_EQ(rows()[0], "Hub: 0 N/A 13.8 22");
  EXPECT_EQ(rows()[3], "Tank: 12 -151 11.0 31");
}

TEST_F(NetworkMonitorTest, AnUnknownRadioIsAddedAndAnUnnamedOneIsNamedInTheFile) {
  startWithProject(program() + radio(0, "Hub", "Master") + radio(5, "...", "Slave"));
  monitor();
  deliver({5, "0", "-70", "0", "12.0", "20"});
  deliver({77, "0", "-90", "0", "12.5", "21"});
  EXPECT_EQ(rows(), (Lines{"Hub: 0", "Radio 005: 5 -70 12.0 20", "Radio 077: 77 -90 12.5 21"}));
  // The file names both radios now.
  EXPECT_NE(readFile(file_).find("Radio Name=Radio 005"), std::string::npos);
  EXPECT_NE(readFile(file_).find("[Radio77]"), std::string::npos);
}

TEST_F(NetworkMonitorTest, APollMarkSetsTheStateImageAndTheReasonOfTheFailure) {
  startWithProject(kNetwork);
  monitor();
  w().radioList().markPolled(9, false, "Error! Invalid response to ATI command.");
  const auto& pump = w().activeGroup.items()[2];
  EXPECT_EQ(pump.stateIndex, TradioList::kFailedState);
  EXPECT_EQ(pump.hint, "Error! Invalid response to ATI command.");
  w().radioList().markPolled(9, true, "");
  EXPECT_EQ(w().activeGroup.items()[2].stateIndex, TradioList::kNormalState);
  EXPECT_EQ(w().activeGroup.items()[2].hint, "");
  // A radio without a row: nothing.
  w().radioList().markPolled(200, false, "x");
  EXPECT_EQ(w().activeGroup.items().size(), 4u);
}

TEST_F(NetworkMonitorTest, TheStatusBarSaysMonitoringWhileTheRunLasts) {
  startWithProject(kNetwork);
  auto& bar = w().comPortStatus;
  monitor();
  EXPECT_EQ(bar.panels.at(1).text, "Monitoring");
  runEnds();
  EXPECT_EQ(bar.panels.at(1).text, "Local Only");
}

// Radio ID 3 typed as 9 while monitoring, and Yes to "Set radio now?": the radio and its
// section move to 9 in one write, and the set that follows dials the radio under the ID it
// still answers to (3) and carries the radio's own values with the new ID.
TEST_F(NetworkMonitorTest,
       RenumberingWhileMonitoringMovesTheSectionAndSetsTheRadioUnderItsOldIdWithItsValues) {
  startWithProject(program() + "[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\nRF Band=2\r\n" +
                   radio(0, "Hub", "Master") +
                   radio(3, "Pump", "Slave", "Roaming=No\r\nRetries=7\r\nParity=Even\r\n"));
  monitor();
  w().activeGroup.mouseDown(1);
  ASSERT_EQ(w().panel.radioName.text(), "Pump");
  w().focusControl(&w().panel.radioID);
  w().panel.radioID.setText("9");
  dialogs.clear();
  dialogs.answer(Dialogs::Answer::Yes);
  w().focusControl(&w().panel.radioName);  // the field is left
  EXPECT_EQ(dialogs.texts(),
            (Lines{"Either set the radio with this new ID, or DO NOT change Radio ID. Set radio "
                   "now?"}));

  IniFile ini(file_);
  EXPECT_EQ(ini.readSections(), (Lines{"Program", "Project", "Radio0", "Radio9"}));
  EXPECT_EQ(ini.readString("Radio9", "Radio ID", ""), "9");
  EXPECT_EQ(ini.readString("Radio9", "Radio Name", ""), "Pump");
  EXPECT_EQ(ini.readString("Radio9", "Retries", ""), "7");
  EXPECT_EQ(ini.readString("Radio9", "Parity", ""), "Even");
  EXPECT_EQ(ini.readString("Radio9", "Roaming", ""), "No");
  EXPECT_EQ(rows(), (Lines{"Hub: 0", "Pump: 9"}));

  ASSERT_FALSE(transfers_.written.empty());
  ASSERT_EQ(transfers_.names().back(), "setRemote");
  const auto dialled = transfers_.radiosOf("setRemote");
  ASSERT_EQ(dialled.size(), 1u);
  ASSERT_EQ(dialled[0].size(), 1u);
  EXPECT_EQ(dialled[0][0].radioId, 3);
  const TradioSettings& sent = transfers_.written.back();
  EXPECT_EQ(sent.text(pnRadioID), "9");
  EXPECT_EQ(sent.text(pnRetries), "7");
  EXPECT_EQ(sent.text(pnParity), "E");
  EXPECT_EQ(w().panel.radioName.text(), "Pump");
  EXPECT_EQ(w().panel.newRadio.caption(), "New &Radio");
}

// A move to an ID out of range is told when the field is left; nothing changes and nothing is
// sent, and the field shows the radio's ID again.
TEST_F(NetworkMonitorTest, ARenumberingTheProjectRefusesKeepsTheRadioAndSendsNothing) {
  startWithProject(program() + radio(0, "Hub", "Master") +
                   radio(3, "Pump", "Slave", "Retries=7\r\n"));
  monitor();
  w().activeGroup.mouseDown(1);
  const std::string before = readFile(file_);
  w().focusControl(&w().panel.radioID);
  w().panel.radioID.setText("300");
  dialogs.clear();
  w().focusControl(&w().panel.radioName);
  EXPECT_EQ(readFile(file_), before);
  EXPECT_EQ(w().panel.radioID.text(), "3");
  EXPECT_EQ(rows(), (Lines{"Hub: 0", "Pump: 3"}));
  EXPECT_EQ(transfers_.names(), (Lines{"monitor"}));
  // No question to set the radio with it: only why.
  EXPECT_EQ(dialogs.texts(), (Lines{"Radio ID: 300 is too high. Range is 0-254"}));
}

// A recent project chosen while monitoring: the run is told to stop before the other file
// opens, and its end leaves the new project's list with only "Name" and "ID".
TEST_F(NetworkMonitorTest, ARecentProjectChosenWhileMonitoringStopsTheRunFirst) {
  const fs::path other = dir_ / "other.Z70";
  writeFile(other, program() + radio(4, "Other", "Master"));
  store.user("\\Software\\ORVANE\\PlantWave").strings["file1"] = other.string();
  startWithProject(kNetwork);
  monitor();
  ASSERT_EQ(columns().size(), 8u);
  MenuItem* recent = w().ProjectMenu->find("file1");
  ASSERT_NE(recent, nullptr);
  recent->click();
  EXPECT_EQ(transfers_.names(), (Lines{"monitor", "stopMonitor"}));
  EXPECT_EQ(w().caption(), "PlantWave: " + other.string());
  runEnds();
  EXPECT_EQ(columns(), (Lines{"Name", "ID"}));
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_EQ(rows(), (Lines{"Other: 4"}));
  EXPECT_TRUE(commandsEnabled());
}

TEST_F(NetworkMonitorTest, EachPollIntervalItemSetsItsInterval) {
  startWithProject("");
  auto* port = dynamic_cast<TPort*>(w().peers().comPort);
  ASSERT_NE(port, nullptr);
  const std::pair<const char*, int> cases[] = {
      {"N15Seconds1", 1500}, {"N20seconds1", 2000}, {"N25Seconds1", 2500}, {"N30Seconds1", 3000},
      {"N35Seconds1", 3500}, {"N40Seconds1", 4000}, {"N101", 1000}};
  for (const auto& [name, ms] : cases) {
    MenuItem* item = nullptr;
    for (auto& c : w().SetPollInterval->items())
      if (c->name() == name) item = c.get();
    ASSERT_NE(item, nullptr) << name;
    item->click();
    EXPECT_EQ(port->pollInterval, ms) << name;
    EXPECT_TRUE(item->checked()) << name;
  }
  EXPECT_FALSE(w().SetPollInterval->visible());
}

// A locale format whose date is the day number, so a test can move the clock past midnight.
class DayFormat : public LocaleFormat {
 public:
  std::string weekdayAbbrev(std::chrono::system_clock::time_point) const override { return {}; }
  char dateSeparator() const override { return '/'; }
  char timeSeparator() const override { return ':'; }
  std::string shortDate(std::chrono::system_clock::time_point t) const override {
    return "day" + std::to_string(seconds(t) / 86400);
  }
  std::string longTime(std::chrono::system_clock::time_point t) const override {
    return "t" + std::to_string(seconds(t) % 86400);
  }

 private:
  static long long seconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  }
};

// ---- The network's health while monitoring: statistics columns, limits, summary, export

// A poll as the link hands it over when it has ended.
TpollRecord pollOf(int id, int ms, std::string rssi = "-70", std::string volts = "13.1",
                   std::string degrees = "24") {
  TpollRecord r;
  r.radioId = id;
  r.time = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)) +
           std::chrono::seconds(id);
  r.answered = ms >= 0;
  r.responseMs = ms;
  if (r.answered) {
    r.values = {{pnRadioID, std::to_string(id)},
                {pnRssi, std::move(rssi)},
                {pnSupplyVoltage, std::move(volts)},
                {pnTemperature, std::move(degrees)}};
  } else {
    r.problem = "The radio did not answer.";
  }
  return r;
}

class NetworkHealthWindowTest : public NetworkMonitorTest {
 protected:
  // The project open, the dialogs' record empty.
  void startWith(const std::string& project) {
    startWithProject(project);
    dialogs.clear();
  }
  void poll(const TpollRecord& r) { w().networkMonitor().pollEnded(r); }
  const ListView::Item& row(int id) {
    return w().activeGroup.item(static_cast<size_t>(w().radioList().rowOfID(id)));
  }
  std::string cell(int id, size_t sub) {
    const ListView::Item& it = row(id);
    return sub < it.subItems.size() ? it.subItems[sub] : std::string();
  }
  std::vector<int> ids() {
    std::vector<int> out;
    for (const auto& it : w().activeGroup.items()) out.push_back(std::stoi(it.subItems.at(0)));
    return out;
  }
  static std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The PDF writer of "Site Report...", catching the report the dialog made of the program's
// state.
class CatchingPdf : public TreportPdfWriter {
 public:
  std::string writePdf(const TsiteReport& report, TreportLayout, const std::string&,
                       TreportProgress*) override {
    caught = report;
    return {};
  }
  std::optional<TsiteReport> caught;
};

// The report "Site Report..." makes now, written as PDF.
std::optional<TsiteReport> siteReportOf(Program& program, ScriptedDialogs& dialogs,
                                        const fs::path& pdf) {
  CatchingPdf writer;
  TsiteReportDialog& dialog = program.siteReport();
  dialog.setPdfWriter(&writer);
  program.mainWindow().siteReport->click();
  dialogs.choose(pdf.string());
  dialog.write.click();
  dialog.setPdfWriter(nullptr);
  return writer.caught;
}

// The report draws the tree of the last run as the window showed it, after the window's tree is
// gone; before any run, the project's; while a run polls, the tree as it stands.
TEST_F(NetworkHealthWindowTest, TheSiteReportDrawsTheLastRunsTreeAfterTheRun) {
  using Tree = std::vector<TreportTreeNode>;
  startWith(kNetwork);
  const fs::path pdf = dir_ / "site.pdf";
  const std::optional<TsiteReport> before = siteReportOf(*program_, dialogs, pdf);
  ASSERT_TRUE(before);
  EXPECT_FALSE(before->treePolledAtMs);
  EXPECT_EQ(before->tree, (Tree{{0, "Radio 0 Hub (Master)", 0},
                                {3, "Radio 3 Relay (Repeater)", 1},
                                {9, "Radio 9 Pump (Slave)", 1},
                                {12, "Radio 12 Tank (Slave)", 1}}));

  monitor();
  deliver({0, "0", "-151", "255", "13.8", "22"});
  poll(pollOf(0, 90));
  deliver({3, "0", "-61", "0", "12.2", "25"});
  poll(pollOf(3, 100));
  deliver({9, "0", "-77", "3", "13.1", "24"});  // roams, attached to the repeater
  poll(pollOf(9, 120));
  const std::optional<TsiteReport> during = siteReportOf(*program_, dialogs, pdf);
  ASSERT_TRUE(during);
  EXPECT_EQ(during->tree, (Tree{{0, "Radio 0 Hub (Master)", 0},
                                {3, "Radio 3 Relay (Repeater)", 1},
                                {9, "Radio 9 Pump (Slave)", 2}}));
  EXPECT_EQ(during->notInTree, (Lines{"Radio 12 Tank"}));

  deliver({12, "0", "-80", "0", "11.0", "31"});
  poll(pollOf(12, 130));
  runEnds();
  ASSERT_TRUE(w().allGroups.roots().empty());  // the window's tree is gone
  const Tree lastRun = {{0, "Radio 0 Hub (Master)", 0},
                        {3, "Radio 3 Relay (Repeater)", 1},
                        {9, "Radio 9 Pump (Slave)", 2},
                        {12, "Radio 12 Tank (Slave)", 1}};
  const int64_t lastPollMs = (1'800'000'000LL + 12) * 1000;  // pollOf(12, ...)
  const std::optional<TsiteReport> after = siteReportOf(*program_, dialogs, pdf);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->tree, lastRun);
  EXPECT_EQ(after->treePolledAtMs, std::optional<int64_t>(lastPollMs));
  EXPECT_TRUE(after->notInTree.empty());

  // A run stopped before its first poll leaves the last tree that was polled.
  monitor();
  runEnds();
  const std::optional<TsiteReport> again = siteReportOf(*program_, dialogs, pdf);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->tree, lastRun);
  EXPECT_EQ(again->treePolledAtMs, std::optional<int64_t>(lastPollMs));
}

// A first-generation radio's row says "cannot be monitored" in the OK % column: the column and
// the list widen so that the text shows whole, once; the other columns keep their widths.
TEST_F(NetworkHealthWindowTest, TheListWidensForACannotBeMonitoredRow) {
  startWith(kNetwork);
  monitor();
  ListView& list = w().activeGroup;
  const std::vector<ListView::Column> before = list.columns;
  const int listBefore = list.width();
  poll(pollOf(9, 120));
  EXPECT_EQ(list.columns[6].width, before[6].width);  // a percentage needs no more
  TpollRecord old = pollOf(12, 90);
  old.cannotBeMonitored = true;
  poll(old);
  EXPECT_EQ(cell(12, TmonitorHealth::kSuccessColumn), "cannot be monitored");
  EXPECT_GE(list.columns[6].width, 130);
  int all = 0;
  for (size_t i = 0; i < list.columns.size(); ++i) {
    if (i != 6) {
      EXPECT_EQ(list.columns[i].width, before[i].width) << i;
    }
    all += list.columns[i].width;
  }
  EXPECT_GE(list.width(), all);
  EXPECT_GT(list.width(), listBefore);
  const int widened = list.width();
  poll(old);
  EXPECT_EQ(list.width(), widened);
}

TEST_F(NetworkHealthWindowTest, OkPercentAndResponseTimeFollowEveryPoll) {
  startWith(kNetwork);
  monitor();
  poll(pollOf(9, 120));
  EXPECT_EQ(cell(9, TmonitorHealth::kSuccessColumn), "100");
  EXPECT_EQ(cell(9, TmonitorHealth::kResponseColumn), "120");
  poll(pollOf(9, 180));
  poll(pollOf(9, -1));
  // Two of three answered; the last answered poll's time stays.
  EXPECT_EQ(cell(9, TmonitorHealth::kSuccessColumn), "66.7");
  EXPECT_EQ(cell(9, TmonitorHealth::kResponseColumn), "180");
  // A radio never answering shows 0 % and no time.
  poll(pollOf(12, -1));
  EXPECT_EQ(cell(12, TmonitorHealth::kSuccessColumn), "0");
  EXPECT_EQ(cell(12, TmonitorHealth::kResponseColumn), "");
  // The other columns keep their texts and places.
  EXPECT_EQ(columns()[6], "OK %");
  EXPECT_EQ(columns()[7], "ms");
}

TEST_F(NetworkHealthWindowTest, ARadioPastALimitIsColouredAndSaysWhy) {
  struct Case {
    const char* name;
    std::vector<TpollRecord> polls;
    std::optional<std::uint32_t> background;
    std::vector<std::string> hintHas;
  };
  const std::vector<Case> cases = {
      {"within every limit", {pollOf(9, 100, "-70", "13.1", "24")}, std::nullopt, {}},
      {"weak signal",
       {pollOf(9, 100, "-101")},
       TmonitorHealth::kPastLimitColour,
       {"Weak signal: RSSI -101 dBm, limit -95 dBm."}},
      {"low supply and hot",
       {pollOf(9, 100, "-70", "10.6", "63")},
       TmonitorHealth::kPastLimitColour,
       {"Low supply voltage: 10.6 V, limit 11.0 V.", "High temperature: 63 °C"}},
      {"two missed polls are not yet past the limit",
       {pollOf(9, 100), pollOf(9, -1), pollOf(9, -1)},
       std::nullopt,
       {"The radio did not answer."}},
      {"three missed polls in a row",
       {pollOf(9, 100), pollOf(9, -1), pollOf(9, -1), pollOf(9, -1)},
       TmonitorHealth::kSilentColour,
       {"The radio did not answer.", "No answer to 3 polls in a row, limit 3."}},
      {"an answer ends it",
       {pollOf(9, -1), pollOf(9, -1), pollOf(9, -1), pollOf(9, 90)},
       std::nullopt,
       {}},
      {"the learned reply time-out is in the hint, the row keeps its colour",
       {[] {
         TpollRecord p = pollOf(9, 100);
         p.timeoutMs = 350;
         return p;
       }()},
       std::nullopt,
       {"Reply time-out learned: 350 ms"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startWith(kNetwork);
    monitor();
    for (const TpollRecord& p : c.polls) poll(p);
    EXPECT_EQ(row(9).background, c.background);
    for (const std::string& part : c.hintHas)
      EXPECT_NE(row(9).hint.find(part), std::string::npos) << row(9).hint;
    if (c.hintHas.empty()) {
      EXPECT_EQ(row(9).hint, "");
    }
    runEnds();
    program_.reset();
  }
}

TEST_F(NetworkHealthWindowTest, TheSummaryLineTellsTheLastCycleOnlyWhileMonitoring) {
  startWith(kNetwork);
  const int fullHeight = w().activeGroup.height();
  EXPECT_FALSE(w().healthSummary.visible());
  monitor();
  EXPECT_TRUE(w().healthSummary.visible());
  // The line takes its room from the list.
  EXPECT_EQ(w().activeGroup.height() + w().healthSummary.height(), fullHeight);
  for (int id : {0, 3, 9}) poll(pollOf(id, 100));
  poll(pollOf(12, -1));
  EXPECT_EQ(w().healthSummary.caption(), "3 of 4 radios answered so far in the first cycle");
  poll(pollOf(0, -1));  // the cycle comes round
  EXPECT_EQ(w().healthSummary.caption(), "3 of 4 radios answered in the last cycle");
  runEnds();
  EXPECT_FALSE(w().healthSummary.visible());
  EXPECT_EQ(w().activeGroup.height(), fullHeight);
}

TEST_F(NetworkHealthWindowTest, AColumnHeaderSortsByItsValuesAndTheCurrentRadioStaysCurrent) {
  startWith(kNetwork);
  monitor();
  deliver({0, "0", "-151", "0", "13.8", "25"});
  deliver({3, "0", "-80", "0", "13.0", "22"});
  deliver({9, "0", "-65", "0", "12.9", "30"});
  w().activeGroup.mouseDown(2);  // radio 9 becomes current
  w().radioList().selectListedRadio();
  const Tradio* current = w().radioList().currentRadioEntry();
  ASSERT_NE(current, nullptr);
  // RSSI: numbers as numbers, the master's "N/A" and the unpolled radio's empty cell last.
  w().activeGroup.columnClick(2);
  EXPECT_EQ(ids(), (std::vector<int>{3, 9, 0, 12}));
  EXPECT_EQ(w().activeGroup.sortMark().column, 2);
  EXPECT_FALSE(w().activeGroup.sortMark().descending);
  EXPECT_EQ(w().radioList().radioOfRow(w().activeGroup.selectedIndex()), current);
  w().activeGroup.columnClick(2);  // again: the other way, empty cells still last
  EXPECT_EQ(ids(), (std::vector<int>{9, 3, 0, 12}));
  EXPECT_TRUE(w().activeGroup.sortMark().descending);
  // By name, as text.
  w().activeGroup.columnClick(0);
  EXPECT_EQ(ids(), (std::vector<int>{0, 9, 3, 12}));
  EXPECT_EQ(w().radioList().radioOfRow(w().radioList().currentListItem()), current);
}

TEST_F(NetworkHealthWindowTest, ExportWritesEveryPollOfTheRunAsCsv) {
  startWith(kNetwork);
  // Nothing to export before a run.
  w().exportHistory->click();
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Info);
  monitor();
  poll(pollOf(9, 120, "-71", "13.6", "27"));
  poll(pollOf(12, -1));
  const fs::path csv = dir_ / "history.csv";
  dialogs.clear();
  dialogs.choose(csv.string());
  w().exportHistory->click();
  EXPECT_EQ(readAll(csv),
            "time,radio ID,name,answered,response ms,RSSI,V,\xc2\xb0"
            "C\r\n"
            "2027-01-15T08:00:09.000Z,9,Pump,1,120,-71,13.6,27\r\n"
            "2027-01-15T08:00:12.000Z,12,Tank,0,,,,\r\n");
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.shown()[1].text, "2 polls were written to " + csv.string() + ".");

  // The file exists now: replacing it is asked, naming it; Cancel leaves it as it was.
  const std::string before = readAll(csv);
  monitor();
  poll(pollOf(9, 130, "-70", "13.6", "27"));
  dialogs.clear();
  dialogs.choose(csv.string());
  w().exportHistory->click();
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.shown()[1].text,
            csv.string() + " already exists. Do you want to replace it?");
  EXPECT_EQ(readAll(csv), before);
  dialogs.clear();
  dialogs.choose(csv.string());
  dialogs.answer(Dialogs::Answer::Ok);
  w().exportHistory->click();
  EXPECT_NE(readAll(csv), before);

  // A folder where the file should go: the reason is shown, nothing is claimed.
  dialogs.clear();
  dialogs.choose(dir_.string());
  w().exportHistory->click();
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.shown()[1].kind, ScriptedDialogs::Kind::Error);
}

TEST_F(NetworkHealthWindowTest, AppendingWritesEachPollAsItComesUntilTurnedOff) {
  startWith(kNetwork);
  monitor();
  const fs::path csv = dir_ / "polls.csv";
  dialogs.choose(csv.string());
  w().appendPolls->click();
  EXPECT_TRUE(w().appendPolls->checked());
  poll(pollOf(9, 120, "-71", "13.6", "27"));
  // On disk at once, before anything else happens.
  EXPECT_EQ(readAll(csv),
            "time,radio ID,name,answered,response ms,RSSI,V,\xc2\xb0"
            "C\r\n"
            "2027-01-15T08:00:09.000Z,9,Pump,1,120,-71,13.6,27\r\n");
  w().appendPolls->click();
  EXPECT_FALSE(w().appendPolls->checked());
  poll(pollOf(12, -1));
  const std::string after = readAll(csv);
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 2);

  // Choosing the file again asks what will happen to it: the polls are appended.
  dialogs.clear();
  dialogs.choose(csv.string());
  w().appendPolls->click();
  EXPECT_FALSE(w().appendPolls->checked());
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.shown()[1].text, csv.string() + " already exists. Append the polls to it?");
  dialogs.clear();
  dialogs.choose(csv.string());
  dialogs.answer(Dialogs::Answer::Ok);
  w().appendPolls->click();
  ASSERT_TRUE(w().appendPolls->checked());
  poll(pollOf(12, -1));
  EXPECT_EQ(readAll(csv).rfind(after, 0), 0u);  // kept, and a row more
  w().appendPolls->click();

  // A file that stops taking rows: said once, and appending ends.
  dialogs.clear();
  dialogs.choose("/dev/full");
  w().appendPolls->click();
  ASSERT_TRUE(w().appendPolls->checked());
  poll(pollOf(9, 100));
  EXPECT_FALSE(w().appendPolls->checked());
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.shown()[1].kind, ScriptedDialogs::Kind::Error);
  EXPECT_EQ(dialogs.shown()[1].text,
            "Cannot write /dev/full: No space left on device. The polls are no longer appended "
            "to it.");
  poll(pollOf(9, 100));
  EXPECT_EQ(dialogs.count(), 2u);
}

TEST_F(NetworkHealthWindowTest, AFileDeletedWhileAppendingIsStartedAgainWithItsHeaderAndSaidOnce) {
  startWith(kNetwork);
  monitor();
  const fs::path csv = dir_ / "polls.csv";
  dialogs.choose(csv.string());
  w().appendPolls->click();
  poll(pollOf(9, 120, "-71", "13.6", "27"));
  dialogs.clear();
  fs::remove(csv);
  poll(pollOf(9, 130, "-72", "13.6", "27"));
  poll(pollOf(9, 140, "-73", "13.6", "27"));
  EXPECT_TRUE(w().appendPolls->checked());
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Info);
  EXPECT_EQ(dialogs.shown()[0].text,
            csv.string() +
                " was deleted or emptied while the polls were appended to it; a new file was "
                "started with the header.");
  const std::string after = readAll(csv);
  EXPECT_EQ(after.rfind("time,radio ID,", 0), 0u);
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 3);
}

TEST_F(NetworkHealthWindowTest, TheLimitsDialogChecksItsBoxesStoresTheLimitsAndJudgesAgain) {
  startWith(kNetwork);
  monitor();
  poll(pollOf(9, 100, "-85"));
  EXPECT_EQ(row(9).background, std::nullopt);
  w().healthLimits->click();
  ThealthLimitsDialog& d = program_->healthLimits();
  ASSERT_TRUE(d.visible());
  EXPECT_EQ(d.box(0).text(), "-95");
  EXPECT_EQ(d.box(1).text(), "11.0");
  EXPECT_EQ(d.box(2).text(), "60");
  EXPECT_EQ(d.box(3).text(), "3");

  // Out of range: named, and the dialog stays.
  d.box(0).setText("-10");
  d.save.click();
  EXPECT_TRUE(d.visible());
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.shown()[0].text, "Weak RSSI at or below: enter a value from -150 to -30 dBm.");

  d.box(0).setText("-80");
  d.save.click();
  EXPECT_FALSE(d.visible());
  // The radio at -85 dBm is now weak; the limit is kept for the next start.
  EXPECT_EQ(row(9).background, TmonitorHealth::kPastLimitColour);
  auto key = store.openUserKey(w().brand().settingsKey + "\\Health", false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->readInteger("WeakRssi"), -80);

  // Cancel changes nothing.
  w().healthLimits->click();
  EXPECT_EQ(d.box(0).text(), "-80");
  d.box(0).setText("-120");
  d.cancel.click();
  EXPECT_EQ(program_->mainWindow().monitorHealth().health().limits().weakRssiDbm, -80);
}

TEST_F(NetworkHealthWindowTest, HistoryWindowsShowTheCurrentRadioOrTheNetworkAndHearOfNewPolls) {
  startWith(kNetwork);
  monitor();
  ThistoryWindow& history = program_->radioHistory();
  ThistoryWindow& overview = program_->rssiOverview();
  int heard = 0;
  history.setPollsObserver([&heard] { ++heard; });
  // The row double-clicked is the radio shown.
  w().activeGroup.mouseDown(2);
  w().radioList().selectListedRadio();
  w().activeGroup.onDblClick();
  ASSERT_TRUE(history.visible());
  EXPECT_EQ(history.radioId(), 9);
  EXPECT_EQ(history.caption(), "History of Pump (ID 9)");
  poll(pollOf(9, 100));
  EXPECT_EQ(heard, 1);

  w().rssiOverview->click();
  ASSERT_TRUE(overview.visible());
  EXPECT_EQ(overview.radioId(), -1);
  EXPECT_EQ(overview.names().size(), 4u);
  EXPECT_EQ(overview.labelOf(3), "Relay (ID 3)");
}

TEST(LastPollText, TimeOfDayOnlyUntilTheRunPassesMidnight) {
  FixedClock clock;
  DayFormat format;
  clock.t = std::chrono::system_clock::time_point(std::chrono::seconds(86400 * 10 + 3600));
  TlastPollText text(clock, format);
  text.startRun();
  EXPECT_EQ(text.now(), "t3600");
  clock.t += std::chrono::hours(23);  // past midnight
  EXPECT_EQ(text.now(), "day11 t0");
  text.startRun();  // a new run counts from its own day
  EXPECT_EQ(text.now(), "t0");
}

}  // namespace
}  // namespace z70::test
