// Compare Radios: the radios' settings side by side, the differing rows marked by colour and a
// word, the table as CSV written whole or not at all, and live columns where a radio answers.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CompareRadiosDialog.h"
#include "fakes/ScriptedDialogs.h"
#include "project/Project.h"
#include "radio/ParmNumbers.h"
#include "support/SimChangeRadios.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;

// Makes a snapshot holding only the given registers. The texts are raw register values, not what
// the dialog displays: a Flush Time of "20" appears as "2".
TradioSettings settings(std::vector<std::pair<int32_t, std::string>> texts) {
  TradioSettings s;
  s.radioType = 1;
  for (auto& [parm, text] : texts) s.set(parm, text);
  return s;
}

// The live flag decides the ending of the radio's column heading: "read live" when true, "project"
// otherwise.
TcomparedRadio radio(int32_t id, std::string name, TradioSettings s, bool live = false) {
  return {id, std::move(name), std::move(s), live};
}

// The result points into rows, so it is valid only while that vector stays unchanged; null means
// the parameter has no row.
const TcomparedRow* rowOf(const std::vector<TcomparedRow>& rows, int32_t parm) {
  for (const TcomparedRow& r : rows)
    if (r.parmNo == parm) return &r;
  return nullptr;
}

// Gives each test a fresh folder and a created but unopened dialog. dialogs_ is declared before
// dialog_, which is constructed from it, and so is also destroyed after it.
class CompareRadiosDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/z70-compare-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    dialog_.create();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Three radios that agree on Group ID and Flush Time and differ in Radio Mode, Retries and the
  // first blocked frequency. Only the last one is marked live, so both kinds of heading occur.
  std::vector<TcomparedRadio> three() {
    return {radio(0, "Master", settings({{pnGroupID, "12"}, {pnRadioMode, "M"}, {pnRetries, "10"},
                                         {pnFlushTime, "20"}, {pnBlockedFirst, "9027"}})),
            radio(1, "Pump", settings({{pnGroupID, "12"}, {pnRadioMode, "S"}, {pnRetries, "3"},
                                       {pnFlushTime, "20"}, {pnBlockedFirst, "9027"}})),
            radio(5, "Tank", settings({{pnGroupID, "12"}, {pnRadioMode, "S"}, {pnRetries, "10"},
                                       {pnFlushTime, "20"}, {pnBlockedFirst, "0"}}),
                  true)};
  }

  // Binary mode keeps CR LF as it is in the file. A file that can't be opened reads as an empty
  // string.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  test::ScriptedDialogs dialogs_;
  TcompareRadiosDialog dialog_{dialogs_};
};

TEST_F(CompareRadiosDialogTest, RowsShowEachParameterByItsCaptionAndMarkThoseThatDiffer) {
  ASSERT_TRUE(dialog_.open(three(), dir_.string()));
  EXPECT_TRUE(dialog_.visible());
  // The expected values are display texts, so the cases also pin the conversion from register
  // values: "M" becomes "Master", "9027" becomes "902.7", and a blocked frequency of "0" becomes
  // an empty cell.
  struct Case {
    int32_t parm;
    std::string caption;
    std::vector<std::string> values;
    bool differs;
  };
  const Case cases[] = {
      {pnGroupID, "Group ID", {"12", "12", "12"}, false},
      {pnRadioMode, "Radio Mode", {"Master", "Slave", "Slave"}, true},
      {pnRetries, "Retries", {"10", "3", "10"}, true},
      {pnFlushTime, "Flush Time", {"2", "2", "2"}, false},  // whole seconds, as the panel
      {pnBlockedFirst, "Blocked frequency 1 (s30)", {"902.7", "902.7", ""}, true},
  };
  const auto& items = dialog_.table.items();
  // Items and rows run in parallel; the index taken from a row below relies on equal sizes.
  ASSERT_EQ(items.size(), dialog_.rows().size());
  for (const Case& c : cases) {
    const TcomparedRow* row = rowOf(dialog_.rows(), c.parm);
    ASSERT_NE(row, nullptr) << c.caption;
    EXPECT_EQ(row->caption, c.caption);
    EXPECT_EQ(row->values, c.values) << c.caption;
    EXPECT_EQ(row->differs, c.differs) << c.caption;
    // row points into the dialog's own vector, so its distance from the first element is its
    // index: the third row gives 2.
    const auto& item = items[static_cast<size_t>(row - dialog_.rows().data())];
    EXPECT_EQ(item.caption, c.caption);
    // Marked by a word as well as by colour.
    EXPECT_EQ(item.subItems.at(0), c.differs ? comparetext::kDiffers : "") << c.caption;
    EXPECT_EQ(item.background.has_value(), c.differs) << c.caption;
    // The first sub-item is the mark, so the radios' values start at the second.
    EXPECT_EQ(std::vector<std::string>(item.subItems.begin() + 1, item.subItems.end()), c.values);
  }
  // The Radio ID names the column; as a row it would always differ.
  EXPECT_EQ(rowOf(dialog_.rows(), pnRadioID), nullptr);
  // Each column says where its values come from.
  ASSERT_EQ(dialog_.table.columns.size(), 5u);
  // Caption and mark take columns 0 and 1, so the radios start at 2, and three radios make five
  // columns in all.
  EXPECT_EQ(dialog_.table.columns[2].caption, "Master (0), project");
  EXPECT_EQ(dialog_.table.columns[4].caption, "Tank (5), read live");
  // The three are Radio Mode, Retries and the blocked frequency. The total goes beyond the five
  // registers set in three(): parameters that none of the radios holds are counted too, as equal.
  EXPECT_NE(dialog_.summary.caption().find("3 of 29 parameters differ"), std::string::npos)
      << dialog_.summary.caption();
  EXPECT_NE(dialog_.summary.caption().find("read live"), std::string::npos);
}

TEST_F(CompareRadiosDialogTest, FewerThanTwoRadiosAreRefused) {
  for (size_t n : {0u, 1u}) {
    // Drops the message of the round before, so the exact comparison below sees one message per
    // round.
    dialogs_.clear();
    std::vector<TcomparedRadio> radios = three();
    radios.resize(n);
    EXPECT_FALSE(dialog_.open(radios, dir_.string())) << n;
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{comparetext::kFewerThanTwo}) << n;
    EXPECT_FALSE(dialog_.visible());
  }
}

// The heading cells contain a comma of their own before "project" or "read live", so they are
// quoted even for a plain name. Quotes inside a name are doubled, a leading "=" gets an apostrophe
// so that a spreadsheet takes it as text and not as a formula, and an empty name is replaced by
// "Radio".
TEST(CompareCsv, QuotesNamesAndValuesThatNeedIt) {
  struct Case {
    std::string name;
    std::string heading;  // the column's heading cell as written
  };
  const Case cases[] = {
      {"Pump", "\"Pump (1), project\""},
      {"Pump, north", "\"Pump, north (1), project\""},
      {"Tank \"B\"", "\"Tank \"\"B\"\" (1), project\""},
      {"=HYPERLINK(1)", "\"'=HYPERLINK(1) (1), project\""},
      {"", "\"Radio (1), project\""},
  };
  // The values cover both forms: "1,2" must be quoted, "3" must not. A row that does not differ
  // ends in an empty last cell, so its line ends with a comma.
  const std::vector<TcomparedRow> rows = {{pnRetries, "Retries", {"3", "4"}, true},
                                          {pnGroupID, "Group ID", {"12", "12"}, false},
                                          {pnRfBand, "RF Band", {"1,2", "2"}, true}};
  for (const Case& c : cases) {
    const std::vector<TcomparedRadio> radios = {radio(1, c.name, {}), radio(2, "B", {}, true)};
    EXPECT_EQ(compareCsv(radios, rows),
              "Parameter," + c.heading +
                  ",\"B (2), read live\",Differs\r\n"
                  "Retries,3,4,yes\r\n"
                  "Group ID,12,12,\r\n"
                  "RF Band,\"1,2\",2,yes\r\n")
        << c.name;
  }
}

TEST_F(CompareRadiosDialogTest, ExportWritesTheTableAsCsv) {
  ASSERT_TRUE(dialog_.open(three(), dir_.string()));
  const fs::path out = dir_ / "compare.csv";
  // The answer to the file dialog has to be in place before the click, because the export has
  // finished when click() returns.
  dialogs_.choose(out.string());
  dialog_.exportCsv.click();
  EXPECT_EQ(slurp(out), compareCsv(three(), dialog_.rows()));
  // A literal line, so the test does not rest on compareCsv alone, which made the expected text
  // above.
  EXPECT_NE(slurp(out).find("Retries,10,3,10,yes\r\n"), std::string::npos);
  // The file dialog is the first one shown and the confirmation the last, hence front() here and
  // back() below.
  EXPECT_EQ(dialogs_.shown().front().initialDir, dir_.string());
  EXPECT_EQ(dialogs_.texts().back(), "The comparison is written to " + out.string() + ".");
}

TEST_F(CompareRadiosDialogTest, AFailedExportSaysWhyAndLeavesNoFile) {
  ASSERT_TRUE(dialog_.open(three(), dir_.string()));
  // The folder "gone" is never made, so the file can't be created; the export must not create the
  // folder either.
  const fs::path out = dir_ / "gone" / "compare.csv";
  dialogs_.choose(out.string());
  dialog_.exportCsv.click();
  ASSERT_EQ(dialogs_.shown().back().kind, test::ScriptedDialogs::Kind::Error);
  // Searching at position 0 only makes this a prefix test. The reason after the colon comes from
  // the system and is left open.
  EXPECT_EQ(dialogs_.texts().back().rfind("The comparison could not be written to " + out.string() +
                                              ": ",
                                          0),
            0u)
      << dialogs_.texts().back();
  EXPECT_FALSE(fs::exists(out.parent_path()));
  // An existing file is replaced whole or kept: nothing of a temporary file stays.
  const fs::path readOnly = dir_ / "ro";
  fs::create_directory(readOnly);
  std::ofstream(readOnly / "compare.csv") << "kept";
  // Without write permission no entry can be added to or replaced in the folder; read and execute
  // stay, so the checks could still list it and read the file.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  dialogs_.choose((readOnly / "compare.csv").string());
  dialog_.exportCsv.click();
  // Restored before the checks, as TearDown could not empty the folder otherwise.
  fs::permissions(readOnly, fs::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_EQ(dialogs_.shown().back().kind, test::ScriptedDialogs::Kind::Error);
    EXPECT_EQ(slurp(readOnly / "compare.csv"), "kept");
    // One entry means that compare.csv is alone in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(readOnly), fs::directory_iterator()), 1);
  }
}

TEST_F(CompareRadiosDialogTest, AnsweringRadiosAreReadLiveTheOthersComeFromTheProject) {
  const fs::path file = dir_ / "site.Z70";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the project is opened from it.
  std::ofstream(file, std::ios::binary)
      << "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\n"
         "[Radio1]\r\nRadio ID=1\r\nRadio Name=Pump\r\nRadio Mode=Slave\r\nRetries=20\r\n"
         "Radio Model=WQ(D)-Z70\r\n"
         "[Radio6]\r\nRadio ID=6\r\nRadio Name=Far\r\nRadio Mode=Slave\r\nRetries=7\r\n"
         "Radio Model=WQ(D)-Z70\r\n";
  // Product name, model caption and model names match the texts in the file above; its "WQ(D)-Z70"
  // is the second of the three names.
  const TprojectNames names{"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""},
                            "revision 2.10"};
  auto project = openProjectFile(names, file.string());
  ASSERT_TRUE(project);
  radiosim::RadioSim sim(radiosim::Network::demo());
  // The registers are named because the default set leaves out Retries, the value compared below.
  test::SimChangeRadios live(sim, {pnGroupID, pnRetries});
  const auto radios = comparedRadios(*project, {1, 6}, &live);
  ASSERT_EQ(radios.size(), 2u);
  EXPECT_TRUE(radios[0].live);  // radio 1 answers: its own retries
  EXPECT_EQ(radios[0].name, "Pump");
  // The expected value is read from the simulator itself, so the test keeps holding if the demo
  // network's retries change.
  EXPECT_EQ(radios[0].settings.text(pnRetries), sim.registerValue(1, 13));
  EXPECT_FALSE(radios[1].live);  // radio 6 is out of reach: the project's values
  EXPECT_EQ(radios[1].settings.text(pnRetries), "7");
  // Without a link no radio is asked, so radio 1, which answered before, now shows the 20 from the
  // file.
  const auto fromProject = comparedRadios(*project, {1, 6}, nullptr);
  EXPECT_FALSE(fromProject[0].live);
  EXPECT_EQ(fromProject[0].settings.text(pnRetries), "20");
  project->abandon();
}

}  // namespace
}  // namespace z70
