// "Scan Network..." through the whole program, its Qt views and the radio simulator: the
// project holds every ID but a few; the scan dials exactly those, offers the radios that
// answered in the results window, and Add writes them into the project file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/NetworkScan.h"
#include "platform/IniFile.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kGroup = "S0=12\nS2=4711\n";
// Radio 0 is the master on the port; 1 is in the project; 4 and 6 are not; 7 is in the project
// but out of reach. Nothing answers to 30 or 200.
const std::string kNetwork = "[Local]\nid=0\n\n[Radio 0]\ntype=0\n" + kGroup +
                             "S3=MSTR\n\n"
                             "[Radio 1]\ntype=1\n" +
                             kGroup + "S3=SLAV\n\n" + "[Radio 4]\ntype=1\n" + kGroup +
                             "S3=SLAV\nS10=-72\n\n" + "[Radio 6]\ntype=0\n" + kGroup +
                             "S3=RPTR\nS10=-64\n\n" + "[Radio 7]\ntype=1\nreachable=no\n";
// The IDs the project does not hold.
const std::set<int> kFree = {4, 6, 30, 200};

std::string projectText() {
  std::string text =
      "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n"
      "[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\nRF Band=2\r\n";
  for (int id = 0; id <= 254; ++id) {
    if (kFree.count(id)) continue;
    const std::string n = std::to_string(id);
    text += "[Radio" + n + "]\r\nRadio ID=" + n + "\r\nRadio Name=Site " + n +
            "\r\nRadio Mode=" + (id == 0 ? "Master" : "Slave") + "\r\n";
  }
  return text;
}

TEST(ScanSession, DialsOnlyTheFreeIdsOffersWhatAnsweredAndAddWritesItToTheProject) {
  QTemporaryDir dir;
  const fs::path network = writeNetworkFile(dir.path().toStdString(), kNetwork);
  const fs::path file = fs::path(dir.path().toStdString()) / "site.Z70";
  std::ofstream(file, std::ios::binary) << projectText();
  ProgramRig rig({"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));
  rig.dialogs.choose(file.string());
  w.projectLoad->click();
  ASSERT_TRUE(w.currentProject() && w.currentProject()->hasFile());

  TscanResults& results = w.networkScan().results();
  w.scanNetwork->click();
  ASSERT_TRUE(rig.waitFor([&] { return results.visible(); }, std::chrono::seconds(60)));
  ASSERT_TRUE(rig.waitFor([&] { return w.GetLocal->enabled(); }));

  // Only the free IDs were dialled, each once; the master's and the project's never.
  Lines dials;
  for (const std::string& c : rig.sim.commands())
    if (c.rfind("ATD", 0) == 0 && c != "ATD") dials.push_back(c);
  EXPECT_EQ(dials, (Lines{"ATD4", "ATD6", "ATD30", "ATD200"}));
  const Lines commands = rig.sim.commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), "ATH");

  // The results window: both radios, ticked, with what they said.
  ASSERT_EQ(results.rowCount(), 2u);
  const struct {
    const char* id;
    const char* type;
    const char* mode;
    const char* rssi;
  } rows[] = {{"4", "QV(D) Z70 V2", "Slave", "-72"}, {"6", "QVE Z70", "Repeater", "-64"}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].id);
    TscanResults::Row& r = results.row(i);
    auto* box = qobject_cast<QCheckBox*>(rig.widget(r.pick));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text().toStdString(), rows[i].id);
    EXPECT_EQ(r.type.caption(), rows[i].type);
    EXPECT_EQ(r.mode.caption(), rows[i].mode);
    // RSSI varies a little on every read: near the radio's base.
    EXPECT_LE(std::abs(std::stoi(r.rssi.caption()) - std::stoi(rows[i].rssi)), 2);
  }
  auto* add = qobject_cast<QPushButton*>(rig.widget(results.add));
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(rig.waitFor([&] { return !results.visible(); }));

  IniFile ini(file);
  EXPECT_EQ(ini.readString("Radio4", "Radio Name", ""), "Radio 004");
  EXPECT_EQ(ini.readString("Radio4", "Radio Mode", ""), "Slave");
  EXPECT_EQ(ini.readString("Radio4", "Radio Model", ""), "WQ(D)-Z70");
  EXPECT_EQ(ini.readString("Radio6", "Radio Name", ""), "Radio 006");
  EXPECT_EQ(ini.readString("Radio6", "Radio Mode", ""), "Repeater");
  EXPECT_EQ(ini.readString("Radio6", "Radio Model", ""), "WQX-Z70");
  EXPECT_FALSE(ini.sectionExists("Radio30"));
  Lines boxes;
  for (const auto& s : rig.dialogs.shown())
    if (s.kind != ScriptedDialogs::Kind::OpenFile) boxes.push_back(s.text);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

}  // namespace
}  // namespace z70::test
