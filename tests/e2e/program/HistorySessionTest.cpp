// The history window through the whole program and the radio simulator: a master's RSSI plot
// says the radio gives no readings, and a radio that dropped out for a while has its line
// broken at the polls it missed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/HistoryWindowView.h"
#include "app/MonitorHealth.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

const std::string kGroup = "S0=12\nS2=4711\n";
// Radio 0 is the master on the port (it hears no master: no RSSI); 1 a slave that misses its
// third and fourth dial.
const std::string kNetwork = "[Local]\nid=0\n\n[Radio 0]\ntype=0\n" + kGroup +
                             "S3=MSTR\nS16=13.2\nS17=24\n\n"
                             "[Radio 1]\ntype=1\n" +
                             kGroup +
                             "S3=SLAV\nS7=NO\nS8=0\nS10=-68\nS12=0\nS16=13.6\nS17=27\n"
                             "dropout=3:2\n";

const std::string kProject =
    "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n"
    "[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\nRF Band=2\r\n"
    "[Radio0]\r\nRadio ID=0\r\nRadio Name=Hub\r\nRadio Mode=Master\r\n"
    "[Radio1]\r\nRadio ID=1\r\nRadio Name=Pump\r\nRadio Mode=Slave\r\nRoaming=No\r\n";

qt::HistoryWindowView* radioHistoryView() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "radioHistory")
      if (auto* view = dynamic_cast<qt::HistoryWindowView*>(w)) return view;
  return nullptr;
}

TEST(HistorySession, AMastersRssiSaysNoReadingsAndADropoutBreaksTheLine) {
  ensureApplication();
  QTemporaryDir dir;
  const fs::path network = writeNetworkFile(dir.path().toStdString(), kNetwork);
  ProgramRig rig(std::vector<std::string>{"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));
  const fs::path project = fs::path(dir.path().toStdString()) / "site.Z70";
  std::ofstream(project, std::ios::binary) << kProject;
  TTopoConfig& w = rig.program->mainWindow();
  rig.dialogs.choose(project.string());
  w.projectLoad->click();
  w.autoDiscovery->click();

  // The pump answered, missed, and answered again.
  const TnetworkHealth& health = w.monitorHealth().health();
  const auto backAfterMiss = [&] {
    const TradioStats* s = health.stats(1);
    return s && s->answered >= 4 && s->answered < s->attempted && s->missedInRow == 0;
  };
  ASSERT_TRUE(rig.waitFor(backAfterMiss, std::chrono::seconds(120)));

  w.activeGroup.mouseDown(1);
  ASSERT_TRUE(static_cast<bool>(w.activeGroup.onDblClick));
  w.activeGroup.onDblClick();
  ASSERT_TRUE(rig.program->radioHistory().visible());
  qt::HistoryWindowView* view = radioHistoryView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->plots().size(), 3u);
  for (const qt::HistoryPlot* plot : view->plots()) {
    // Following: the whole run, the line in two pieces, one each side of the missed polls.
    EXPECT_EQ(plot->piecesShown(1), 2u) << plot->chart()->title().toStdString();
    EXPECT_EQ(plot->message(), "");
  }
  EXPECT_GE(view->plots()[0]->missCount(), 1u);

  // The master: every poll answered, its RSSI never a reading; voltage and temperature are.
  const size_t masterPolls = health.stats(0) ? health.stats(0)->answered : 0;
  ASSERT_GE(masterPolls, 1u);
  w.activeGroup.mouseDown(0);
  w.activeGroup.onDblClick();
  ASSERT_EQ(rig.program->radioHistory().radioId(), 0);
  EXPECT_EQ(view->windowTitle(), "History of Hub (ID 0)");
  EXPECT_EQ(view->plots()[0]->message(), "No readings for this radio");
  EXPECT_EQ(view->plots()[0]->pointCount(), 0u);
  for (size_t p : {1u, 2u}) {
    EXPECT_EQ(view->plots()[p]->message(), "");
    EXPECT_GE(view->plots()[p]->pointCount(), masterPolls);
  }

  w.autoDiscovery->click();
  ASSERT_TRUE(rig.waitFor([&] {
    const auto t = rig.dialogs.texts();
    return std::find(t.begin(), t.end(), "Monitoring complete") != t.end();
  }));
  // Still so after the run, with the polls it brought in the meantime.
  EXPECT_EQ(view->plots()[0]->message(), "No readings for this radio");
}

}  // namespace
}  // namespace z70::test
