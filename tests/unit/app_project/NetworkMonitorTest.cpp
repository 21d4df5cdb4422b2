// Network monitoring as the main window shows it, through the program's own forms (no
// toolkit): starting and stopping a run, the monitoring columns, the group tree, the poll marks
// and the poll interval items. The poll executor is replaced by a recording one; the values
// of a poll arrive as the executor delivers them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/LastPollText.h"
#include "app/Program.h"
#include "fakes/FakeRadioTransfers.h"
#include "fakes/FixedClock.h"
#include "fakes/ProgramServices.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioTypes.h"
#include "serial/PortWindow.h"
#include "unit/app_project/ProjectFiles.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kExe = "/opt/z70/bin/z70config";

class NetworkMonitorTest : public ::testing::Test, protected ProgramServices {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/z70-monitor-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    file_ = dir_ / "site.Z70";
  }
  void TearDown() override {
    program_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The program with the project file open (when text is given) and a recording executor.
  void start(const std::string& projectText) {
    if (!projectText.empty()) writeFile(file_, projectText);
    program_ = std::make_unique<Program>(services(kExe));
    program_->start();
    w().setTransfers(&transfers_);
    if (!projectText.empty()) {
      dialogs.choose(file_.string());
      w().projectLoad->click();
    }
  }
  TTopoConfig& w() { return program_->mainWindow(); }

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
    return w().configCom->enabled() && w().GetLocal->enabled() && w().ok.enabled() &&
           w().Delete1->enabled();
  }
  bool commandsDisabled() {
    return !w().configCom->enabled() && !w().GetLocal->enabled() && !w().ok.enabled() &&
           !w().Delete1->enabled();
  }

  fs::path dir_;
  fs::path file_;
  FakeRadioTransfers transfers_;
  std::unique_ptr<Program> program_;
};

const std::string kNetwork = program() + radio(0, "Hub", "Master") +
                             radio(3, "Relay", "Repeater", "Roaming=No\r\n") +
                             radio(9, "Pump", "Slave", "Roaming=Yes\r\n") +
                             radio(12, "Tank", "Slave", "Roaming=Yes\r\n");

TEST_F(NetworkMonitorTest, StartShowsTheColumnsDisablesTheCommandsAndPollsInSlotOrder) {
  start(kNetwork);
  ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
  ASSERT_EQ(columns(), (Lines{"Name", "ID"}));

  monitor();
  EXPECT_EQ(w().configMode, TTopoConfig::cfgDiscovery);
  EXPECT_EQ(columns(), (Lines{"Name", "ID", "RSSI", "V", "\u00b0C", "Last Poll"}));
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
  start(kNetwork);
  monitor();
  w().autoDiscovery->click();
  EXPECT_EQ(transfers_.names(), (Lines{"monitor", "stopMonitor"}));
  EXPECT_FALSE(w().cancel.enabled());

  // Cancel stops as well; a second run in the same layout adds no columns twice.
  runEnds();
  monitor();
  EXPECT_EQ(columns().size(), 6u);
  w().cancel.click();
  EXPECT_EQ(transfers_.names(), (Lines{"monitor", "stopMonitor", "monitor", "stopMonitor"}));
}

TEST_F(NetworkMonitorTest, AfterTheRunOnlyNameAndIdRemainTheTreeIsEmptyAndTheMarksStay) {
  start(kNetwork);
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
  start("");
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
  start(kNetwork);
  transfers_.busy = true;  // a get of the local radio
  w().autoDiscovery->click();
  EXPECT_TRUE(transfers_.calls.empty());
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
}

TEST_F(NetworkMonitorTest, PolledValuesFillTheColumnsAndHangRadiosUnderMasterAndRepeater) {
  start(kNetwork);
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

TEST_F(NetworkMonitorTest, MinusOneFiftyOneIsNotApplicableOnlyForAMaster) {
  start(kNetwork);
  monitor();
  deliver({0, "0", "-151", "255", "13.8", "22"});
  deliver({12, "0", "-151", "0", "11.0", "31"});
  EXPECT_EQ(rows()[0], "Hub: 0 N/A 13.8 22");
  EXPECT_EQ(rows()[3], "Tank: 12 -151 11.0 31");
}

TEST_F(NetworkMonitorTest, AnUnknownRadioIsAddedAndAnUnnamedOneIsNamedInTheFile) {
  start(program() + radio(0, "Hub", "Master") + radio(5, "...", "Slave"));
  monitor();
  deliver({5, "0", "-70", "0", "12.0", "20"});
  deliver({77, "0", "-90", "0", "12.5", "21"});
  EXPECT_EQ(rows(), (Lines{"Hub: 0", "Radio 005: 5 -70 12.0 20", "Radio 077: 77 -90 12.5 21"}));
  // The file names both radios now.
  EXPECT_NE(readFile(file_).find("Radio Name=Radio 005"), std::string::npos);
  EXPECT_NE(readFile(file_).find("[Radio77]"), std::string::npos);
}

TEST_F(NetworkMonitorTest, APollMarkSetsTheStateImageAndTheReasonOfTheFailure) {
  start(kNetwork);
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
  start(kNetwork);
  auto& bar = w().comPortStatus;
  monitor();
  EXPECT_EQ(bar.panels.at(1).text, "Monitoring");
  runEnds();
  EXPECT_EQ(bar.panels.at(1).text, "Local Only");
}

TEST_F(NetworkMonitorTest, EachPollIntervalItemSetsItsInterval) {
  start("");
  auto* port = dynamic_cast<TPort*>(w().peers().comPort);
  ASSERT_NE(port, nullptr);
  const std::pair<const char*, int> cases[] = {
      {"N15Seconds1", 1500}, {"N20seconds1", 2000}, {"N25Seconds1", 2500},
      {"N30Seconds1", 3000}, {"N35Seconds1", 3500}, {"N40Seconds1", 4000}, {"N101", 1000}};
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
