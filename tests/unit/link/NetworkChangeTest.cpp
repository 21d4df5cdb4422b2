/*
 * Runs a change of Group ID and Security ID over a simulated network and checks the radios'
 * registers against the journal, in memory and on disk. The fixture plans the change from a fixed
 * tree; TnetworkChange then works through the plan's order and records each step in the journal.
 * Tests stop it by a cancel, a silent radio, a bad value, a journal that can't be written or a
 * held lock, then often resume or roll back. The journal alone carries progress from one run to
 * the next, so it is compared after most stops. The closing tests cover the lock, the text format
 * and loading without any radio.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "link/NetworkChange.h"
#include "radio/ParmNumbers.h"
#include "support/SimChangeRadios.h"
#include "tools/radiosim/RadioSim.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;
using radiosim::Network;
using radiosim::RadioSim;
using SimRadios = test::SimChangeRadios;

// Records each step and stops the change when asked to after so many stored radios.
class Steps : public TchangeProgress {
 public:
  // A negative ID marks a step that belongs to no radio and is skipped. A log entry reads "2
  // applied/none": the radio, its state on the way forward, its state on the way back. Only radios
  // with no way back begun count as applied, so returning radios don't bring the cancel nearer.
  void stepped(const TchangeJournal& journal, int32_t radioId) override {
    if (radioId < 0) return;
    const TjournalRadio* r = journal.radio(radioId);
    log.push_back(std::to_string(radioId) + " " + stateName(r->state) + "/" + stateName(r->back));
    if (r->state == TchangeState::Applied && r->back == TchangeState::None) ++applied;
  }
  // A negative stopAfter never cancels. Once the count is reached the answer stays true, so a test
  // that goes on with the same object must reset stopAfter first.
  bool cancelRequested() override { return stopAfter >= 0 && applied >= stopAfter; }
  std::vector<std::string> log;
  int applied = 0;
  int stopAfter = -1;
};

// The demo network: master 0, slaves 1, 2 (roaming), 9, 21, repeater 4 with 5 and 7 behind it,
// 6 out of reach, 3 a first generation radio.
std::vector<TplanRadio> demoTree() {
  // The fields are ID, repeater, roaming, answered and parent. Radios 3, 9 and 21 are left out, so
  // the plan neither changes them nor lists them as to be done by hand.
  return {{0, false, false, true, 0},  {1, false, false, true, 0}, {2, false, true, true, 0},
          {4, true, false, true, 0},   {5, false, false, true, 4}, {7, false, false, true, 4},
          {6, false, false, false, {}}};
}

class NetworkChangeRun : public ::testing::Test {
 protected:
  NetworkChangeRun() : sim_(Network::demo()), radios_(sim_) {
    // Radio 7 of the demo drops out on its third and fourth dial; here it stays.
    sim_.withNetwork([](Network& n) { n.bySlot(7)->dropout = {}; });
    // The test's name is part of the folder's name, so tests running side by side don't share a
    // journal or its lock.
    dir_ = fs::temp_directory_path() /
           ("z70-change-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "demo.Z70.change.json").string();
    const auto tree = demoTree();
    journal_ = TchangeJournal::start("demo.Z70", 0, {{pnGroupID, "13"}, {pnSecurityID, "99"}},
                                     planNetworkChange(0, tree), tree);
  }
  ~NetworkChangeRun() override { fs::remove_all(dir_); }

  std::string reg(int slot, int r) { return sim_.registerValue(slot, r).value_or("?"); }
  // Reads the file afresh, as a restarted program would. If it can't be loaded, the check fails
  // with the reason and an empty journal is returned.
  TchangeJournal onDisk() {
    std::string problem;
    auto j = loadJournal(path_, &problem);
    EXPECT_TRUE(j) << problem;
    return j ? *j : TchangeJournal{};
  }

  RadioSim sim_;
  SimRadios radios_;
  Steps steps_;
  fs::path dir_;
  std::string path_;
  TchangeJournal journal_;
};

TEST_F(NetworkChangeRun, ChangesEveryReachableRadioTheMasterLastAndAllAnswerAfterwards) {
  // A radio with the new values is out of reach until its path has them too, so the far ones go
  // first: roaming 2, then 5 and 7 behind repeater 4, then 1 and 4, and the master last. With 4
  // ahead of 5, radio 5 would be cut off before its turn.
  ASSERT_EQ(journal_.plan.order, (std::vector<int32_t>{2, 5, 7, 1, 4, 0}));
  TnetworkChange change(radios_, steps_, path_);
  const TchangeResult r = change.change(journal_);
  EXPECT_EQ(r.end, TchangeEnd::Done) << r.message;
  // Equal to the plan's order, so each radio was stored exactly once.
  EXPECT_EQ(radios_.stored, journal_.plan.order);
  for (int slot : {0, 1, 2, 4, 5, 7}) {
    EXPECT_EQ(reg(slot, 0), "13") << slot;
    EXPECT_EQ(reg(slot, 2), "99") << slot;
  }
  EXPECT_EQ(reg(6, 0), "12");  // out of reach: left to be changed by hand
  EXPECT_EQ(journal_.plan.byHand, (std::vector<TbyHand>{{6, plantext::kNoAnswer}}));
  for (int32_t id : journal_.plan.order) EXPECT_TRUE(journal_.finalPoll.at(id)) << id;
  EXPECT_FALSE(journal_.finalPoll.contains(6));  // left by hand: not polled in vain
  const TjournalRadio* five = journal_.radio(5);
  // Keyed by register, 0 for the Group ID and 2 for the Security ID. The old values are kept
  // because a rollback has nothing else to restore from.
  EXPECT_EQ(five->oldValues, (std::map<int32_t, std::string>{{0, "12"}, {2, "4711"}}));
  EXPECT_EQ(five->newValues, (std::map<int32_t, std::string>{{0, "13"}, {2, "99"}}));
  // Each step reached the disk before the next: written, verified, applied per radio.
  EXPECT_EQ(std::vector<std::string>(steps_.log.begin(), steps_.log.begin() + 3),
            (std::vector<std::string>{"2 written/none", "2 verified/none", "2 applied/none"}));
  EXPECT_EQ(onDisk(), journal_);
  EXPECT_EQ(onDisk().phase, TchangePhase::Complete);

  // A second run finds nothing to do and sends nothing.
  radios_.written.clear();
  EXPECT_EQ(change.change(journal_).end, TchangeEnd::NothingToDo);
  EXPECT_TRUE(radios_.written.empty());
}

TEST_F(NetworkChangeRun, AnInterruptedChangeResumesFromTheJournal) {
  // Cancels once 2, 5 and 7 are stored, halfway through the order.
  steps_.stopAfter = 3;
  {
    TnetworkChange change(radios_, steps_, path_);
    EXPECT_EQ(change.change(journal_).end, TchangeEnd::Cancelled);
  }
  // Everything the resumed run knows comes from the file, as it would after a restart.
  TchangeJournal cut = onDisk();
  EXPECT_EQ(cut.phase, TchangePhase::Change);
  std::vector<std::string> states;
  for (const auto& r : cut.radios) states.push_back(stateName(r.state));
  // The journal lists its radios in the plan's order: 2, 5 and 7 are done, 1, 4 and 0 still to
  // come.
  EXPECT_EQ(states, (std::vector<std::string>{"applied", "applied", "applied", "planned", "planned",
                                              "planned"}));
  // Changed ones are cut off until their path follows: the simulator agrees.
  EXPECT_EQ(reg(5, 0), "13");
  EXPECT_EQ(reg(4, 0), "12");

  // A fresh recorder is needed: the old one has already counted three and would cancel the resumed
  // run too.
  Steps more;
  radios_.stored.clear();
  TnetworkChange resumed(radios_, more, path_);
  EXPECT_EQ(resumed.change(cut).end, TchangeEnd::Done);
  EXPECT_EQ(radios_.stored, (std::vector<int32_t>{1, 4, 0}));
  for (int slot : {0, 1, 2, 4, 5, 7}) EXPECT_EQ(reg(slot, 0), "13") << slot;
}

TEST_F(NetworkChangeRun, RollbackBridgesThePathsOfTheChangedRadiosThenReturnsThemAll) {
  steps_.stopAfter = 3;  // 2, 5 and 7 changed: cut off behind repeater 4 and master 0
  TnetworkChange change(radios_, steps_, path_);
  ASSERT_EQ(change.change(journal_).end, TchangeEnd::Cancelled);
  radios_.stored.clear();
  // Without this the count of three from the change would cancel the rollback.
  steps_.stopAfter = -1;
  // The bridge is built from the far end. Repeater 4 still has the old values and is reachable
  // only while the master has them too, so it is switched before the master; the other way round
  // it would be lost.
  const TchangeResult r = change.rollback(journal_);
  EXPECT_EQ(r.end, TchangeEnd::Done) << r.message;
  // Repeater 4 and the master take the new values first, then every changed radio returns,
  // farthest first, the master last. Radio 1 is never touched.
  EXPECT_EQ(radios_.stored, (std::vector<int32_t>{4, 0, 2, 5, 7, 4, 0}));
  // Includes 9 and 21, which are not in the plan and must come through with their values
  // unchanged.
  for (int slot : {0, 1, 2, 4, 5, 7, 9, 21}) {
    EXPECT_EQ(reg(slot, 0), "12") << slot;
    EXPECT_EQ(reg(slot, 2), "4711") << slot;
  }
  EXPECT_TRUE(journal_.radio(4)->bridge);
  EXPECT_FALSE(journal_.radio(1)->bridge);
  EXPECT_EQ(journal_.radio(1)->back, TchangeState::None);
  EXPECT_EQ(onDisk().phase, TchangePhase::RolledBack);
  // Radio 1 is polled as well although it was never changed, since the master left its values for
  // a while and has to reach it again.
  for (int32_t id : {0, 1, 2, 4, 5, 7}) EXPECT_TRUE(journal_.finalPoll.at(id)) << id;
  radios_.written.clear();
  // A journal that has been rolled back is finished in both directions; it can't be used to start
  // the change again.
  EXPECT_EQ(change.rollback(journal_).end, TchangeEnd::NothingToDo);
  EXPECT_EQ(change.change(journal_).end, TchangeEnd::NothingToDo);
  EXPECT_TRUE(radios_.written.empty());
}

TEST_F(NetworkChangeRun, ARadioThatStopsAnsweringStopsTheChangeAndTheJournalSaysWhich) {
  sim_.withNetwork([](Network& n) { n.bySlot(7)->reachable = false; });
  TnetworkChange change(radios_, steps_, path_);
  const TchangeResult r = change.change(journal_);
  EXPECT_EQ(r.end, TchangeEnd::Failed);
  EXPECT_EQ(r.message, std::string("radio 7 ") + changetext::kNoAnswer);
  EXPECT_EQ(onDisk().radio(7)->state, TchangeState::Failed);
  // Radio 1 comes after 7 in the order, so it was not reached.
  EXPECT_EQ(onDisk().radio(1)->state, TchangeState::Planned);
  EXPECT_EQ(reg(4, 0), "12");  // its repeater is left alone: 7 must not be cut off

  // Back again: a resume retries it and goes on.
  sim_.withNetwork([](Network& n) { n.bySlot(7)->reachable = true; });
  // The same journal serves for the resume: a Failed radio is tried again, while 2 and 5 are
  // already applied.
  EXPECT_EQ(change.change(journal_).end, TchangeEnd::Done);
  EXPECT_EQ(reg(7, 0), "13");
}

TEST_F(NetworkChangeRun, AStopNamesTheFailedPortBeforeTheRadioItReached) {
  // Without a port fault the radio alone is named (the tests above); with one, the port's
  // message comes first, without its full stop, in a change and in a rollback.
  radios_.portFault = "The communication port is no longer available.";
  // Radio 5 doesn't confirm its store; -1 switches this off again.
  radios_.unconfirmedStore = 5;
  TnetworkChange change(radios_, steps_, path_);
  const TchangeResult r = change.change(journal_);
  EXPECT_EQ(r.end, TchangeEnd::Failed);
  EXPECT_EQ(r.message, std::string("The communication port is no longer available: radio 5 ") +
                           changetext::kNotStored);
  radios_.unconfirmedStore = -1;
  radios_.ignoresWrites = 0;  // the rollback's bridge: radio 2 hangs under the master
  const TchangeResult back = change.rollback(journal_);
  EXPECT_EQ(back.end, TchangeEnd::Failed);
  // The master was sent 13 but still reads 12, so the bridge fails there. The arguments of
  // readBack are the value wanted, then the value found.
  EXPECT_EQ(back.message, "The communication port is no longer available: radio 0 " +
                              changetext::readBack(pnGroupID, "13", "12"));
}

TEST_F(NetworkChangeRun, ARadioSilentAfterAnUnconfirmedStoreIsTakenAsAppliedOnResume) {
  radios_.unconfirmedStore = 5;
  TnetworkChange change(radios_, steps_, path_);
  EXPECT_EQ(change.change(journal_).end, TchangeEnd::Failed);
  // Verified and not Failed, because it isn't known whether the radio stored the values. The note
  // keeps the doubt for the next run.
  EXPECT_EQ(onDisk().radio(5)->state, TchangeState::Verified);
  EXPECT_EQ(onDisk().radio(5)->note, changetext::kNotStored);
  radios_.unconfirmedStore = -1;
  radios_.stored.clear();
  EXPECT_EQ(change.change(journal_).end, TchangeEnd::Done);
  EXPECT_EQ(journal_.radio(5)->state, TchangeState::Applied);
  // On resume radio 5 is silent under the old values, which is what a radio that did store the new
  // ones would be.
  EXPECT_EQ(journal_.radio(5)->note, changetext::kTakenAsApplied);
  // Radio 5 is missing because it isn't stored a second time. The final poll below, made once the
  // master has the new values, is what proves the assumption.
  EXPECT_EQ(radios_.stored, (std::vector<int32_t>{7, 1, 4, 0}));
  EXPECT_TRUE(journal_.finalPoll.at(5));
}

TEST_F(NetworkChangeRun, AValueReadBackOtherwiseIsNeitherStoredNorLeftInEffect) {
  // Radio 2 is the first in the order and keeps 12 when 13 is written, so the change stops before
  // any radio is stored.
  radios_.ignoresWrites = 2;
  TnetworkChange change(radios_, steps_, path_);
  const TchangeResult r = change.change(journal_);
  EXPECT_EQ(r.end, TchangeEnd::Failed);
  EXPECT_EQ(journal_.radio(2)->note, changetext::readBack(pnGroupID, "13", "12"));
  EXPECT_EQ(r.message, "radio 2 " + changetext::readBack(pnGroupID, "13", "12"));
  EXPECT_EQ(onDisk().radio(2)->state, TchangeState::Failed);
  EXPECT_TRUE(radios_.stored.empty());
  // The written values are dropped as well, so none of them stays in effect unstored.
  EXPECT_EQ(radios_.discarded, (std::vector<int32_t>{2}));
}

TEST_F(NetworkChangeRun, ARefusedSnapshotIsNeitherStoredNorLeftInEffect) {
  // The Security ID the radio refuses, after the Group ID went in: the radio restarts without
  // storing, so it runs with its old values again.
  journal_.values[pnSecurityID] = "70000";
  TnetworkChange change(radios_, steps_, path_);
  EXPECT_EQ(change.change(journal_).end, TchangeEnd::Failed);
  EXPECT_EQ(journal_.radio(2)->state, TchangeState::Failed);
  EXPECT_EQ(journal_.radio(2)->note, changetext::kRefused);
  EXPECT_TRUE(radios_.stored.empty());
  // The Group ID had already been accepted when 70000 was refused. Both registers read their old
  // values again, so no half-changed radio remains.
  EXPECT_EQ(reg(2, 2), "4711");
  EXPECT_EQ(reg(2, 0), "12");
  EXPECT_EQ(radios_.discarded, (std::vector<int32_t>{2}));
}

TEST_F(NetworkChangeRun, AJournalThatCannotBeWrittenStopsBeforeAnythingIsSent) {
  // The folder doesn't exist, so neither the lock nor the journal can be created. The journal has
  // to be on disk before the first write to a radio, because without it a stopped change could not
  // be resumed or undone.
  TnetworkChange change(radios_, steps_, (dir_ / "missing" / "x.change.json").string());
  EXPECT_EQ(change.change(journal_).end, TchangeEnd::JournalFailed);
  EXPECT_TRUE(radios_.written.empty());
}

// The lock beside it can be had, the journal not: a folder stands where it goes.
TEST_F(NetworkChangeRun, AJournalThatCannotReplaceItsFileStopsBeforeAnythingIsSent) {
  fs::create_directories(path_);
  TnetworkChange change(radios_, steps_, path_);
  const TchangeResult r = change.change(journal_);
  EXPECT_EQ(r.end, TchangeEnd::JournalFailed);
  // Shows that the journal's own write failed and not the lock, which would give the same end.
  EXPECT_EQ(r.message.find("cannot lock"), std::string::npos) << r.message;
  EXPECT_TRUE(radios_.written.empty());
  EXPECT_TRUE(TchangeLock::take(path_).held());  // given back after the failure
}

// Tries the journal's lock at every step, as a second process would while the change runs.
class LockProbe : public Steps {
 public:
  explicit LockProbe(std::string journalPath) : journalPath_(std::move(journalPath)) {}
  void stepped(const TchangeJournal& journal, int32_t radioId) override {
    Steps::stepped(journal, radioId);
    // Refused even within the same process while the change holds it. If it is granted, it is
    // given back on leaving the function, so the probe doesn't block the next step.
    const TchangeLock other = TchangeLock::take(journalPath_);
    (other.held() ? free : refused)++;
    // Only a real holder sets the text. A lock that fails for another reason also counts as
    // refused but leaves problem empty, which the test would notice.
    if (other.busy()) problem = other.problem();
  }
  int free = 0, refused = 0;
  std::string problem;

 private:
  std::string journalPath_;
};

TEST_F(NetworkChangeRun, AChangeOrRollbackHoldsTheJournalsLockUntilItEnds) {
  LockProbe probe(path_);
  TnetworkChange probed(radios_, probe, path_);
  ASSERT_EQ(probed.change(journal_).end, TchangeEnd::Done);
  EXPECT_EQ(probe.free, 0);
  // Without this check a probe that was never called would pass as well.
  EXPECT_GT(probe.refused, 0);
  EXPECT_NE(probe.problem.find("in process " + std::to_string(::getpid())), std::string::npos)
      << probe.problem;
  EXPECT_TRUE(TchangeLock::take(path_).held());  // given back at the end

  probe.refused = 0;
  // A completed change can still be rolled back. The count of free isn't reset, as it must stay 0
  // through both runs.
  ASSERT_EQ(probed.rollback(journal_).end, TchangeEnd::Done);
  EXPECT_EQ(probe.free, 0);
  EXPECT_GT(probe.refused, 0);
  EXPECT_TRUE(TchangeLock::take(path_).held());
}

TEST_F(NetworkChangeRun, WhileAnotherHolderChangesTheProjectNothingIsSentOrJournalled) {
  const TchangeLock other = TchangeLock::take(path_);
  ASSERT_TRUE(other.held()) << other.problem();
  TnetworkChange change(radios_, steps_, path_);
  // Both calls run before the first check, each against the lock taken above. The process named is
  // the test's own, since it is the holder.
  for (const TchangeResult& r : {change.change(journal_), change.rollback(journal_)}) {
    EXPECT_EQ(r.end, TchangeEnd::Busy);
    EXPECT_NE(r.message.find("a change of this project's network is running in process " +
                             std::to_string(::getpid())),
              std::string::npos)
        << r.message;
  }
  EXPECT_TRUE(radios_.written.empty());
  EXPECT_TRUE(radios_.discarded.empty());
  // The lock has a file of its own beside the journal, so taking it doesn't create the journal.
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_TRUE(steps_.log.empty());
}

TEST_F(NetworkChangeRun, UnderTheCallersLockTheChangeRunsAndAnotherLockIsRefused) {
  const TchangeLock held = TchangeLock::take(path_);
  ASSERT_TRUE(held.held());
  const std::string otherPath = (dir_ / "other.Z70.change.json").string();
  const TchangeLock otherProject = TchangeLock::take(otherPath);
  ASSERT_TRUE(otherProject.held());  // another project's lock is another lock
  TnetworkChange change(radios_, steps_, path_);
  // The lock handed in must belong to this journal's path; one for another project is refused
  // before anything is sent.
  EXPECT_EQ(change.change(journal_, otherProject).end, TchangeEnd::Failed);
  EXPECT_TRUE(radios_.written.empty());
  // Taking the lock itself would end in Busy here, since the test holds it. The change therefore
  // works under the lock it is given.
  EXPECT_EQ(change.change(journal_, held).end, TchangeEnd::Done);
  EXPECT_EQ(onDisk().phase, TchangePhase::Complete);
}

TEST(ChangeJournal, ALockThatCannotBeCreatedIsNoBusyHolder) {
  const TchangeLock lock = TchangeLock::take("/nonexistent/x.change.json");
  EXPECT_FALSE(lock.held());
  // Not busy tells the caller that nobody else is at work and that waiting won't help; the text
  // names the lock file, the journal's path with .lock added.
  EXPECT_FALSE(lock.busy());
  EXPECT_NE(lock.problem().find("cannot lock /nonexistent/x.change.json.lock"), std::string::npos)
      << lock.problem();
}

TEST(ChangeJournal, ReadsBackWhatItWrote) {
  // The plan for this tree is 5, 4, 0, so radios[0] below is radio 5 with parent 4, and the master
  // is added although the tree doesn't list it.
  const std::vector<TplanRadio> tree = {
      {4, true, false, true, 0}, {5, false, false, true, 4}, {6, false, false, false, {}}};
  TchangeJournal j = TchangeJournal::start("a b.Z70", 0, {{0, "13"}, {30, "9152"}},
                                           planNetworkChange(0, tree), tree);
  // The fields are set away from their defaults, with a space and a non-ASCII letter in the texts,
  // so that one lost on the way makes the comparison fail.
  j.phase = TchangePhase::Rollback;
  j.radios[0].state = TchangeState::Applied;
  j.radios[0].back = TchangeState::Written;
  j.radios[0].bridge = true;
  j.radios[0].oldValues = {{0, "12"}};
  j.radios[1].note = "Grün";
  j.finalPoll = {{5, true}, {6, false}};
  std::string problem;
  const auto back = parseJournal(journalText(j), &problem);
  ASSERT_TRUE(back) << problem;
  EXPECT_EQ(*back, j);
  EXPECT_EQ(back->radios[0].parent, std::optional<int32_t>(4));
  EXPECT_EQ(journalPathFor("/x/site.Z70"), "/x/site.Z70.change.json");
}

TEST(ChangeJournal, RefusesWhatIsNoJournal) {
  // Valid JSON isn't enough: an empty object, an array and a format entry with nothing else are
  // refused too, each with a reason.
  for (const char* text : {"", "{}", "[1]", "{\"format\": 2}", "not json"}) {
    std::string problem;
    EXPECT_FALSE(parseJournal(text, &problem)) << text;
    EXPECT_FALSE(problem.empty()) << text;
  }
  std::string problem;
  bool missing = false;
  // The missing flag lets a caller tell an absent journal, where no change was begun, from one
  // that can't be read.
  EXPECT_FALSE(loadJournal("/nonexistent/x.change.json", &problem, &missing));
  EXPECT_TRUE(missing);
}

}  // namespace
}  // namespace z70
