// The Project menu and the radio list through the program's own forms (no toolkit): New, Load,
// the recent projects, Close, Exit, selecting, saving and deleting radios, on real files in a
// temporary folder, with scripted message boxes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "fakes/ProgramServices.h"
#include "project/ProjectKeys.h"
#include "radio/ParmNumbers.h"
#include "unit/app_project/ProgramFixture.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Answer = Dialogs::Answer;
using Kind = ScriptedDialogs::Kind;

const std::string kFailed = "Failed to open the project file!";
// Every question here is about radio 0, "A".
const std::string kSaveQuestion = "Radio configuration changes made to A (0), save them?";

class ProjectCommandsTest : public ProgramTest {
 protected:
  TradioList& list() { return w().radioList(); }
  fs::path path(const std::string& name) const { return dir_ / name; }
  std::string recent(int n) { return store.user(kKey).strings["file" + std::to_string(n)]; }
  std::string value(const fs::path& file, const std::string& section, const std::string& key) {
    IniFile ini(file);
    return ini.readString(section, key, "(absent)");
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& it : w().activeGroup.items())
      out.push_back(it.caption + "/" + it.subItems.at(0) + "/" + std::to_string(it.imageIndex) +
                    "/" + std::to_string(it.stateIndex));
    return out;
  }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto& s : dialogs.shown())
      if (s.kind == Kind::Error) out.push_back(s.text);
    return out;
  }
  void newProject(const fs::path& file) {
    dialogs.choose(file.string());
    w().projectNew->click();
  }
  void load(const fs::path& file) {
    dialogs.choose(file.string());
    w().projectLoad->click();
  }
  // Selecting the row as a mouse press over it does.
  void press(int row) { w().activeGroup.mouseDown(row); }
};

TEST_F(ProjectCommandsTest, NewProjectWritesProgramAndShowsRadioZeroAsUnsavedMaster) {
  startProgram();
  const fs::path file = path("site.Z70");
  newProject(file);

  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_EQ(w().caption(), "PlantWave: " + file.string());
  EXPECT_EQ(value(file, "Program", "Product"), "PlantWave");
  EXPECT_EQ(value(file, "Program", "Version"), std::string(versionText));
  // The new radio's section waits for its save.
  EXPECT_FALSE(IniFile(file).sectionExists("Radio0"));
  EXPECT_EQ(rows(), (std::vector<std::string>{".../0/3/11"}));
  EXPECT_EQ(w().panel.radioMode.itemIndex(), 0);
  EXPECT_EQ(w().panel.newRadio.caption(), "Save Radio");
  EXPECT_EQ(w().panel.groupID.text(), "0");  // the file default, not the untitled project's 1
  EXPECT_FALSE(w().projectNew->enabled());
  EXPECT_FALSE(w().projectLoad->enabled());
  EXPECT_TRUE(w().projectClose->enabled());
  EXPECT_EQ(recent(1), file.string());
  EXPECT_TRUE(errors().empty());
}

TEST_F(ProjectCommandsTest, RadiosSavedEditedAndDeletedReopenAsTheListShowedThem) {
  startProgram();
  const fs::path file = path("site.Z70");
  newProject(file);
  w().panel.radioName.setText("North");
  w().panel.newRadio.click();  // Save Radio
  EXPECT_EQ(w().panel.newRadio.caption(), "New &Radio");
  w().panel.newRadio.click();  // New Radio: ID 1
  w().panel.radioName.setText("South");
  w().panel.retries.setText("7");
  w().panel.parity.setItemIndex(2);
  w().panel.newRadio.click();  // Save
  w().panel.newRadio.click();  // New Radio: ID 2
  w().panel.radioName.setText("Spare");
  w().panel.newRadio.click();
  ASSERT_EQ(rows(), (std::vector<std::string>{"North/0/3/11", "South/1/4/11", "Spare/2/4/11"}));

  // Delete the second of three rows: the former third becomes current.
  press(1);
  dialogs.answer(Answer::Yes);
  w().Delete1->click();
  EXPECT_EQ(list().currentRadioEntry()->radioName, "Spare");
  EXPECT_FALSE(IniFile(file).sectionExists("Radio1"));

  w().panel.groupID.setText("12");
  w().projectClose->click();
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  EXPECT_TRUE(w().activeGroup.items().empty());
  EXPECT_EQ(value(file, "Project", "Group ID"), "12");

  load(file);
  EXPECT_EQ(rows(), (std::vector<std::string>{"North/0/3/11", "Spare/2/4/11"}));
  // The first master is current and shown.
  EXPECT_EQ(list().currentRadioEntry()->radioName, "North");
  EXPECT_EQ(w().panel.radioName.text(), "North");
  EXPECT_EQ(w().panel.groupID.text(), "12");
  press(1);
  EXPECT_EQ(w().panel.radioName.text(), "Spare");
  EXPECT_EQ(w().panel.radioMode.itemIndex(), 1);
  EXPECT_FALSE(w().panel.groupID.enabled());  // only a master's group parameters can be edited
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(ProjectCommandsTest, SavingUnderAnIdAnotherRadioHoldsIsRefusedAndChangesNothing) {
  const fs::path file = path("site.Z70");
  writeFile(file, program() + radio(0, "A", "Master") + radio(1, "B", "Slave"));
  startProgram();
  load(file);
  press(1);
  const std::string before = readFile(file);
  w().panel.radioID.setText("0");
  w().panel.newRadio.click();
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("Radio ID 0 is already used by the radio \"A\""), std::string::npos);
  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(w().panel.newRadio.caption(), "Save Radio");  // the edit is still there to correct
  EXPECT_EQ(rows(), (std::vector<std::string>{"A/0/3/11", "B/1/4/11"}));
}

TEST_F(ProjectCommandsTest, RenumberedRadioIsSavedUnderItsNewIdOnly) {
  const fs::path file = path("site.Z70");
  writeFile(file, program() + radio(0, "A", "Master") + radio(1, "B", "Slave"));
  startProgram();
  load(file);
  press(1);
  w().panel.radioID.setText("9");
  w().panel.newRadio.click();
  EXPECT_EQ(IniFile(file).readSections(),
            (std::vector<std::string>{"Program", "Radio0", "Radio9"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"A/0/3/11", "B/9/4/11"}));
  EXPECT_EQ(w().currentProject()->radio(9), list().currentRadioEntry());
  EXPECT_EQ(w().currentProject()->radio(1), nullptr);
}

TEST_F(ProjectCommandsTest, ExitWritesTheGroupParametersAndBlockedFrequencies) {
  const fs::path file = path("site.Z70");
  writeFile(file, program() + radio(0, "A", "Master"));
  startProgram();
  load(file);
  w().panel.groupID.setText("33");
  w().panel.Blocked.click();
  w().radioParms().blockedValues[0] = "915.7";
  w().projectExit->click();
  EXPECT_TRUE(program_->application().terminated());
  EXPECT_EQ(value(file, "Project", "Group ID"), "33");
  EXPECT_EQ(value(file, "Project", "s30"), "915.7");
}

// Load, a recent project and Close ask before unsaved radio edits go; Yes saves them first.
TEST_F(ProjectCommandsTest, ReplacingTheProjectAsksAboutUnsavedChanges) {
  const fs::path a = path("a.Z70");
  const fs::path b = path("b.Z70");
  writeFile(a, program() + radio(0, "A", "Master"));
  writeFile(b, program() + radio(0, "B", "Master"));
  store.user(kKey).strings["file1"] = b.string();
  startProgram();
  load(a);
  MenuItem* recentB = w().ProjectMenu->find("file1");
  ASSERT_NE(recentB, nullptr);

  struct Case {
    const char* how;
    Answer answer;
    const char* retriesAfter;
  };
  for (const Case& c : {Case{"No drops the edit", Answer::No, "(absent)"},
                        Case{"Yes saves it first", Answer::Yes, "44"}}) {
    SCOPED_TRACE(c.how);
    dialogs.clear();
    w().panel.retries.setText("44");
    ASSERT_EQ(w().panel.newRadio.caption(), "Save Radio");
    dialogs.answer(c.answer);
    recentB->click();
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kSaveQuestion}));
    EXPECT_EQ(w().caption(), "PlantWave: " + b.string());
    EXPECT_EQ(value(a, "Radio0", "Retries"), c.retriesAfter);
    w().projectClose->click();
    load(a);
  }
}

TEST_F(ProjectCommandsTest, SelectingAnotherRadioWithUnsavedEditsAsksFirst) {
  const fs::path file = path("site.Z70");
  writeFile(file, program() + radio(0, "A", "Master") + radio(1, "B", "Slave"));
  startProgram();
  load(file);
  w().panel.retries.setText("33");
  dialogs.clear();
  dialogs.answer(Answer::Yes);
  press(-1);  // empty area: the question, then nothing selected
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kSaveQuestion}));
  EXPECT_EQ(list().currentRadioEntry()->radioName, "A");
  EXPECT_EQ(value(file, "Radio0", "Retries"), "33");
  press(1);
  EXPECT_EQ(w().panel.radioName.text(), "B");
  EXPECT_EQ(dialogs.count(), 1u);
}

TEST_F(ProjectCommandsTest, ForeignAndMissingFilesAreRefusedAndNothingIsWrittenIntoThem) {
  const fs::path other = path("other.Z70");
  const std::string otherText = program("Vormesh ISM") + radio(0, "A", "Master");
  writeFile(other, otherText);
  const fs::path missing = path("gone.Z70");
  store.user(kKey).strings["file1"] = missing.string();
  startProgram();

  load(other);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          kFailed + " It is a Vormesh ISM project, not a PlantWave project: "
                                    "open it with Vormesh ISM."}));
  EXPECT_EQ(readFile(other), otherText);
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  EXPECT_EQ(w().caption(), "PlantWave");
  EXPECT_TRUE(w().projectLoad->enabled());
  EXPECT_TRUE(w().activeGroup.items().empty());
  EXPECT_EQ(recent(1), missing.string());  // a refused file is not remembered

  dialogs.clear();
  w().ProjectMenu->find("file1")->click();
  EXPECT_EQ(errors(), (std::vector<std::string>{kFailed + " " + missing.string() +
                                                " does not exist."}));
  EXPECT_FALSE(fs::exists(missing));
  // The entry stays: the file may come back (a drive not mounted now).
  EXPECT_EQ(recent(1), missing.string());
}

TEST_F(ProjectCommandsTest, RecentListFollowsNewAndLoadButNotARecentItem) {
  const fs::path a = path("a.Z70"), b = path("b.Z70"), c = path("c.Z70");
  writeFile(b, program() + radio(0, "B", "Master"));
  writeFile(c, program() + radio(0, "C", "Master"));
  startProgram();
  newProject(a);
  w().panel.newRadio.click();
  w().projectClose->click();
  load(b);
  w().projectClose->click();
  load(c);
  w().projectClose->click();
  EXPECT_EQ(std::vector<std::string>({recent(1), recent(2), recent(3)}),
            std::vector<std::string>({c.string(), b.string(), a.string()}));
  // Loading the file that is already first does not shift the list.
  load(c);
  w().projectClose->click();
  EXPECT_EQ(recent(2), b.string());
  // The third entry loaded: it becomes first and stays further down as well.
  load(a);
  w().projectClose->click();
  EXPECT_EQ(std::vector<std::string>({recent(1), recent(2), recent(3), recent(4)}),
            std::vector<std::string>({a.string(), c.string(), b.string(), a.string()}));
  // The file dialogs start in the last project's folder.
  dialogs.clear();
  w().projectLoad->click();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].initialDir, dir_.string());
}

// The item holds the path as it is: an "&" in it (a folder "Süd & Nord", a file "R&D") is part
// of the path, never an accelerator mark to strip.
TEST_F(ProjectCommandsTest, RecentItemOpensWithoutReorderingTheList) {
  fs::create_directory(path("Süd & Nord"));
  const fs::path a = path("a.Z70"), b = path("Süd & Nord") / "R&D Süd.Z70";
  writeFile(a, program() + radio(0, "A", "Master"));
  writeFile(b, program() + radio(0, "B", "Master"));
  store.user(kKey).strings["file1"] = a.string();
  store.user(kKey).strings["file2"] = b.string();
  startProgram();
  MenuItem* second = w().ProjectMenu->find("file2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->caption(), b.string());
  EXPECT_TRUE(second->captionIsPath);
  second->click();
  EXPECT_EQ(w().caption(), "PlantWave: " + b.string());
  EXPECT_EQ(recent(1), a.string());
  EXPECT_EQ(recent(2), b.string());
}

TEST_F(ProjectCommandsTest, UnwritableProjectShowsOneMessageAndKeepsThePanel) {
  const fs::path sub = path("gone");
  fs::create_directory(sub);
  const fs::path file = sub / "site.Z70";
  writeFile(file, program() + radio(0, "A", "Master"));
  startProgram();
  load(file);
  fs::remove_all(sub);
  w().panel.retries.setText("42");
  dialogs.clear();
  w().panel.newRadio.click();
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find(file.string()), std::string::npos);
  EXPECT_NE(errors()[0].find("No such file or directory"), std::string::npos);
  EXPECT_EQ(w().panel.retries.text(), "42");
  EXPECT_EQ(w().panel.newRadio.caption(), "Save Radio");
}

// A name the file's encoding cannot hold is refused with the character named; the file and
// the unsaved edit stay, and the same name saves into a file that can hold it.
TEST_F(ProjectCommandsTest, ANameTheFilesEncodingCannotHoldIsRefusedNamingTheCharacter) {
  const fs::path file = path("site.Z70"), utf8 = path("utf8.Z70");
  writeFile(file, program() + radio(0,
                                    "Zentrale S\xFC"
                                    "d",
                                    "Master"));
  writeFile(utf8, "\xEF\xBB\xBF" + program() + radio(0, "Zentrale", "Master"));
  startProgram();
  load(file);
  EXPECT_EQ(w().panel.radioName.text(), "Zentrale Süd");
  const std::string before = readFile(file);
  w().panel.radioName.setText("Αντλία 1");
  dialogs.clear();
  w().panel.newRadio.click();
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Cannot write the project file " + file.string() +
                          ": the file is in Windows-1252, which cannot hold \"Α\" (U+0391)"}));
  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(w().panel.newRadio.caption(), "Save Radio");
  EXPECT_EQ(w().panel.radioName.text(), "Αντλία 1");

  dialogs.answer(Answer::No);  // the edit is dropped; the next project is another site
  w().projectClose->click();
  load(utf8);
  // Closing wrote the group keys; the name stays as it was, in Windows-1252.
  EXPECT_NE(readFile(file).find("Radio Name=Zentrale S\xFC"
                                "d\r\n"),
            std::string::npos);
  w().panel.radioName.setText("Αντλία 1");
  dialogs.clear();
  w().panel.newRadio.click();
  EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
  EXPECT_EQ(IniFile(utf8).readString("Radio0", "Radio Name", ""), "Αντλία 1");
  EXPECT_NE(readFile(utf8).find("Radio Name=\xCE\x91\xCE\xBD"), std::string::npos);
}

TEST_F(ProjectCommandsTest, DeletingTheLastRadioClosesTheProject) {
  const fs::path file = path("site.Z70");
  writeFile(file, program() + radio(4, "A", "Slave"));
  startProgram();
  load(file);
  EXPECT_EQ(list().currentRadioEntry()->radioName, "A");  // no master: the last row
  dialogs.answer(Answer::Yes);
  w().Delete1->click();
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  EXPECT_FALSE(IniFile(file).sectionExists("Radio4"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(ProjectCommandsTest, ProjectFileOnTheCommandLineOpensAtStart) {
  const fs::path file = path("site.Z70");
  writeFile(file, program() + radio(3, "A", "Master"));
  startProgram({"-emulate", file.string()});
  EXPECT_TRUE(w().EmulateGroup1->visible());
  EXPECT_EQ(w().caption(), "PlantWave: " + file.string());
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_EQ(rows(), (std::vector<std::string>{"A/3/3/11"}));
}

// A project with several values the panel would not take opens with one message naming them
// all (each once), not one box per value; a clean project opens without a message.
TEST_F(ProjectCommandsTest, OpeningAProjectWithSeveralBadValuesShowsOneMessageListingThemAll) {
  const fs::path bad = path("bad.Z70");
  writeFile(bad, program() +
                     "[Project]\r\nGroup ID=99\r\nSecurity ID=70000\r\nFlush Time=9999\r\n"
                     "s30=9027\r\ns31=902.7\r\n" +
                     radio(3, "A", "Master", "Retries=300\r\nMaster ID=400\r\n"));
  const fs::path good = path("good.Z70");
  writeFile(good, program() + "[Project]\r\nGroup ID=12\r\ns30=902.7\r\n" +
                      radio(3, "A", "Master", "Retries=30\r\n"));
  // By Load, and from the command line at start.
  for (bool atStart : {false, true}) {
    SCOPED_TRACE(atStart);
    program_.reset();
    dialogs.clear();
    if (atStart) {
      startProgram({bad.string()});
    } else {
      startProgram();
      load(bad);
    }
    ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
    const std::vector<std::string> said = errors();
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    for (const char* named :
         {"Group ID: 99 is too high", "Security ID: 70000 is too high",
          "Flush Time: 9999 is too high", "Retries: 300 is too high", "s30: \"9027\" is not a frequency"}) {
      EXPECT_NE(said[0].find(named), std::string::npos) << named << "\n" << said[0];
    }
    EXPECT_EQ(said[0].find("s31"), std::string::npos) << said[0];
    const std::string once = "Group ID: 99 is too high";
    EXPECT_EQ(said[0].find(once), said[0].rfind(once)) << said[0];
  }
  // Typed values are still checked one by one after the open.
  dialogs.clear();
  w().panel.retries.setText("400");
  EXPECT_EQ(errors(), (std::vector<std::string>{"Retries: 400 is too high. Range is 0-255"}));

  dialogs.answer(Answer::No);
  w().projectClose->click();
  dialogs.clear();
  load(good);
  ASSERT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
}

// A parameter 100 reply belongs to the radio that sent it: the panel's type changes only when
// the panel shows that radio.
TEST_F(ProjectCommandsTest, EmulationReplyOfAnotherRadioLeavesThePanelsType) {
  const fs::path file = path("site.Z70");
  writeFile(file, program() + radio(0, "A", "Master") + radio(5, "B", "Slave"));
  startProgram();
  load(file);
  ASSERT_EQ(list().currentRadioEntry()->radioID, 0);
  ASSERT_EQ(w().panel.radioType.itemIndex(), 1);
  w().setFormValue(pnRadioID, 5, "5");
  w().setFormValue(pnEmulationMode, 2, "2");
  EXPECT_EQ(w().panel.radioType.itemIndex(), 1);
  EXPECT_EQ(w().currentProject()->radio(5)->radioType, 0);
  w().hideTransferProgress();  // the transfer's end: its replies are in the file
  EXPECT_EQ(value(file, "Radio5", "Emulation Mode"), "Modicon PLC");
  w().setFormValue(pnRadioID, 0, "0");
  w().setFormValue(pnEmulationMode, 1, "1");
  EXPECT_EQ(w().panel.radioType.itemIndex(), 0);
}

// A radio the project does not name: named in the file, controls locked while it is read,
// given back when the read ends.
TEST_F(ProjectCommandsTest, UnnamedRadioIsNamedAndItsControlsComeBackAfterTheRead) {
  startProgram();
  const fs::path file = path("site.Z70");
  newProject(file);
  w().setFormValue(-1, 1, "QV Z70 V2.1");
  w().setFormValue(pnRadioID, 7, "7");
  EXPECT_FALSE(w().panel.radioID.enabled());
  EXPECT_TRUE(w().panel.radioID.busyCursor());
  EXPECT_EQ(value(file, "Radio7", "Radio Name"), "Radio 007");
  // The shown radio took the reported identity.
  EXPECT_EQ(list().currentRadioEntry()->radioID, 7);
  EXPECT_EQ(w().panel.radioName.text(), "Radio 007");
  w().setFormValue(pnRetries, 12, "12");
  EXPECT_EQ(w().panel.retries.text(), "12");
  w().hideTransferProgress();
  EXPECT_EQ(value(file, "Radio7", "Retries"), "12");
  EXPECT_TRUE(w().panel.radioID.enabled());
  EXPECT_TRUE(w().panel.newRadio.enabled());
}


// Every way out asks about unsaved radio edits, as Close does: Yes saves them, No leaves them,
// Cancel keeps the program running with the edits still in the panel.
TEST_F(ProjectCommandsTest, EveryWayOutAsksAboutUnsavedRadioEditsAndCancelKeepsTheProgram) {
  struct Way {
    const char* name;
    void (*leave)(TTopoConfig&);
    bool (*ended)(Program&);
  };
  const Way ways[] = {
      {"Exit", [](TTopoConfig& w) { w.projectExit->click(); },
       [](Program& p) { return p.application().terminated(); }},
      // The close button, Alt+F4 and the window manager's close all reach the form's close.
      {"window close", [](TTopoConfig& w) { w.close(); },
       [](Program& p) { return !p.mainWindow().visible(); }},
  };
  struct Case {
    Answer answer;
    bool ends;
    const char* retriesAfter;
  };
  const Case cases[] = {
      {Answer::Cancel, false, "(absent)"},
      {Answer::No, true, "(absent)"},
      {Answer::Yes, true, "44"},
  };
  const fs::path file = path("site.Z70");
  for (const Way& way : ways) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", answer " + std::to_string(static_cast<int>(c.answer)));
      writeFile(file, program() + radio(0, "A", "Master"));
      startProgram();
      load(file);
      w().panel.retries.setText("44");
      ASSERT_EQ(w().panel.newRadio.caption(), "Save Radio");
      dialogs.clear();
      dialogs.answer(c.answer);
      way.leave(w());
      ASSERT_EQ(dialogs.shown().size(), 1u);
      EXPECT_EQ(dialogs.shown()[0].kind, Kind::WarningYesNoCancel);
      EXPECT_EQ(dialogs.shown()[0].text, kSaveQuestion);
      EXPECT_EQ(way.ended(*program_), c.ends);
      EXPECT_EQ(value(file, "Radio0", "Retries"), c.retriesAfter);
      if (!c.ends) {
        // Still open, still edited: the user may save now.
        EXPECT_EQ(w().panel.retries.text(), "44");
        EXPECT_EQ(w().panel.newRadio.caption(), "Save Radio");
        EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
      }
      program_.reset();
    }
  }
  // Nothing unsaved: no question on the way out.
  writeFile(file, program() + radio(0, "A", "Master"));
  startProgram();
  load(file);
  dialogs.clear();
  w().projectExit->click();
  EXPECT_TRUE(program_->application().terminated());
  EXPECT_EQ(dialogs.count(), 0u);
}

// While a read fills the panel "Save Radio" is disabled: Yes to the save question cannot save
// then, so the command stops with a word and the edits stay for a save after the read.
TEST_F(ProjectCommandsTest, YesToSavingWhileAReadRunsRefusesTheCommandAndKeepsTheEdits) {
  const fs::path file = path("site.Z70");
  const fs::path other = path("other.Z70");
  writeFile(file, program() + radio(0, "A", "Master") + radio(5, "...", "Slave"));
  writeFile(other, program() + radio(0, "O", "Master"));
  store.user(kKey).strings["file1"] = other.string();
  startProgram();
  load(file);
  w().panel.retries.setText("44");
  // A read of radio 5, which the project does not name: the radio's controls are locked.
  w().setFormValue(pnIdentification, 1, "QV Z70 V2.1");
  w().setFormValue(pnRadioID, 5, "5");
  ASSERT_FALSE(w().panel.newRadio.enabled());
  ASSERT_EQ(w().panel.newRadio.caption(), "Save Radio");
  const std::string refused =
      "The radio's changes cannot be saved while a radio is being read. They are kept: save "
      "them when the read has ended.";

  struct Command {
    const char* name;
    void (*run)(TTopoConfig&);
  };
  const Command commands[] = {
      {"Close", [](TTopoConfig& w) { w.projectClose->click(); }},
      {"recent project", [](TTopoConfig& w) { w.ProjectMenu->find("file1")->click(); }},
      {"select another radio", [](TTopoConfig& w) { w.activeGroup.mouseDown(1); }},
      {"Exit", [](TTopoConfig& w) { w.projectExit->click(); }},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    c.run(w());
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kSaveQuestion, refused}));
    EXPECT_EQ(w().caption(), "PlantWave: " + file.string());
    ASSERT_NE(list().currentRadioEntry(), nullptr);
    EXPECT_EQ(list().currentRadioEntry()->radioID, 0);
    EXPECT_EQ(w().panel.retries.text(), "44");
    EXPECT_EQ(w().panel.newRadio.caption(), "Save Radio");
    EXPECT_FALSE(program_->application().terminated());
  }
  EXPECT_EQ(value(file, "Radio0", "Retries"), "(absent)");

  // The read ends: the same Yes saves.
  w().hideTransferProgress();
  ASSERT_TRUE(w().panel.newRadio.enabled());
  dialogs.clear();
  dialogs.answer(Answer::Yes);
  w().projectClose->click();
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kSaveQuestion}));
  EXPECT_EQ(value(file, "Radio0", "Retries"), "44");
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
}

// The keyboard moves the list's highlight without making its radio current; the popup's
// "&Delete" then acts on the highlighted row, after a question naming it.
TEST_F(ProjectCommandsTest, DeleteRemovesTheHighlightedRadioAfterAQuestionNamingIt) {
  const fs::path file = path("site.Z70");
  writeFile(file, program() + radio(0, "A", "Master") + radio(1, "B", "Slave") +
                      radio(2, "C", "Slave"));
  startProgram();
  load(file);
  ASSERT_EQ(list().currentRadioEntry()->radioName, "A");
  w().panel.retries.setText("33");      // an edit of the current radio, not yet saved
  w().activeGroup.setSelectedIndex(2);  // the arrow keys' highlight
  const std::string question =
      "Delete the radio \"C\" (Radio ID 2) and its settings from the project?";

  dialogs.clear();
  dialogs.answer(Answer::No);
  w().Delete1->click();
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{question}));
  EXPECT_EQ(IniFile(file).readSections(),
            (std::vector<std::string>{"Program", "Radio0", "Radio1", "Radio2"}));
  EXPECT_EQ(rows().size(), 3u);

  dialogs.clear();
  dialogs.answer(Answer::Yes);
  w().Delete1->click();
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{question}));
  EXPECT_EQ(IniFile(file).readSections(),
            (std::vector<std::string>{"Program", "Radio0", "Radio1"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"A/0/3/11", "B/1/4/11"}));
  // The current radio and its edit stay, highlighted again.
  ASSERT_NE(list().currentRadioEntry(), nullptr);
  EXPECT_EQ(list().currentRadioEntry()->radioName, "A");
  EXPECT_EQ(w().activeGroup.selectedIndex(), 0);
  EXPECT_EQ(w().panel.retries.text(), "33");
  EXPECT_EQ(w().panel.newRadio.caption(), "Save Radio");

  // The highlighted current radio goes and the next one is shown.
  dialogs.clear();
  dialogs.answer(Answer::Yes);
  w().Delete1->click();
  EXPECT_EQ(dialogs.texts(),
            (std::vector<std::string>{
                "Delete the radio \"A\" (Radio ID 0) and its settings from the project?"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"B/1/4/11"}));
  ASSERT_NE(list().currentRadioEntry(), nullptr);
  EXPECT_EQ(list().currentRadioEntry()->radioName, "B");
  EXPECT_EQ(w().panel.radioName.text(), "B");
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace z70::test
