// Copy Settings to Radios: the plan of a copy, its run against the in-process simulator through
// the network change, the result table, and the refusals.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CopySettingsDialog.h"
#include "app/RadioSelectionCommands.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/QueueUiDispatcher.h"
#include "project/Project.h"
#include "radio/ParmNumbers.h"
#include "support/SimChangeRadios.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;
using radiosim::Network;
using radiosim::RadioSim;

// The demo network's tree: master 0, slaves 1, 2 (roaming), repeater 4 with 5 and 7 behind it,
// 6 out of reach.
std::vector<TplanRadio> demoTree() {
  // Each entry reads id, repeater, roaming, in reach, parent. Radio 5 has parent 4, so a change
  // along the tree must take 5 before 4. The master names itself as parent here, while planRadios
  // leaves a master's parent empty.
  return {{0, false, false, true, 0},  {1, false, false, true, 0}, {2, false, true, true, 0},
          {4, true, false, true, 0},   {5, false, false, true, 4}, {7, false, false, true, 4},
          {6, false, false, false, {}}};
}

// The stored values differ from the source's, and Retries also from target to target: radio 5 is
// stored with Retries 5 and Group ID 12, against 10 and 13 at the source. A table row thus shows
// which side a value came from.
TcopySource sourceFor(std::vector<int32_t> targets, bool withTree = true) {
  TcopySource s;
  s.projectFile = "/nonexistent/demo.Z70";
  s.fromId = 0;
  s.fromName = "Master";
  s.from.radioType = 1;
  s.from.set(pnGroupID, "13");
  s.from.set(pnRetries, "10");
  s.from.set(pnSecurityID, "99");
  for (int32_t id : targets) {
    TradioSettings stored;
    stored.set(pnRetries, std::to_string(id));
    stored.set(pnGroupID, "12");
    s.targets.push_back({id, "R" + std::to_string(id), stored});
  }
  if (withTree) {
    s.masterId = 0;
    s.tree = demoTree();
  }
  return s;
}

// One shared setting among the ticked ones puts the whole copy in tree order. Targets 4, 1, 5 with
// Group ID ticked give 5, 1, 4, since 5 is reached through 4 and the repeater has to wait for it.
// With Retries alone, 5, 2, 1 stays as selected.
TEST(PlanCopy, OrdersByTheTreeOnlyForASharedSetting) {
  struct Case {
    const char* what;
    std::vector<int32_t> targets;
    std::vector<int32_t> ticked;
    bool withTree;
    std::vector<int32_t> order;
    std::vector<TbyHand> byHand;
    bool treeOrder;
    std::string problem;
  };
  const Case cases[] = {
      {"a radio's own setting goes in the order of selection", {5, 2, 1}, {pnRetries}, true,
       {5, 2, 1}, {}, false, ""},
      {"without a monitoring run too", {5, 2}, {pnRetries}, false, {5, 2}, {}, false, ""},
      {"a shared setting: behind the repeater before it", {4, 1, 5}, {pnRetries, pnGroupID},
       true, {5, 1, 4}, {}, true, ""},
      {"the master, a target, goes last", {0, 5}, {pnSecurityID}, true, {5, 0}, {}, true, ""},
      {"a target out of reach is left by hand", {6, 5}, {pnGroupID}, true, {5},
       {{6, plantext::kNoAnswer}}, true, ""},
      {"a target the tree lacks has no known path", {9, 5}, {pnGroupID}, true, {5},
       {{9, plantext::kNoPath}}, true, ""},
      {"a shared setting without a run's tree", {5}, {pnGroupID}, false, {}, {}, true,
       copytext::kNoTree},
      {"nothing ticked", {5}, {}, true, {}, {}, false, copytext::kNothingTicked},
      {"no radio to copy to", {}, {pnRetries}, true, {}, {}, false, copytext::kFewerThanTwo},
  };
  for (const Case& c : cases) {
    const TcopyPlan plan = planCopy(sourceFor(c.targets, c.withTree), c.ticked);
    EXPECT_EQ(plan.problem, c.problem) << c.what;
    EXPECT_EQ(plan.plan.order, c.order) << c.what;
    EXPECT_EQ(plan.plan.byHand, c.byHand) << c.what;
    // A row that expects a problem has no plan to judge, so its order flag is not compared.
    if (c.problem.empty()) {
      EXPECT_EQ(plan.treeOrder, c.treeOrder) << c.what;
    }
  }
  // The values are the source's texts of the ticked parameters.
  EXPECT_EQ(planCopy(sourceFor({5}), {pnRetries, pnGroupID}).values,
            (std::map<int32_t, std::string>{{pnGroupID, "13"}, {pnRetries, "10"}}));
}

// A copied radio ID would give the target the source's own id. Group ID has to stay first in the
// list, because the dialog test expects it on the first check box.
TEST(CopyableParms, LeaveOutTheRadioIdAndOfferTheBlockedFrequencies) {
  const auto& parms = copyableParms();
  EXPECT_EQ(std::count(parms.begin(), parms.end(), pnRadioID), 0);
  EXPECT_EQ(parms.front(), pnGroupID);
  EXPECT_EQ(std::count_if(parms.begin(), parms.end(), isBlockedFrequencyParm),
            blockedFrequencyCount);
}

// The project supplies the radios, the tree only who is below whom. Radio 6 stands in the project
// but not in the tree, so it comes back out of reach and without a parent.
TEST(PlanRadios, TakeTheirParentsFromTheRunsTreeAndTheirRolesFromTheProject) {
  // mkdtemp writes the generated name into this buffer, so it must be a writable array and not a
  // pointer to the literal.
  char templ[] = "/tmp/z70-planradios-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const fs::path dir = templ;
  std::string text = "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\n";
  for (auto [id, mode, roaming] : {std::tuple{0, "Master", "No"}, {1, "Slave", "No"},
                                   {4, "Repeater", "No"}, {5, "Slave", "Yes"}, {6, "Slave", "No"}})
    text += "[Radio" + std::to_string(id) + "]\r\nRadio ID=" + std::to_string(id) +
            "\r\nRadio Mode=" + mode + "\r\nRoaming=" + roaming +
            "\r\nRadio Model=WQ(D)-Z70\r\n";
  // The temporary stream closes at the end of this statement, so the text is complete before
  // openProjectFile reads it. Binary mode keeps the line ends as written.
  std::ofstream(dir / "site.Z70", std::ios::binary) << text;
  const TprojectNames names{"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "r"};
  auto project = openProjectFile(names, (dir / "site.Z70").string());
  ASSERT_TRUE(project);
  // Drawing order: a node, then the nodes below it.
  TrunTree tree;
  // The nodes carry a depth but no parent, so the parent has to come from the order: 5 at depth 2
  // follows 4 at depth 1 and gets parent 4, while 1 and 4 at depth 1 get parent 0.
  tree.nodes = {{0, "", 0}, {1, "", 1}, {4, "", 1}, {5, "", 2}};
  std::optional<int32_t> master;
  const auto radios = planRadios(*project, tree, &master);
  project->abandon();
  fs::remove_all(dir);
  EXPECT_EQ(master, std::optional<int32_t>(0));
  EXPECT_EQ(radios, (std::vector<TplanRadio>{{0, false, false, true, std::nullopt},
                                             {1, false, false, true, 0},
                                             {4, true, false, true, 0},
                                             {5, false, true, true, 4},
                                             {6, false, false, false, std::nullopt}}));
  // The plan of the whole network follows from them.
  EXPECT_EQ(planNetworkChange(*master, radios).order, (std::vector<int32_t>{5, 1, 4, 0}));
}

// Drives the dialog against a simulated network. Each test gets its own simulator and directory,
// so neither written values nor a journal can reach the next test. radios_ sits between dialog and
// simulator and records what was written, stored and discarded.
class CopySettingsDialogTest : public ::testing::Test {
 protected:
  CopySettingsDialogTest()
      : sim_(Network::demo()), radios_(sim_, {pnGroupID, pnSecurityID, pnRfBand, pnRetries}) {
    sim_.withNetwork([](Network& n) { n.bySlot(7)->dropout = {}; });
    char templ[] = "/tmp/z70-copy-XXXXXX";
    EXPECT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    dialog_.create();
  }
  ~CopySettingsDialogTest() override { fs::remove_all(dir_); }

  // Moves the project path into the test's directory, because a copy writes its journal beside the
  // project.
  TcopySource source(std::vector<int32_t> targets) {
    TcopySource s = sourceFor(std::move(targets));
    s.projectFile = (dir_ / "demo.Z70").string();
    return s;
  }
  // The check boxes lie in the order of copyableParms(), so a parameter's index there is its box.
  // For a parameter not in the list the index equals the size, and at() throws instead of ticking
  // a wrong box.
  void tick(int32_t parm) {
    const auto& parms = copyableParms();
    const auto at = std::find(parms.begin(), parms.end(), parm) - parms.begin();
    dialog_.parms.at(static_cast<size_t>(at)).setChecked(true);
  }
  // Reads the simulator directly, past the dialog and its table. Register 0 holds the Group ID and
  // 13 the Retries; a missing value reads as "?".
  std::string reg(int slot, int r) { return sim_.registerValue(slot, r).value_or("?"); }
  std::vector<std::vector<std::string>> table() const {
    std::vector<std::vector<std::string>> rows;
    for (const auto& item : dialog_.results.items()) {
      std::vector<std::string> row{item.caption};
      row.insert(row.end(), item.subItems.begin(), item.subItems.end());
      rows.push_back(row);
    }
    return rows;
  }

  // The declaration order matters: radios_ is built on sim_, and dialog_ on dialogs_, ui_ and
  // radios_. Members are destroyed in reverse, so the dialog goes first.
  RadioSim sim_;
  test::SimChangeRadios radios_;
  fs::path dir_;
  test::ScriptedDialogs dialogs_;
  QueueUiDispatcher ui_;
  TcopySettingsDialog dialog_{dialogs_, ui_, &radios_};
};

TEST_F(CopySettingsDialogTest, ListsTheSourcesValuesAndTheTargets) {
  ASSERT_TRUE(dialog_.open(source({5, 1}), nullptr));
  EXPECT_EQ(dialog_.fromText.caption(), "Copy from Master (0): tick the parameters to copy.");
  EXPECT_EQ(dialog_.toText.caption(), "To: R5 (5), R1 (1)");
  ASSERT_EQ(dialog_.parms.size(), copyableParms().size());
  EXPECT_EQ(dialog_.parms.front().caption(), "Group ID: 13");
  EXPECT_TRUE(dialog_.ticked().empty());
  // Before Copy, the plan as the ticks make it: the project's values before, the order.
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(table(), (Rows{{"R5 (5)", "", "", "not planned"}, {"R1 (1)", "", "", "not planned"}}));
  tick(pnRetries);
  EXPECT_EQ(table(), (Rows{{"R5 (5)", "Retries 5", "Retries 10", "planned"},
                           {"R1 (1)", "Retries 1", "Retries 10", "planned"}}));
  tick(pnGroupID);  // shared: along the tree, radio 5 behind the repeater first all the same
  EXPECT_EQ(table(), (Rows{{"R5 (5)", "Group ID 12; Retries 5", "Group ID 13; Retries 10",
                            "planned"},
                           {"R1 (1)", "Group ID 12; Retries 1", "Group ID 13; Retries 10",
                            "planned"}}));
  EXPECT_TRUE(radios_.written.empty());
}

// The before column must show what the radio itself held, read during the copy, and not the
// project's stored value that the table showed while planning.
TEST_F(CopySettingsDialogTest, CopiesTheTickedValuesVerifiesAndShowsEachRadio) {
  const std::string before1 = reg(1, 13);
  const std::string before5 = reg(5, 13);
  // If a radio already held 10, the checks after the copy would pass without a write.
  ASSERT_NE(before1, "10");
  ASSERT_NE(before5, "10");
  ASSERT_TRUE(dialog_.open(source({5, 1}), nullptr));
  tick(pnRetries);
  dialog_.copy.click();
  EXPECT_EQ(dialog_.lastResult().end, TchangeEnd::Done) << dialog_.lastResult().message;
  // Selection order, each stored once; the simulator holds the value.
  EXPECT_EQ(radios_.stored, (std::vector<int32_t>{5, 1}));
  EXPECT_EQ(reg(5, 13), "10");
  EXPECT_EQ(reg(1, 13), "10");
  EXPECT_EQ(reg(1, 0), "12");  // nothing else changed
  EXPECT_EQ(table(), (std::vector<std::vector<std::string>>{
                         {"R5 (5)", "Retries " + before5, "Retries 10", "yes, stored"},
                         {"R1 (1)", "Retries " + before1, "Retries 10", "yes, stored"}}));
  // Its own journal beside the project: a network change's is left alone.
  EXPECT_TRUE(fs::exists(copyJournalPathFor(source({}).projectFile)));
  EXPECT_FALSE(fs::exists(journalPathFor(source({}).projectFile)));
  EXPECT_TRUE(dialogs_.texts().empty());
}

// The selection 4, 6, 5 is shown as 5, 4, 6: the planned radios in tree order, then the one left
// out. Radio 6 is not read, so its before column stays empty while the wanted value is still
// listed.
TEST_F(CopySettingsDialogTest, ASharedSettingGoesAlongTheTreeAndLeavesTheUnreachableByHand) {
  ASSERT_TRUE(dialog_.open(source({4, 6, 5}), nullptr));
  tick(pnGroupID);
  dialogs_.answer(Dialogs::Answer::Yes);  // go on without radio 6
  dialog_.copy.click();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_NE(dialogs_.texts()[0].find("radio 6: did not answer the poll"), std::string::npos);
  EXPECT_EQ(radios_.stored, (std::vector<int32_t>{5, 4}));
  EXPECT_EQ(reg(5, 0), "13");
  EXPECT_EQ(reg(4, 0), "13");
  EXPECT_EQ(reg(6, 0), "12");
  const auto rows = table();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "R5 (5)");
  EXPECT_EQ(rows[0][1], "Group ID 12");
  EXPECT_EQ(rows[0][2], "Group ID 13");
  EXPECT_EQ(rows[1][0], "R4 (4)");
  EXPECT_EQ(rows[2], (std::vector<std::string>{"R6 (6)", "", "Group ID 13",
                                               "not reachable: did not answer the poll"}));
}

// Radio 5 comes first and refuses, so its pending change is discarded and radio 1 is not tried.
// The table must tell the two apart: "no" with the reason for 5, "not reached" for 1.
TEST_F(CopySettingsDialogTest, ARefusedValueStopsTheCopyStoresNothingAndSaysWhich) {
  TcopySource s = source({5, 1});
  s.from.set(pnRetries, "999");  // the radio refuses it
  ASSERT_TRUE(dialog_.open(std::move(s), nullptr));
  tick(pnRetries);
  dialog_.copy.click();
  EXPECT_EQ(dialog_.lastResult().end, TchangeEnd::Failed);
  EXPECT_TRUE(radios_.stored.empty());
  EXPECT_EQ(radios_.discarded, (std::vector<int32_t>{5}));
  EXPECT_NE(reg(5, 13), "999");
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"The copy stopped: radio 5 " +
                                                       std::string(changetext::kRefused) + "."});
  const auto rows = table();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][3], std::string("no: ") + changetext::kRefused);
  EXPECT_EQ(rows[1][3], "not reached");
}

// A missing tick or link does not keep the dialog from opening; the refusal comes at Copy. An
// empty target list is refused by open itself, which returns false.
TEST_F(CopySettingsDialogTest, RefusesWhatCannotBeCopied) {
  struct Case {
    const char* what;
    std::vector<int32_t> tick;
    bool linked;
    std::string message;
  };
  const Case cases[] = {
      {"nothing ticked", {}, true, copytext::kNothingTicked},
      {"no link to the radios", {pnRetries}, false, copytext::kNoLink},
  };
  for (const Case& c : cases) {
    // The messages pile up in the shared dialogs_, so they are cleared for the exact comparison
    // below.
    dialogs_.clear();
    dialog_.setRadios(c.linked ? &radios_ : nullptr);
    ASSERT_TRUE(dialog_.open(source({5}), nullptr));
    for (int32_t p : c.tick) tick(p);
    dialog_.copy.click();
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_TRUE(radios_.written.empty()) << c.what;
  }
  dialogs_.clear();
  EXPECT_FALSE(dialog_.open(source({}), nullptr));
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{copytext::kFewerThanTwo});
}

}  // namespace
}  // namespace z70
