// The whole program: the demo network monitored, then "Site Report..." writes the PDF of the
// open project with the health of that run, laid out by the program's own PDF writer.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/MonitorHealth.h"
#include "app/SiteReportDialog.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so the
// text checks below fail on it instead of crashing.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SiteReportSession, TheDemoNetworkMonitoredThenItsReportWritten) {
  ensureApplication();
  ProgramRig rig;  // the simulator's demo network
  ASSERT_TRUE(rig.sim.started());
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));
  QTemporaryDir dir;
  const fs::path project = fs::path(dir.path().toStdString()) / "demo.Z70";
  // The session works on a copy in the temporary directory, so the shared demo project stays as it
  // is.
  fs::copy_file(RADIOSIM_DEMO_PROJECT, project);
  TTopoConfig& w = rig.program->mainWindow();

  // Without a project file there is nothing to report.
  w.siteReport->click();
  ASSERT_FALSE(rig.dialogs.texts().empty());
  EXPECT_EQ(rig.dialogs.texts().back(),
            "Open a project first: a site report is made of a project file.");
  EXPECT_FALSE(rig.program->siteReport().visible());

  // The file choice is queued before the click, because the scripted dialog answers while the
  // click is handled.
  rig.dialogs.choose(project.string());
  w.projectLoad->click();
  w.autoDiscovery->click();
  // Counts whole commands in a fresh copy of the simulator's log, so "ATD1" would not count as
  // "ATD11".
  const auto dials = [&](const std::string& command) {
    const auto c = rig.sim.commands();
    return std::count(c.begin(), c.end(), command);
  };
  // The second dial of 11 shows that the poll list has come round to it again, so its first poll
  // is behind us and the report has a reading to show.
  ASSERT_TRUE(rig.waitFor([&] { return dials("ATD11") >= 2; }, std::chrono::seconds(180)));
  w.autoDiscovery->click();
  ASSERT_TRUE(rig.waitFor([&] {
    const auto t = rig.dialogs.texts();
    return std::find(t.begin(), t.end(), "Monitoring complete") != t.end();
  }));
  // Taken only after the completion message, so that no further poll makes this number differ from
  // the one in the dialog's caption.
  const size_t polls = w.monitorHealth().health().history().size();
  // The run's tree outlives the window's: the radios that reach the master through the hilltop
  // repeater (4) hang below it.
  const std::optional<TrunTree> tree = w.monitorHealth().lastRunTree();
  ASSERT_TRUE(tree);
  EXPECT_TRUE(w.allGroups.roots().empty());
  std::vector<int32_t> behindRepeater;
  int32_t parentAtDepth1 = -1;
  // Relies on a parent standing before its children in the list: the last node of depth 1 is the
  // parent of the depth 2 nodes after it. With 4 at depth 1 followed by 5 and 7 at depth 2, both
  // are collected; the next depth 1 node ends the group.
  for (const TrunTreeNode& n : tree->nodes) {
    if (n.depth == 1) parentAtDepth1 = n.radioId;
    if (n.depth == 2 && parentAtDepth1 == 4) behindRepeater.push_back(n.radioId);
  }
  // Sorted because the order in which the radios were found does not matter here.
  std::sort(behindRepeater.begin(), behindRepeater.end());
  EXPECT_EQ(behindRepeater, (std::vector<int32_t>{5, 7}));

  w.siteReport->click();
  TsiteReportDialog& dialog = rig.program->siteReport();
  ASSERT_TRUE(dialog.visible());
  EXPECT_EQ(dialog.historyText.caption(), "The health part takes the " + std::to_string(polls) +
                                              " polls of this monitoring run.");
  dialog.note.setText("Demo site handed over");
  const fs::path pdf = fs::path(dir.path().toStdString()) / "demo.pdf";
  rig.dialogs.choose(pdf.string());
  dialog.write.click();
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(rig.dialogs.texts().back(), "The site report is written to " + pdf.string() + ".");

  const fs::path text = fs::path(dir.path().toStdString()) / "demo.txt";
  // Needs pdftotext on the path; a missing tool or an unreadable PDF gives a non-zero status and
  // ends the test here.
  ASSERT_EQ(
      std::system(("pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
  const std::string t = slurp(text);
  for (const char* expected : {"PlantWave Site Report", "Demo site handed over", "Control Room",
                               "Pump Station PLC", "Booster Station", "Health",
                               "RSSI of every radio", "Radio 11 Booster Station", "As polled at"})
    EXPECT_NE(t.find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace z70::test
