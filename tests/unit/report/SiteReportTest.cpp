// The report's content: each radio's parameters named as the panel names them, the ones that
// differ from the factory values marked, the network's tree, and the health figures of a run.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/SiteReport.h"

namespace z70 {
namespace {

// Writes a small project file into a temporary directory, lets buildSiteReport turn it into a
// TsiteReport and checks the fields, with no rendering involved. The fixture makes the file anew
// for each test, and build() wraps the usual call with an optional poll history. Tests that pass a
// run's tree or expect a refusal fill a TreportInput themselves. The brand given here has to match
// the file's Product line, or the file is refused. The health tests feed in samples made by
// poll(), whose times are milliseconds after one common start.
TprojectNames names() {
  return {"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "revision 2.10"};
}

// Radio 0 holds the factory values; radio 1 differs in four; radio 2 is a type 0 radio with a
// sleep timer.
constexpr const char* kProject =
    "[Program]\r\nProduct=PlantWave\r\n"
    "[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\nRF Band=2\r\nFlush Time=1200\r\n"
    "ReTX Broadcasts=Yes\r\nRepeaters=No\r\ns30=9027\r\ns31=0\r\n"
    "[Radio0]\r\nRadio ID=0\r\nRadio Name=Control Room\r\nRadio Mode=Slave\r\nRoaming=Yes\r\n"
    "Master ID=0\r\nRetries=50\r\nAuto-Routing=Disable\r\nBuffer Mode=Character\r\n"
    "Radio Model=WQ(D)-Z70\r\nBaud rate=9600\r\nData Bits=8\r\nStop Bits=1\r\nParity=None\r\n"
    "Handshaking=No\r\n"
    "[Radio1]\r\nRadio ID=1\r\nRadio Name=Pump Station\r\nRadio Mode=Master\r\nRoaming=Yes\r\n"
    "Master ID=0\r\nRetries=20\r\nAuto-Routing=MODBUS RTU\r\nBuffer Mode=Character\r\n"
    "Radio Model=WQ(D)-Z70\r\nBaud rate=19200\r\nData Bits=8\r\nStop Bits=1\r\nParity=Even\r\n"
    "Handshaking=No\r\n"
    "[Radio2]\r\nRadio ID=2\r\nRadio Name=Tank\r\nRadio Mode=Slave\r\nRoaming=No\r\n"
    "Master ID=1\r\nRetries=50\r\nAuto-Routing=Disable\r\nBuffer Mode=Character\r\n"
    "Radio Model=WQX-Z70\r\nEmulation Mode=No Emulation (Radio Only)\r\nMain Serial Port=232\r\n"
    "Sleep Mode=Programmable\r\nPLC Address=0\r\nStart Time=06:00\r\nRadio ON Time=10\r\n"
    "Radio OFF Time=100\r\nBaud rate=9600\r\nData Bits=8\r\nStop Bits=1\r\nParity=None\r\n"
    "Handshaking=Yes\r\n";

// Each test owns a directory of its own, so one may overwrite the project file without disturbing
// the others.
class SiteReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/z70-report-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    // The name without its extension, space included, is what the report must give as the project
    // name.
    file_ = dir_ / "North Site.Z70";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a test reads it.
    std::ofstream(file_, std::ios::binary) << kProject;
  }
  // GoogleTest runs this after a failed assertion in the test body as well, so the directory does
  // not stay behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A null history stands for a report without a monitoring run. The pointer is only passed on, so
  // the caller's vector must live until the call returns.
  TsiteReport build(const std::vector<ThistorySample>* history = nullptr) {
    TreportInput in;
    in.projectFile = file_;
    in.names = names();
    in.note = "Handed over to J. Doe";
    in.date = "2026-12-17 15:00";
    in.programVersion = "1.0";
    in.history = history;
    TreportBuild b = buildSiteReport(in);
    // ASSERT_TRUE would not compile in a function that returns a value. The failure is recorded
    // here and an empty report returned, so that no empty optional is dereferenced.
    EXPECT_TRUE(b.report) << b.problem;
    return b.report ? *b.report : TsiteReport{};
  }

  std::filesystem::path dir_, file_;
};

// label -> (value, differs) of a radio.
std::map<std::string, std::pair<std::string, bool>> parmsOf(const TreportRadio& r) {
  std::map<std::string, std::pair<std::string, bool>> m;
  // Two parameters with the same label would share one entry, the later one winning.
  for (const auto& p : r.parms) m[p.label] = {p.value, p.differs()};
  return m;
}

// Keeps the order of the report's parameters, so comparing the result with a list checks the order
// too.
std::vector<std::string> differing(const TreportRadio& r) {
  std::vector<std::string> labels;
  for (const auto& p : r.parms)
    if (p.differs()) labels.push_back(p.label);
  return labels;
}

TEST_F(SiteReportTest, CoverAndGroupComeFromTheProject) {
  const TsiteReport r = build();
  EXPECT_EQ(r.brand, "PlantWave");
  EXPECT_EQ(r.projectName, "North Site");
  EXPECT_EQ(r.projectFile, file_.string());
  EXPECT_EQ(r.note, "Handed over to J. Doe");
  EXPECT_EQ(r.version, "1.0");
  std::map<std::string, std::string> group;
  for (const auto& p : r.group) group[p.label] = p.value;
  EXPECT_EQ(group["Group ID"], "12");
  EXPECT_EQ(group["Security ID"], "4711");
  EXPECT_EQ(group["RF Band"], "2");
  EXPECT_EQ(group["Repeaters"], "No");
  // The value is in tenths of a MHz: s30=9027 gives 902.7, while s31=0 gives no entry.
  EXPECT_EQ(r.blockedMHz, std::vector<std::string>{"902.7"});
  EXPECT_FALSE(r.hasHealth);
}

TEST_F(SiteReportTest, MarksTheParametersThatDifferFromTheFactoryValues) {
  const TsiteReport r = build();
  ASSERT_EQ(r.radios.size(), 3u);
  struct Case {
    size_t radio;
    std::vector<std::string> differ;
  };
  // The lists follow the report's order, not the file's: radio 2 has Sleep Mode before Handshaking
  // in the file, but here it comes last. An empty list for radio 0 shows that nothing is marked
  // without cause.
  const Case cases[] = {
      {0, {}},
      {1, {"Radio Mode", "Retries", "Auto-Routing", "Baud rate", "Parity"}},
      {2, {"Roaming", "Master ID", "Handshaking", "Sleep Mode"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(differing(r.radios[c.radio]), c.differ) << "radio " << c.radio;
}

TEST_F(SiteReportTest, NamesValuesAsThePanelDoes) {
  const TsiteReport r = build();
  auto tank = parmsOf(r.radios[2]);
  // The file says "No"/"Yes"; the panel's selectors say what they mean.
  EXPECT_EQ(tank["Roaming"].first, "Master ID");
  EXPECT_EQ(tank["Handshaking"].first, "Hardware");
  // The model's text in the file is translated for display: WQX-Z70 becomes QVE Z70, and WQ(D)-Z70
  // becomes QV(D) Z70 V2.
  EXPECT_EQ(tank["Radio Model"].first, "QVE Z70");
  EXPECT_EQ(tank["Sleep Mode"].first, "Programmable");
  EXPECT_EQ(tank["Radio ID"].first, "2");
  // An ID has to vary from radio to radio, so 2 is not marked as a departure from a factory value.
  EXPECT_FALSE(tank["Radio ID"].second);
  // Only a type 0 radio has the I/O expansion settings.
  EXPECT_EQ(parmsOf(r.radios[1]).count("Sleep Mode"), 0u);
  // The summary is baud rate, data bits, parity letter and stop bits. Handshaking is added only
  // when it is on, so "No" leaves no trace here.
  EXPECT_EQ(r.radios[1].serial, "19200 8-E-1");
  EXPECT_EQ(r.radios[2].serial, "9600 8-N-1, Hardware");
  EXPECT_EQ(r.radios[2].type, "QVE Z70");
  EXPECT_EQ(r.radios[1].type, "QV(D) Z70 V2");
}

TEST_F(SiteReportTest, TreePutsRadiosUnderTheMasterTheyAttachTo) {
  const TsiteReport r = build();
  ASSERT_EQ(r.tree.size(), 3u);
  EXPECT_EQ(r.tree[0].text, "Radio 1 Pump Station (Master)");
  EXPECT_EQ(r.tree[0].depth, 0);
  EXPECT_EQ(r.tree[1].id, 0);  // roaming, one master: below it
  EXPECT_EQ(r.tree[1].depth, 1);
  EXPECT_EQ(r.tree[2].id, 2);  // bound to master 1
  EXPECT_EQ(r.tree[2].depth, 1);
  // This column gives the setting, not the place in the tree: radio 0 is drawn below master 1 but
  // still reads "Roaming".
  EXPECT_EQ(r.radios[0].attachedTo, "Roaming");
  EXPECT_EQ(r.radios[2].attachedTo, "Radio 1 Pump Station");
}

TEST_F(SiteReportTest, ProjectTreeWhenNoRunIsGivenSaysSo) {
  const TsiteReport r = build();
  // An empty poll time is what tells a tree built from the project from one taken from a run.
  EXPECT_FALSE(r.treePolledAtMs);
  EXPECT_TRUE(r.notInTree.empty());
}

// The tree a monitoring run showed is drawn as it was, however deep, each radio named and moded
// as the project has it; the table's "Attached to" stays what the settings bind.
TEST_F(SiteReportTest, TheRunsTreeIsDrawnAsTheRunShowedIt) {
  struct Case {
    const char* what;
    std::vector<TrunTreeNode> run;
    std::vector<TreportTreeNode> drawn;
    std::vector<std::string> notInTree;
  };
  // Known radios take their name and mode from the project. Radio 7 is not in the file, so it
  // keeps the run's name and gets a remark in place of the mode. Project radios missing from the
  // run are listed by ID and name, without a mode. The last case shows that an empty run does not
  // fall back to the project's tree.
  const Case cases[] = {
      {"a slave behind a slave the run put below the master",
       {{1, "Pump Station", 0}, {2, "Tank", 1}, {0, "Control Room", 2}},
       {{1, "Radio 1 Pump Station (Master)", 0},
        {2, "Radio 2 Tank (Slave)", 1},
        {0, "Radio 0 Control Room (Slave)", 2}},
       {}},
      {"a radio the run did not hear",
       {{1, "Pump Station", 0}, {2, "Tank", 1}},
       {{1, "Radio 1 Pump Station (Master)", 0}, {2, "Radio 2 Tank (Slave)", 1}},
       {"Radio 0 Control Room"}},
      {"a radio the run heard that the file no longer holds",
       {{1, "Pump Station", 0}, {7, "Gone", 1}, {2, "Tank", 1}, {0, "Control Room", 1}},
       {{1, "Radio 1 Pump Station (Master)", 0},
        {7, "Radio 7 Gone (not in the project)", 1},
        {2, "Radio 2 Tank (Slave)", 1},
        {0, "Radio 0 Control Room (Slave)", 1}},
       {}},
      {"a run whose tree held nothing",
       {},
       {},
       {"Radio 0 Control Room", "Radio 1 Pump Station", "Radio 2 Tank"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The input holds just a pointer to run, so run has to outlive the buildSiteReport call.
    const TrunTree run{1797343260000, c.run};
    TreportInput in;
    in.projectFile = file_;
    in.names = names();
    in.runTree = &run;
    const TreportBuild b = buildSiteReport(in);
    ASSERT_TRUE(b.report) << b.problem;
    EXPECT_EQ(b.report->tree, c.drawn);
    EXPECT_EQ(b.report->notInTree, c.notInTree);
    // The poll time is set for the empty run as well, so its report still counts as one of a run.
    EXPECT_EQ(b.report->treePolledAtMs, std::optional<int64_t>(1797343260000));
    EXPECT_EQ(b.report->radios[0].attachedTo, "Roaming");
    EXPECT_EQ(b.report->radios[2].attachedTo, "Radio 1 Pump Station");
  }
}

TEST_F(SiteReportTest, ReadingTheProjectWritesNothing) {
  // The time is taken before the build because equal bytes alone would not show a rewrite with the
  // same content.
  const auto before = std::filesystem::last_write_time(file_);
  std::ifstream in(file_, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  build();
  std::ifstream again(file_, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(again)),
                          std::istreambuf_iterator<char>());
  EXPECT_EQ(after, text);
  EXPECT_EQ(std::filesystem::last_write_time(file_), before);
}

TEST_F(SiteReportTest, RefusesAFileOfAnotherProduct) {
  // Replaces the fixture's file. The test calls buildSiteReport directly, since build() records a
  // failure when no report comes back.
  std::ofstream(file_, std::ios::binary | std::ios::trunc) << "[Program]\r\nProduct=Other\r\n";
  TreportInput in;
  in.projectFile = file_;
  in.names = names();
  const TreportBuild b = buildSiteReport(in);
  EXPECT_FALSE(b.report);
  EXPECT_NE(b.problem.find("no project file of PlantWave"), std::string::npos);
}

ThistorySample poll(int id, int64_t atMs, bool answered, int32_t ms = -1,
                    int16_t rssi = ThistorySample::kNone, int16_t cv = ThistorySample::kNone,
                    int16_t dc = ThistorySample::kNone) {
  ThistorySample s;
  s.radioId = static_cast<uint8_t>(id);
  s.timeMs = 1797343200000 + atMs;
  s.answered = answered;
  // An unanswered poll has no response time, so ms is dropped in favour of -1 whatever the caller
  // passed.
  s.responseMs = answered ? ms : -1;
  s.rssiDbm = rssi;
  s.centiVolts = cv;
  s.deciCelsius = dc;
  return s;
}

// Radio 1, eight polls:
//   t    answered  ms   RSSI  V      °C
//   0    yes       200  -70   13.60  25.0
//   10   yes       400  -80   13.20  27.5
//   20   no
//   30   no
//   40   no
//   50   yes       300  -97   10.90  61.0
//   60   no
//   70   yes       100  -75   12.00  30.0
// OK 4/8 = 50 %; mean (200+400+300+100)/4 = 250 ms; worst 400 ms; RSSI -97/-80.5/-70;
// V 10.9-13.6; °C 25-61; longest run of misses 3. With the default limits (-95 dBm, 11.0 V,
// 60 °C, 3 in a row) all four are passed.
TEST_F(SiteReportTest, HealthFiguresOfAHandComputedRun) {
  // Volts are in hundredths and temperatures in tenths of a degree: 1360 is 13.60 V and 275 is
  // 27.5 °C.
  const std::vector<ThistorySample> polls = {
      poll(1, 0, true, 200, -70, 1360, 250), poll(1, 10, true, 400, -80, 1320, 275),
      poll(1, 20, false), poll(1, 30, false), poll(1, 40, false),
      poll(1, 50, true, 300, -97, 1090, 610), poll(1, 60, false),
      poll(1, 70, true, 100, -75, 1200, 300),
      // Radio 0: every poll answered, a master (no RSSI of its own).
      poll(0, 5, true, 150, ThistorySample::kNone, 1250, 200),
      poll(0, 15, true, 250, ThistorySample::kNone, 1250, 210)};
  const TsiteReport r = build(&polls);
  ASSERT_TRUE(r.hasHealth);
  EXPECT_EQ(r.historyPolls, 10u);
  // The samples are not in time order: the list ends with radio 0 at 15, after radio 1 at 70.
  // Taking the first and last entries would give 15 instead of 70.
  EXPECT_EQ(r.historyToMs - r.historyFromMs, 70);
  // Radio 2 is in the project but was not polled, so it gets no entry.
  ASSERT_EQ(r.health.size(), 2u);

  // Entries go by radio ID, not by first appearance: radio 1's polls lead the list, yet radio 0
  // comes first.
  const TreportHealth& master = r.health[0];
  EXPECT_EQ(master.id, 0);
  EXPECT_EQ(master.name, "Control Room");
  EXPECT_DOUBLE_EQ(master.okPercent, 100.0);
  EXPECT_EQ(master.meanResponseMs, 200);
  EXPECT_EQ(master.worstResponseMs, 250);
  // With kNone in both samples there is nothing to take a minimum or mean of, so the figures stay
  // empty instead of showing the marker as a signal level.
  EXPECT_FALSE(master.rssiMin);
  EXPECT_FALSE(master.rssiMean);
  EXPECT_TRUE(master.problems.empty());

  const TreportHealth& h = r.health[1];
  EXPECT_EQ(h.polls, 8);
  EXPECT_EQ(h.answered, 4);
  EXPECT_DOUBLE_EQ(h.okPercent, 50.0);
  EXPECT_EQ(h.meanResponseMs, 250);
  EXPECT_EQ(h.worstResponseMs, 400);
  EXPECT_EQ(h.rssiMin, -97);
  EXPECT_EQ(h.rssiMax, -70);
  // Only answered polls count: (-70 - 80 - 97 - 75) / 4 = -322 / 4 = -80.5.
  EXPECT_DOUBLE_EQ(*h.rssiMean, -80.5);
  EXPECT_EQ(h.centiVoltsMin, 1090);
  EXPECT_EQ(h.centiVoltsMax, 1360);
  EXPECT_EQ(h.deciCelsiusMin, 250);
  EXPECT_EQ(h.deciCelsiusMax, 610);
  // The answer at 50 ends the run of 20, 30 and 40; the miss at 60 starts a new one, so the figure
  // is 3 and not the total of 4.
  EXPECT_EQ(h.longestMissedRun, 3);
  // The comparison fixes the order: signal, voltage, temperature, misses. Three misses against a
  // limit of 3 are reported, so reaching that limit is enough.
  const std::vector<std::string> expected = {
      "Weak signal: RSSI -97 dBm, limit -95 dBm.", "Low supply voltage: 10.9 V, limit 11.0 V.",
      "High temperature: 61 °C, limit 60 °C.", "No answer to 3 polls in a row, limit 3."};
  EXPECT_EQ(h.problems, expected);
  ASSERT_EQ(r.plots.size(), 2u);
  // A radio without RSSI keeps its plot entry, with no points. Radio 1 has four points, one for
  // each answered poll.
  EXPECT_TRUE(r.plots[0].rssi.empty());
  EXPECT_EQ(r.plots[1].rssi.size(), 4u);
}

TEST(ReportHealth, ARadioThatNeverAnsweredHasNoFigures) {
  const std::vector<ThistorySample> polls = {poll(5, 0, false), poll(5, 10, false)};
  const TreportHealth h = healthOf(5, polls, ThealthLimits{});
  EXPECT_EQ(h.polls, 2);
  EXPECT_DOUBLE_EQ(h.okPercent, 0.0);
  // Response times use -1 for "no figure", while the RSSI and voltage ranges are left empty.
  EXPECT_EQ(h.meanResponseMs, -1);
  EXPECT_EQ(h.worstResponseMs, -1);
  EXPECT_FALSE(h.rssiMin);
  EXPECT_FALSE(h.centiVoltsMin);
  EXPECT_EQ(h.longestMissedRun, 2);
  EXPECT_EQ(h.problems, std::vector<std::string>{});  // 2 misses, limit 3
}

}  // namespace
}  // namespace z70
