// "Scan Network..." as the main window runs it, through the program's own forms (no toolkit):
// when it may start, the IDs it hands the poll executor, the results window and what Add and
// Cancel there do to the project. The poll executor is replaced by a recording one; the radios
// found arrive as the executor reports them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/NetworkScan.h"
#include "app/Program.h"
#include "fakes/FakeRadioTransfers.h"
#include "fakes/ProgramServices.h"
#include "platform/IniFile.h"
#include "radio/RadioTypes.h"
#include "unit/app_project/ProgramFixture.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The project holds IDs 0, 3 and 9. ID 0 lies outside the dialled range of 1 to 254, so only 3 and
// 9 are left out of a scan, which gives the 252 IDs used below.
const std::string kProject = program() + radio(0, "Hub", "Master") + radio(3, "Relay", "Repeater") +
                             radio(9, "Pump", "Slave");

class NetworkScanTest : public ProgramTest {
 protected:
  // Without the boxes the start showed.
  void start(const std::string& projectText) {
    // The boxes are cleared after the start, so dialogs.texts() in a test holds only what the scan
    // itself showed and can be compared as a whole list.
    startWithProject(projectText);
    dialogs.clear();
  }
  TnetworkScan& scan() { return w().networkScan(); }
  TscanResults& results() { return scan().results(); }

  // A scan that found these radios and dialled so many IDs.
  void scanFinds(const std::vector<TscanHit>& hits, int32_t dialled,
                 TlistEnd end = TlistEnd::Completed) {
    w().scanNetwork->click();
    // Exactly one scan may be on record, so a test that scans in a loop must put in a fresh
    // transfers_ for each pass. A failed ASSERT here leaves only this helper; the calling test
    // runs on, which is why tests check the window's visibility themselves before reading rows.
    ASSERT_EQ(transfers_.scans.size(), 1u);
    // The link is busy while hits come in and idle again before scanEnded, so the results window
    // opens, and Add later runs, with no transfer under way.
    transfers_.busy = true;
    for (const TscanHit& h : hits) scan().scanFound(h);
    transfers_.busy = false;
    scan().scanEnded(end, dialled);
  }
  // "ID | name | type | mode | RSSI" of each offered row, ticked ones marked "x".
  Lines offered() {
    Lines out;
    for (size_t i = 0; i < results().rowCount(); ++i) {
      TscanResults::Row& r = results().row(i);
      out.push_back((r.pick.checked() ? "x " : "  ") + r.pick.caption() + " | " + r.name.caption() +
                    " | " + r.type.caption() + " | " + r.mode.caption() + " | " + r.rssi.caption());
    }
    return out;
  }
  // The IDs come in poll array order, which the tests expect to be ascending: 5 and 7 land between
  // 3 and 9 rather than at the end.
  std::vector<int32_t> projectIds() {
    std::vector<int32_t> ids;
    for (const TpollEntry& e : w().currentProject()->getPollArray()) ids.push_back(e.radioId);
    return ids;
  }
};

// None of these IDs is in kProject, and together they cover three radio types and the three mode
// codes. The order matters, since rows are compared and picked by position.
const std::vector<TscanHit> kFound = {
    {5, rtV2, "QV Z70 V2.10", "SLAV", "-70"},
    {7, rtIoExpansion, "QVE Z70 V2.14", "RPTR", "-81"},
    {20, rtV1, "QV Z70 1.40", "MSTR", "-151"},
};

TEST_F(NetworkScanTest, IsRefusedWithAReasonWithoutAProjectFileOrWhileTheLinkIsBusy) {
  struct Case {
    const char* name;
    std::string project;
    std::function<void(FakeRadioTransfers&)> link;
    const char* text;
  } cases[] = {
      {"no project file", "", [](FakeRadioTransfers&) {}, scantext::kNeedsProject},
      {"monitoring", kProject, [](FakeRadioTransfers& t) { t.busy = t.monitoring = true; },
       scantext::kWhileMonitoring},
      {"a get or set runs", kProject, [](FakeRadioTransfers& t) { t.busy = true; },
       scantext::kWhileTransfer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transfers_ = FakeRadioTransfers{};
    start(c.project);
    // The link state is set only after the start, so the program comes up on an idle link and the
    // click alone meets the busy one.
    c.link(transfers_);
    w().scanNetwork->click();
    EXPECT_EQ(dialogs.texts(), (Lines{c.text}));
    EXPECT_TRUE(transfers_.calls.empty());
    EXPECT_TRUE(w().GetLocal->enabled());
    // The program is dropped before the next pass replaces transfers_ and starts another one with
    // a different project.
    program_.reset();
  }
}

TEST_F(NetworkScanTest, DialsEveryIdTheProjectDoesNotHoldAndDisablesTheRadioCommands) {
  start(kProject);
  w().scanNetwork->click();
  ASSERT_EQ(transfers_.scans.size(), 1u);
  std::vector<int32_t> expected;
  // The vectors are compared element by element, so the IDs must also be dialled in ascending
  // order: 1, 2, 4 and so on up to 254.
  for (int32_t id = 1; id <= 254; ++id)
    if (id != 3 && id != 9) expected.push_back(id);
  EXPECT_EQ(transfers_.scans[0], expected);
  EXPECT_FALSE(w().GetLocal->enabled());
  EXPECT_FALSE(w().autoDiscovery->enabled());
  EXPECT_FALSE(results().visible());
  // The progress counts the IDs dialled while the scan runs, registers again after it.
  w().showTransferProgress(41, 252);
  EXPECT_EQ(w().transferProgress.text(), "41 of 252 IDs dialled");
  scan().scanEnded(TlistEnd::Completed, 252);
  w().showTransferProgress(3, 38);
  EXPECT_EQ(w().transferProgress.text(), "register 3 of 38");
}

TEST_F(NetworkScanTest, OffersTheRadiosThatAnsweredAllTicked) {
  start(kProject);
  scanFinds(kFound, 252);
  ASSERT_TRUE(results().visible());
  // The name is built from the ID padded to three digits, so 5 becomes "Radio 005", and the mode
  // code is spelled out, SLAV as Slave. The RSSI text passes through unchanged.
  EXPECT_EQ(offered(), (Lines{"x 5 | Radio 005 | QV(D) Z70 V2 | Slave | -70",
                              "x 7 | Radio 007 | QVE Z70 | Repeater | -81",
                              "x 20 | Radio 020 | QV(D) Z70 V1 | Master | -151"}));
  EXPECT_EQ(results().summary.caption(), "3 radios answered; 252 IDs were dialled.");
  EXPECT_TRUE(dialogs.texts().empty()) << ::testing::PrintToString(dialogs.texts());
}

TEST_F(NetworkScanTest, AddCreatesTheTickedRadiosWithTheirNameTypeAndModeInTheProjectFile) {
  start(kProject);
  scanFinds(kFound, 252);
  // Rows start ticked, so one click unticks.
  results().row(2).pick.click();  // radio 20 is left out
  results().add.click();
  EXPECT_FALSE(results().visible());
  EXPECT_EQ(projectIds(), (std::vector<int32_t>{0, 3, 5, 7, 9}));
  EXPECT_EQ(w().currentProject()->radio(5)->radioType, rtV2);
  EXPECT_EQ(w().currentProject()->radio(7)->radioType, rtIoExpansion);
  // The list shows them by name.
  Lines names;
  // Unlike the poll array, this list keeps the project's own radios first and puts the added ones
  // after them.
  for (const auto& it : w().activeGroup.items()) names.push_back(it.caption);
  EXPECT_EQ(names, (Lines{"Hub", "Relay", "Pump", "Radio 005", "Radio 007"}));

  IniFile ini(file_);
  // The model written to the file is a different text from the type shown in the results row:
  // radio 7 is offered as "QVE Z70" but stored as "WQX-Z70".
  const struct {
    const char* section;
    const char* name;
    const char* mode;
    const char* model;
  } written[] = {{"Radio5", "Radio 005", "Slave", "WQ(D)-Z70"},
                 {"Radio7", "Radio 007", "Repeater", "WQX-Z70"}};
  for (const auto& e : written) {
    SCOPED_TRACE(e.section);
    // The expected ID is the section name without its five letters "Radio", so "Radio7" gives "7",
    // unpadded.
    EXPECT_EQ(ini.readString(e.section, "Radio ID", ""), std::string(e.section).substr(5));
    EXPECT_EQ(ini.readString(e.section, "Radio Name", ""), e.name);
    EXPECT_EQ(ini.readString(e.section, "Radio Mode", ""), e.mode);
    EXPECT_EQ(ini.readString(e.section, "Radio Model", ""), e.model);
  }
  EXPECT_FALSE(ini.sectionExists("Radio20"));
  // Saved: nothing is left to save.
  EXPECT_EQ(w().panel.newRadio.caption(), "New &Radio");
  EXPECT_TRUE(dialogs.texts().empty()) << ::testing::PrintToString(dialogs.texts());
}

TEST_F(NetworkScanTest, CancelAddsNothing) {
  start(kProject);
  // Read after the start, so anything the start may write is already in the text that Cancel must
  // leave untouched.
  const std::string before = readFile(file_);
  scanFinds(kFound, 252);
  results().cancel.click();
  EXPECT_FALSE(results().visible());
  EXPECT_EQ(projectIds(), (std::vector<int32_t>{0, 3, 9}));
  EXPECT_EQ(readFile(file_), before);
}

// A cancelled or failed scan with no hits ends silently, because only a complete run can tell that
// no radio answered.
TEST_F(NetworkScanTest, AScanThatFoundNothingSaysSoOnlyWhenItRanToTheEnd) {
  const struct {
    TlistEnd end;
    Lines boxes;
  } cases[] = {{TlistEnd::Completed, {scantext::kNoneAnswered}},
               {TlistEnd::Cancelled, {}},
               {TlistEnd::Failed, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    transfers_ = FakeRadioTransfers{};
    start(kProject);
    scanFinds({}, 40, c.end);
    EXPECT_EQ(dialogs.texts(), c.boxes);
    EXPECT_FALSE(results().visible());
    program_.reset();
  }
}

TEST_F(NetworkScanTest, ACancelledScanStillOffersWhatItFound) {
  start(kProject);
  scanFinds({kFound[0]}, 12, TlistEnd::Cancelled);
  ASSERT_TRUE(results().visible());
  EXPECT_EQ(offered(), (Lines{"x 5 | Radio 005 | QV(D) Z70 V2 | Slave | -70"}));
  // A single hit takes the singular "1 radio", and the count is of IDs really dialled, 12 here,
  // not of the 252 handed over.
  EXPECT_EQ(results().summary.caption(),
            "1 radio answered; 12 IDs were dialled. The scan was cancelled.");
}

}  // namespace
}  // namespace z70::test
