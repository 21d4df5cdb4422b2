// Names and folders as our users have them, through the whole program, its Qt views and the
// radio simulator: a project in "~/Projekte/Süd & Nord/" that a Windows program wrote in
// Windows-1252 is opened from the command line, from Load and from the recent list after a
// restart; a radio named "Müller Brunnen 3" is saved and shows as such in the list, the tree,
// the history window's title and the CSV export, and the file keeps its encoding.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/HistoryWindow.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Binders.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kKey = "\\Software\\ORVANE\\PlantWave";
const std::string kComplete = "Monitoring complete";
const std::string kName = "Müller Brunnen 3";

// Radio 0 is the master on the port, radio 1 a slave behind it.
const std::string kNetwork =
    "[Local]\nid=0\n\n[Radio 0]\ntype=1\nS0=12\nS3=MSTR\n\n"
    "[Radio 1]\ntype=1\nS0=12\nS3=SLAV\nS7=NO\nS8=0\nS10=-68\nS12=0\nS16=13.6\nS17=27\n";

// As a Windows program writes it: Windows-1252, "ü" is the byte 0xFC.
const std::string kProject =
    "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n"
    "[Project]\r\nGroup ID=12\r\n"
    "[Radio0]\r\nRadio ID=0\r\nRadio Name=Zentrale S\xFC"
    "d\r\nRadio Mode=Master\r\n"
    "[Radio1]\r\nRadio ID=1\r\nRadio Name=Brunnen\r\nRadio Mode=Slave\r\nRoaming=No\r\n";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EncodingSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user's home folder is the test's own.
    const char* home = std::getenv("HOME");
    if (home) oldHome_ = home;
    ::setenv("HOME", home_.path().toUtf8().constData(), 1);
    folder_ = fs::path(home_.path().toStdString()) / "Projekte" / "Süd & Nord";
    fs::create_directories(folder_);
    std::ofstream(file(), std::ios::binary) << kProject;
  }
  void TearDown() override {
    rig_.reset();
    if (oldHome_.empty())
      ::unsetenv("HOME");
    else
      ::setenv("HOME", oldHome_.c_str(), 1);
  }
  void start(std::vector<std::string> args) {
    network_ = writeNetworkFile(dir_.path().toStdString(), kNetwork);
    rig_ = std::make_unique<ProgramRig>(std::vector<std::string>{"--network", network_.string()},
                                        DeviceLayer(), std::move(args));
    ASSERT_TRUE(rig_->sim.started());
    ASSERT_TRUE(rig_->waitFor([&] { return rig_->program->serialLink().device().isOpen(); }));
  }
  TTopoConfig& w() { return rig_->program->mainWindow(); }
  fs::path file() const { return folder_ / "Pumpwerk Süd.Z70"; }
  std::string recent(int n) {
    auto key = rig_->settings->openUserKey(kKey, false);
    return key ? key->readString("file" + std::to_string(n)) : std::string();
  }
  // The list's names, as the model holds them and as the widget shows them.
  Lines names() {
    Lines out;
    for (const auto& it : w().activeGroup.items()) out.push_back(it.caption);
    return out;
  }
  Lines shownNames() {
    Lines out;
    auto* list = dynamic_cast<QTreeWidget*>(rig_->widget(w().activeGroup));
    if (!list) return out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out.push_back(list->topLevelItem(i)->text(0).toStdString());
    return out;
  }
  Lines shownTree() {
    Lines out;
    auto* tree = dynamic_cast<QTreeWidget*>(rig_->widget(w().allGroups));
    if (!tree) return out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
      out.push_back(item->text(0).toStdString());
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
    return out;
  }
  // The message boxes shown, without the file dialogs.
  Lines boxes() {
    Lines out;
    for (const auto& s : rig_->dialogs.shown())
      if (s.kind != ScriptedDialogs::Kind::OpenFile && s.kind != ScriptedDialogs::Kind::SaveFile)
        out.push_back(s.text);
    return out;
  }
  // The opened project is this one, in the project layout, without a message.
  void expectOpen() {
    EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
    EXPECT_EQ(w().caption(), "PlantWave: " + file().string());
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
  }

  QTemporaryDir home_;
  QTemporaryDir dir_;
  std::string oldHome_;
  fs::path folder_;
  fs::path network_;
  std::unique_ptr<ProgramRig> rig_;
};

TEST_F(EncodingSession, AProjectInAFolderWithUmlautAndAmpersandOpensEveryWayAndKeepsItsNames) {
  // ---- From the command line
  start({file().string()});
  expectOpen();
  EXPECT_EQ(names(), (Lines{"Zentrale Süd", "Brunnen"}));
  EXPECT_EQ(shownNames(), (Lines{"Zentrale Süd", "Brunnen"}));
  EXPECT_EQ(recent(1), file().string());

  // ---- The radio named and saved
  w().activeGroup.mouseDown(1);
  ASSERT_EQ(w().panel.radioName.text(), "Brunnen");
  w().panel.radioName.setText(kName);
  w().panel.newRadio.click();  // Save Radio
  EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
  EXPECT_EQ(names(), (Lines{"Zentrale Süd", kName}));
  EXPECT_EQ(shownNames(), (Lines{"Zentrale Süd", kName}));
  // The file stays Windows-1252, as the program that wrote it reads it.
  const std::string bytes = readFile(file());
  EXPECT_NE(bytes.find("Radio Name=M\xFCller Brunnen 3\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Radio Name=Zentrale S\xFC"
                       "d\r\n"),
            std::string::npos);
  EXPECT_EQ(bytes.find("\xC3"), std::string::npos);  // no UTF-8 in it
  EXPECT_EQ(IniFile(file()).readString("Radio1", "Radio Name", ""), kName);

  // ---- Monitoring: the tree, the history window's title, the CSV export
  w().autoDiscovery->click();
  ASSERT_TRUE(rig_->waitFor(
      [&] {
        const Lines t = shownTree();
        return std::find(t.begin(), t.end(), kName) != t.end();
      },
      std::chrono::seconds(60)))
      << ::testing::PrintToString(shownTree());
  ASSERT_TRUE(rig_->waitFor([&] { return w().monitorHealth().health().stats(1) != nullptr; },
                            std::chrono::seconds(60)));
  w().autoDiscovery->click();
  ASSERT_TRUE(rig_->waitFor([&] {
    for (const auto& s : rig_->dialogs.shown())
      if (s.text == kComplete) return true;
    return false;
  }));
  w().activeGroup.mouseDown(1);
  w().radioHistory->click();
  ThistoryWindow& history = rig_->program->radioHistory();
  ASSERT_TRUE(history.visible());
  EXPECT_EQ(history.caption(), "History of " + kName + " (ID 1)");
  QWidget* historyView = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == qt::toQ(history.name()) && top->isVisible()) historyView = top;
  ASSERT_NE(historyView, nullptr);
  EXPECT_EQ(historyView->windowTitle(), QString::fromUtf16(u"History of Müller Brunnen 3 (ID 1)"));
  history.close();
  const fs::path csv = fs::path(dir_.path().toStdString()) / "Verlauf Süd.csv";
  rig_->dialogs.choose(csv.string());
  w().exportHistory->click();
  const std::string exported = readFile(csv);
  EXPECT_NE(exported.find(",1,M\xC3\xBCller Brunnen 3,1,"), std::string::npos) << exported;

  // ---- Close, then Load from the file dialog
  w().projectClose->click();
  ASSERT_EQ(w().configMode, TTopoConfig::cfgLocal);
  rig_->dialogs.clear();
  rig_->dialogs.choose(file().string());
  w().projectLoad->click();
  expectOpen();
  EXPECT_EQ(shownNames(), (Lines{"Zentrale Süd", kName}));

  // ---- After a restart, from the recent list
  rig_->restart();
  ASSERT_EQ(w().configMode, TTopoConfig::cfgLocal);
  MenuItem* first = w().ProjectMenu->find("file1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->caption(), file().string());
  rig_->dialogs.clear();
  first->click();
  expectOpen();
  EXPECT_EQ(names(), (Lines{"Zentrale Süd", kName}));
  EXPECT_EQ(shownNames(), (Lines{"Zentrale Süd", kName}));
  w().activeGroup.mouseDown(1);
  EXPECT_EQ(w().panel.radioName.text(), kName);
}

}  // namespace
}  // namespace z70::test
