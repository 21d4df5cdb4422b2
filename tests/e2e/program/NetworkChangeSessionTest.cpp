// The whole program: the demo network monitored, then "Change Network Settings..." changes the
// Group ID of every reachable radio through its dialog; asserts on the simulator's dump and log.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/MonitorHealth.h"
#include "app/NetworkChangeCommand.h"
#include "support/SimProcess.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo network with radio 7 answering every dial: a change dials each radio several times.
std::string steadyDemoNetwork() {
  std::istringstream in(slurp(RADIOSIM_DEMO_NETWORK));
  std::string text, line;
  while (std::getline(in, line))
    if (line.rfind("dropout=", 0) != 0) text += line + "\n";
  return text;
}

// The radio IDs (as dialled) whose store (AT&W) reached the simulator, in order.
std::vector<int> storedRadios(const std::vector<std::string>& log) {
  std::vector<int> ids;
  int dialled = -1;
  for (const auto& l : log) {
    if (l.rfind("= remote ", 0) == 0) dialled = std::stoi(l.substr(9));
    if (l == "< AT&W") ids.push_back(dialled);
  }
  return ids;
}

TEST(NetworkChangeSession, TheGroupIdOfEveryReachableRadioChangesTheMasterLast) {
  ensureApplication();
  QTemporaryDir dir;
  const fs::path network = writeNetworkFile(dir.path().toStdString(), steadyDemoNetwork());
  ProgramRig rig({"--network", network.string(), "--reply-delay-ms", "5"});
  ASSERT_TRUE(rig.sim.started());
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));
  const fs::path project = fs::path(dir.path().toStdString()) / "demo.Z70";
  fs::copy_file(RADIOSIM_DEMO_PROJECT, project);
  TTopoConfig& w = rig.program->mainWindow();
  rig.dialogs.choose(project.string());
  w.projectLoad->click();

  // One monitoring cycle gives the tree the plan starts from.
  w.autoDiscovery->click();
  const auto treeHas = [&](std::set<int32_t> ids) {
    const auto tree = w.monitorHealth().lastRunTree();
    if (!tree) return false;
    for (const TrunTreeNode& n : tree->nodes)
      if (n.parentId) ids.erase(n.radioId);
    return ids.empty();
  };
  ASSERT_TRUE(rig.waitFor([&] { return treeHas({1, 2, 4, 5, 7, 21}); }, std::chrono::minutes(3)));
  w.autoDiscovery->click();
  ASSERT_TRUE(rig.waitFor([&] {
    const auto t = rig.dialogs.texts();
    return std::find(t.begin(), t.end(), "Monitoring complete") != t.end();
  }));

  const auto rowNames = [&] {
    std::vector<std::string> names;
    for (const ListView::Item& row : w.activeGroup.items()) names.push_back(row.caption);
    return names;
  };
  const std::vector<std::string> namesBefore = rowNames();
  w.changeNetwork->click();
  TnetworkChangeDialog& d = rig.program->networkChange().dialog();
  ASSERT_TRUE(d.visible());
  d.tick(TnetworkChangeDialog::kGroup).click();
  d.value(TnetworkChangeDialog::kGroup).setText("13");
  d.planClick();
  ASSERT_EQ(d.stage(), TnetworkChangeDialog::Tstage::Planned) << d.problems.caption();
  // The plan: the radios behind the repeater before it, the master last; the silent radio 6
  // left to be changed by hand.
  std::vector<int32_t> order;
  std::vector<int32_t> byHand;
  for (const ListView::Item& row : d.table.items())
    (row.caption == "-" ? byHand : order).push_back(std::stoi(row.subItems.at(0)));
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), 0);
  const auto at = [&](int32_t id) { return std::find(order.begin(), order.end(), id); };
  EXPECT_LT(at(5), at(4));
  EXPECT_LT(at(7), at(4));
  EXPECT_NE(std::find(byHand.begin(), byHand.end(), 6), byHand.end());
  // Nothing was written for the plan.
  for (const auto& c : rig.sim.commands()) EXPECT_EQ(c.rfind("ATS0=", 0), std::string::npos);

  rig.dialogs.answer(Dialogs::Answer::Yes);  // go on without the radios left by hand
  d.startClick();
  ASSERT_EQ(d.stage(), TnetworkChangeDialog::Tstage::Running) << d.state.caption();
  // The window stays live while the worker changes the radios.
  ASSERT_TRUE(rig.waitFor([&] { return d.progress.position() >= 1; }, std::chrono::minutes(2)));
  EXPECT_FALSE(w.autoDiscovery->enabled());
  ASSERT_TRUE(rig.waitFor([&] { return d.stage() == TnetworkChangeDialog::Tstage::Ended; },
                          std::chrono::minutes(5)));
  EXPECT_EQ(d.state.caption().rfind("Done.", 0), 0u) << d.state.caption();
  EXPECT_TRUE(w.autoDiscovery->enabled());
  // Keeping the values renames no radio of the list.
  EXPECT_EQ(rowNames(), namesBefore);
  EXPECT_EQ(w.panel.groupID.text(), "13");

  // The project keeps the new Group ID; the journal lies beside it, complete.
  EXPECT_NE(slurp(project).find("Group ID=13"), std::string::npos);
  EXPECT_NE(slurp(project.string() + ".change.json").find("\"complete\""), std::string::npos);

  const std::vector<std::string> log = rig.sim.log();
  rig.sim.stop();
  for (int32_t id : order) EXPECT_EQ(rig.sim.dumpValue(id, 0), "13") << "radio " << id;
  EXPECT_EQ(rig.sim.dumpValue(6, 0), "12");
  const std::vector<int> stored = storedRadios(log);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), 0);
}

}  // namespace
}  // namespace z70::test
