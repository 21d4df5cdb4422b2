// A project session through the whole program, its Qt views and the radio simulator: a new
// project, the local radio read into its entry, radios saved, added and deleted, the project
// closed and loaded again, and Set Radio of a project radio sending what the project holds.
// The files the session writes are read back by python's configparser as a peer would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

const std::string kGetComplete = "Get Local Radio Parameters complete";
const std::string kSetComplete = "Set Radio complete";
const std::string kKey = "\\Software\\ORVANE\\PlantWave";

// The local radio: a second-generation master with ID 0, values off the factory settings.
const std::string kNetwork = R"([Local]
id=0

[Radio 0]
type=1
S0=12
S2=4711
S3=MSTR
S13=11
S23=EVEN
S26=PACK
)";

std::vector<std::string> rows(TTopoConfig& w) {
  std::vector<std::string> out;
  for (const auto& it : w.activeGroup.items())
    out.push_back(it.caption + "/" + it.subItems.at(0) + "/" + std::to_string(it.imageIndex));
  return out;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every (section, key, value) python's configparser reads from a file; nothing when python3
// is absent.
std::optional<std::map<std::string, std::string>> peerRead(const fs::path& file) {
  const std::string cmd =
      "python3 -c \"import configparser,sys\n"
      "p=configparser.ConfigParser(strict=False,interpolation=None)\n"
      "p.optionxform=str\n"
      "p.read(sys.argv[1],encoding='latin-1')\n"
      "[print(s+'|'+k+'|'+v) for s in p.sections() for k,v in p.items(s,raw=True)]\" '" +
      file.string() + "'";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  std::map<std::string, std::string> values;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const size_t a = line.find('|');
    const size_t b = line.find('|', a + 1);
    if (a != std::string::npos && b != std::string::npos)
      values[line.substr(0, b)] = line.substr(b + 1);
    start = end + 1;
  }
  return values;
}

// The peer reads every key we read, with the same value.
void expectPeerReadsAsWeDo(const fs::path& file) {
  auto peer = peerRead(file);
  if (!peer) GTEST_SKIP() << "python3 is absent";
  IniFile ini(file);
  size_t keys = 0;
  for (const std::string& section : ini.readSections()) {
    for (const std::string& key : ini.readSectionKeys(section)) {
      ++keys;
      const auto it = peer->find(section + "|" + key);
      ASSERT_NE(it, peer->end()) << section << " " << key;
      EXPECT_EQ(it->second, ini.readString(section, key, "")) << section << " " << key;
    }
  }
  EXPECT_EQ(keys, peer->size());
}

class ProjectSession : public ::testing::Test {
 protected:
  void SetUp() override {
    network_ = writeNetworkFile(dir_.path().toStdString(), kNetwork);
    rig_ = std::make_unique<ProgramRig>(std::vector<std::string>{"--network", network_.string()});
    ASSERT_TRUE(rig_->sim.started());
    ASSERT_TRUE(rig_->waitFor([&] { return rig_->program->serialLink().device().isOpen(); }));
  }
  TTopoConfig& w() { return rig_->program->mainWindow(); }
  fs::path file() const { return fs::path(dir_.path().toStdString()) / "site.Z70"; }
  std::string stored(int id, const std::string& key) {
    return IniFile(file()).readString("Radio" + std::to_string(id), key, "(absent)");
  }
  std::string recent(int n) {
    auto key = rig_->settings->openUserKey(kKey, false);
    return key ? key->readString("file" + std::to_string(n)) : std::string();
  }
  bool runToEnd(const std::string& completion) {
    return rig_->waitFor([&] { return rig_->shown(completion); }) &&
           rig_->waitFor([&] { return w().panel.ok.enabled(); });
  }
  void load() {
    rig_->dialogs.choose(file().string());
    w().projectLoad->click();
    QApplication::processEvents();
  }

  QTemporaryDir dir_;
  fs::path network_;
  std::unique_ptr<ProgramRig> rig_;
};

TEST_F(ProjectSession, NewGetSaveAddDeleteCloseLoadAndSetSendsTheStoredValues) {
  ScriptedDialogs& dialogs = rig_->dialogs;
  // ---- New project: radio 0 as Master
  dialogs.choose(file().string());
  w().projectNew->click();
  ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_EQ(rows(w()), (std::vector<std::string>{".../0/3"}));
  EXPECT_EQ(recent(1), file().string());

  // ---- Get Local fills the entry and writes the file
  w().GetLocal->click();
  ASSERT_TRUE(runToEnd(kGetComplete)) << ::testing::PrintToString(dialogs.texts());
  EXPECT_EQ(stored(0, "Radio Name"), "Radio 000");
  EXPECT_EQ(stored(0, "Radio Mode"), "Master");
  EXPECT_EQ(stored(0, "Retries"), "11");
  EXPECT_EQ(stored(0, "Parity"), "Even");
  EXPECT_EQ(stored(0, "Buffer Mode"), "Packet");
  EXPECT_EQ(w().panel.radioName.text(), "Radio 000");
  EXPECT_EQ(w().panel.retries.text(), "11");
  EXPECT_EQ(w().panel.groupID.text(), "12");
  EXPECT_TRUE(w().panel.newRadio.enabled());  // the read is over: the radio is the user's again

  // ---- Save Radio, New Radio, edit, Save, one more, Delete
  w().panel.newRadio.click();
  EXPECT_EQ(w().panel.newRadio.caption(), "New &Radio");
  w().panel.newRadio.click();
  w().panel.radioName.setText("Pump");
  w().panel.retries.setText("7");
  w().panel.newRadio.click();
  w().panel.newRadio.click();
  w().panel.radioName.setText("Spare");
  w().panel.newRadio.click();
  EXPECT_EQ(rows(w()), (std::vector<std::string>{"Radio 000/0/3", "Pump/1/4", "Spare/2/4"}));
  rig_->dialogs.answer(Dialogs::Answer::Yes);  // "Delete the radio "Spare" ...?"
  w().Delete1->click();
  EXPECT_EQ(w().panel.radioName.text(), "Pump");

  // ---- Close, Load: the same list and values
  w().projectClose->click();
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  expectPeerReadsAsWeDo(file());
  load();
  ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_EQ(rows(w()), (std::vector<std::string>{"Radio 000/0/3", "Pump/1/4"}));
  EXPECT_EQ(w().panel.groupID.text(), "12");
  EXPECT_EQ(w().panel.retries.text(), "11");
  EXPECT_EQ(w().panel.parity.itemIndex(), 1);
  w().activeGroup.mouseDown(1);
  EXPECT_EQ(w().panel.radioName.text(), "Pump");
  EXPECT_EQ(w().panel.retries.text(), "7");
  EXPECT_EQ(recent(1), file().string());

  // ---- Set Radio of radio 0 sends what the project holds, not the unsaved panel edit
  w().activeGroup.mouseDown(0);
  w().panel.retries.setText("25");
  w().panel.newRadio.click();  // stored: 25
  w().panel.retries.setText("33");
  dialogs.clear();
  dialogs.answer(Dialogs::Answer::No);  // the unsaved 33: write the stored values
  w().panel.ok.click();
  ASSERT_TRUE(runToEnd(kSetComplete)) << ::testing::PrintToString(dialogs.texts());
  EXPECT_EQ(w().panel.retries.text(), "25");
  const std::vector<std::string> wire = rig_->sim.commands();
  EXPECT_NE(std::find(wire.begin(), wire.end(), "ATS13=25"), wire.end());
  EXPECT_EQ(std::find(wire.begin(), wire.end(), "ATS13=33"), wire.end());
  expectPeerReadsAsWeDo(file());
  rig_->program->mainWindow().projectClose->click();
  ASSERT_EQ(rig_->sim.stop(), 0);
  EXPECT_EQ(rig_->sim.dumpValue(0, 13), "25");
}

// A hand-edited value that a typed one would not pass never reaches the radio.
TEST_F(ProjectSession, OutOfRangeValueFromTheFileIsNotSent) {
  {
    std::ofstream(file(), std::ios::binary)
        << "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\n"
           "[Radio0]\r\nRadio Name=Hub\r\nRadio Mode=Master\r\nRetries=999\r\n";
  }
  load();
  ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
  // The panel typed over the stored value; Set Radio still must not send the stored one.
  w().panel.retries.setText("5");
  rig_->dialogs.clear();
  const size_t before = rig_->sim.commands().size();
  // The unsaved 5 is offered first; No chooses the stored values, which are refused.
  rig_->dialogs.answer(Dialogs::Answer::No);
  w().panel.ok.click();
  QApplication::processEvents();
  ASSERT_EQ(rig_->dialogs.texts().size(), 2u);
  EXPECT_NE(rig_->dialogs.texts()[0].find("Retries: 5 on the panel, 999 in the project"),
            std::string::npos)
      << rig_->dialogs.texts()[0];
  EXPECT_NE(rig_->dialogs.texts()[1].find("Retries"), std::string::npos)
      << rig_->dialogs.texts()[1];
  EXPECT_NE(rig_->dialogs.texts()[1].find("999"), std::string::npos);
  EXPECT_FALSE(rig_->waitFor([&] { return rig_->sim.commands().size() > before; },
                             std::chrono::milliseconds(300)));
  EXPECT_TRUE(w().panel.ok.enabled());
}

// Set Radio of a project radio whose panel holds an unsaved edit asks first and shows what each
// answer writes: Yes saves the edit and writes it, No writes the stored value, Cancel nothing.
TEST_F(ProjectSession, SetRadioWithUnsavedEditsAsksAndWritesWhatTheAnswerChooses) {
  struct Case {
    Dialogs::Answer answer;
    std::string written;  // the retries command that reaches the radio; empty: none
    std::string stored;   // the project's retries afterwards
  };
  const std::vector<Case> cases = {
      {Dialogs::Answer::Yes, "ATS13=25", "25"},
      {Dialogs::Answer::No, "ATS13=10", "10"},
      {Dialogs::Answer::Cancel, "", "10"},
  };
  const std::string question =
      "The panel holds changes that are not saved to the project. Save them and write them to "
      "the radio?\n\nRetries: 25 on the panel, 10 in the project\nParity: Even on the panel, "
      "None in the project\n\nYes: save and write the panel's values. No: write the values "
      "stored in the project. Cancel: write nothing.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " " + c.written);
    if (w().configMode != TTopoConfig::cfgLocal) w().projectClose->click();
    {
      std::ofstream(file(), std::ios::binary)
          << "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\n"
             "Security ID=4711\r\n[Radio0]\r\nRadio Name=Hub\r\nRadio Mode=Master\r\n"
             "Radio Type=1\r\nRetries=10\r\nParity=None\r\n";
    }
    load();
    ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
    w().panel.retries.setText("25");
    w().panel.parity.setItemIndex(1);
    ASSERT_EQ(w().panel.newRadio.caption(), "Save Radio");
    rig_->dialogs.clear();
    const size_t before = rig_->sim.commands().size();
    rig_->dialogs.answer(c.answer);
    w().panel.ok.click();
    ASSERT_FALSE(rig_->dialogs.shown().empty());
    EXPECT_EQ(rig_->dialogs.shown()[0].kind, ScriptedDialogs::Kind::WarningYesNoCancel);
    EXPECT_EQ(rig_->dialogs.shown()[0].text, question);
    if (c.written.empty()) {
      QApplication::processEvents();
      EXPECT_TRUE(w().panel.ok.enabled());  // nothing started
      EXPECT_EQ(rig_->sim.commands().size(), before);
      EXPECT_EQ(w().panel.retries.text(), "25");  // the edit stays in the panel
      EXPECT_EQ(w().panel.newRadio.caption(), "Save Radio");
    } else {
      ASSERT_TRUE(runToEnd(kSetComplete)) << ::testing::PrintToString(rig_->dialogs.texts());
      const std::vector<std::string> all = rig_->sim.commands();
      const std::vector<std::string> wire(all.begin() + static_cast<long>(before), all.end());
      EXPECT_NE(std::find(wire.begin(), wire.end(), c.written), wire.end())
          << ::testing::PrintToString(wire);
      EXPECT_EQ(w().panel.retries.text(), c.stored);
      EXPECT_EQ(w().panel.newRadio.caption(), "New &Radio");
    }
    EXPECT_EQ(stored(0, "Retries"), c.stored);
  }
  w().projectClose->click();
  ASSERT_EQ(rig_->sim.stop(), 0);
  EXPECT_EQ(rig_->sim.dumpValue(0, 13), "10");  // No wrote the stored value last
}

// A file of the other brand is refused, and nothing is written into it.
TEST_F(ProjectSession, OtherBrandsFileIsRefusedUntouched) {
  const std::string text =
      "[Program]\r\nProduct=Vormesh ISM\r\n[Radio0]\r\nRadio Name=Hub\r\nVOR-ISM-Z70=x\r\n";
  { std::ofstream(file(), std::ios::binary) << text; }
  load();
  std::vector<std::string> errors;
  for (const auto& s : rig_->dialogs.shown())
    if (s.kind == ScriptedDialogs::Kind::Error) errors.push_back(s.text);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Failed to open the project file! It is a Vormesh ISM project, not a "
                        "PlantWave project: open it with Vormesh ISM."}));
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  EXPECT_EQ(readFile(file()), text);
  EXPECT_TRUE(recent(1).empty());
  // A file that names no product is said to be none of ours.
  { std::ofstream(file(), std::ios::binary) << "[Radio0]\r\nRadio Name=Hub\r\n"; }
  rig_->dialogs.clear();
  load();
  EXPECT_EQ(rig_->dialogs.texts().back(),
            "Failed to open the project file! It is not a PlantWave project file.");
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
}

}  // namespace
}  // namespace z70::test
