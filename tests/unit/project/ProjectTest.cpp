/*
 * Runs Tproject on INI files in a temporary folder: a test puts a file text, opens it, changes the
 * panel or hands in radio replies, then compares the file's bytes or keys. The window's panel is
 * shared state: opening fills it and a save takes its values from it, so the tests set controls
 * after opening. Replies given to storeReply wait until flushReplies, another radio's reply or an
 * access through the project brings them to the file. Destroying an open project writes the group
 * keys, so whole-file comparisons come before that.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "unit/project/ProjectFixture.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

// The variable exists only so that the registration runs during static initialization, before the
// tests start. Google Test owns the environment object and calls its TearDown after the last test,
// when the files of the whole run have been gathered.
const auto* const kPeerCheck = ::testing::AddGlobalTestEnvironment(new PeerCheckEnvironment);

TEST_F(ProjectTest, OpeningReadsTheGroupKeysAsTheProgramsInput) {
  // Each value differs from the default the next test expects (12 against 0, 20 against 1200, "No"
  // against "Yes"), so a key that was not read would show up.
  put(program() +
      "[Project]\r\nGroup ID=12\r\nSecurity ID=400\r\nRF Band=3\r\nFlush Time=20\r\n"
      "ReTX Broadcasts=No\r\nRepeaters=Yes\r\n");
  open();
  EXPECT_EQ(window_.panel.groupID.text(), "12");
  EXPECT_EQ(window_.panel.securityID.text(), "400");
  EXPECT_EQ(window_.panel.rfband.text(), "3");
  EXPECT_EQ(window_.panel.flushTime.text(), "20");
  EXPECT_EQ(shown(window_.panel.reTXBroadcasts), "No");
  EXPECT_EQ(shown(window_.panel.repeaters), "Yes");
  // The window is told once that filling begins and once that it has ended, in that order.
  EXPECT_EQ(window_.filling, (std::vector<bool>{true, false}));
  EXPECT_EQ(window_.caption, "PlantWave: " + path().string());
}

TEST_F(ProjectTest, AbsentGroupKeysReadAsTheirDefaults) {
  put(program());
  open();
  // A file without the key shows group 0, while an untitled project starts with group 1.
  EXPECT_EQ(window_.panel.groupID.text(), "0");
  EXPECT_EQ(window_.panel.securityID.text(), "0");
  EXPECT_EQ(window_.panel.rfband.text(), "1");
  EXPECT_EQ(window_.panel.flushTime.text(), "1200");
  EXPECT_EQ(shown(window_.panel.reTXBroadcasts), "Yes");
  EXPECT_EQ(shown(window_.panel.repeaters), "No");
}

TEST_F(ProjectTest, UntitledProjectTakesTheNewProjectValuesAndTouchesNoFile) {
  // Set beforehand so that the constructor has something to clear. A flag left over from an
  // earlier project would let a close write that project's blocked values.
  window_.parms.blockedLoaded = true;
  project_ = std::make_unique<Tproject>(window_, plantWaveNames());
  EXPECT_EQ(window_.panel.groupID.text(), "1");
  EXPECT_EQ(window_.panel.flushTime.text(), "1200");
  EXPECT_EQ(shown(window_.panel.reTXBroadcasts), "Yes");
  EXPECT_EQ(window_.caption, "PlantWave");
  EXPECT_FALSE(window_.parms.blockedLoaded);
  EXPECT_FALSE(project_->hasFile());
  EXPECT_FALSE(project_->close().ok == false);  // nothing to write
  EXPECT_FALSE(project_->saveGroupParms());     // nowhere to write
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ProjectTest, FileOfAnotherProductIsRefusedAndNothingIsLoaded) {
  // The product line alone decides: the first text holds a complete radio section and is still
  // refused.
  const char* cases[] = {
      "[Program]\r\nProduct=VOR-MESH\r\n[Radio1]\r\nRetries=3\r\n",
      "[Program]\r\nProduct=plantwave\r\n",  // the product is compared letter for letter
      "[Project]\r\nGroup ID=3\r\n",         // no "Program" section
      "",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    put(text);
    // A marker: an accepted open sets the caption, so an unchanged one shows that the refused file
    // did not reach the window.
    window_.caption = "before";
    EXPECT_EQ(openProjectFile(window_, plantWaveNames(), path()), nullptr);
    EXPECT_EQ(window_.caption, "before");
    // The file keeps its bytes, whereas closing an accepted project would have added the group
    // keys.
    EXPECT_EQ(get(), text);
  }
  EXPECT_EQ(kOpenFailedMessage, "Failed to open the project file!");
}

TEST_F(ProjectTest, NewProjectWritesProgramFirst) {
  // No file exists yet. This constructor takes the path as it is, while openProjectFile demands a
  // matching product in the file.
  project_ = std::make_unique<Tproject>(window_, plantWaveNames(), path());
  ASSERT_TRUE(project_->writeProgramInfo());
  // The whole text is compared: writing the program section brings no group keys along, so
  // "Program" stands first in the file.
  EXPECT_EQ(get(), "[Program]\r\nProduct=PlantWave\r\nVersion=revision 2.10\r\n");
  EXPECT_TRUE(project_->productMatches());
}

TEST_F(ProjectTest, ClosingWritesGroupKeysAndLoadedBlockedFrequencies) {
  // Group keys are written in all three cases; the blocked values need both the loaded flag and a
  // layout other than the local one.
  struct Case {
    const char* name;
    bool loaded;
    TconfigMode mode;
    bool blockedWritten;
  };
  const Case cases[] = {
      {"not loaded", false, cfgProject, false},
      {"loaded", true, cfgProject, true},
      {"loaded in the local layout", true, cfgLocal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // s30 starts with a value the window does not hold, so 915.0 afterwards means the close left
    // the key alone and 902.7 means it wrote it.
    put(program() + "[Project]\r\ns30=915.0\r\n");
    open();
    window_.panel.groupID.setText("7");
    window_.mode = c.mode;
    window_.parms.blockedLoaded = c.loaded;
    // Twelve slots go to the keys s30 to s41: the first value belongs to s30 and the last, 927.9,
    // to s41.
    window_.parms.blockedValues = {"902.7", "", "", "", "", "", "", "", "", "", "", "927.9"};
    ASSERT_TRUE(project_->close());
    project_.reset();  // does not write again
    IniFile ini(path());
    EXPECT_EQ(ini.readString("Project", "Group ID", ""), "7");
    EXPECT_EQ(ini.readString("Project", "s30", ""), c.blockedWritten ? "902.7" : "915.0");
    EXPECT_EQ(ini.readString("Project", "s41", "(absent)"),
              c.blockedWritten ? "927.9" : "(absent)");
    // window_ serves all cases, so the mode is put back before the next open.
    window_.mode = cfgProject;
  }
}

TEST_F(ProjectTest, GroupKeysAreWrittenInTheirOrder) {
  put(program());
  open();
  window_.panel.groupID.setText("5");
  // "Yes" is entry 0 and "No" entry 1 of this selector, hence "ReTX Broadcasts=No" below.
  window_.panel.reTXBroadcasts.setItemIndex(1);
  ASSERT_TRUE(project_->saveGroupParms());
  // Comparing the full text fixes both the order of the six keys and their place after the
  // "Program" section. Values nobody touched are written too, as the defaults that opening put
  // into the panel.
  EXPECT_EQ(get(), program() +
                       "[Project]\r\nGroup ID=5\r\nSecurity ID=0\r\nRF Band=1\r\n"
                       "Flush Time=1200\r\nReTX Broadcasts=No\r\nRepeaters=No\r\n");
}

TEST_F(ProjectTest, BlockedValuesReadEmptyWhenAbsent) {
  put(program() + "[Project]\r\ns30=902.7\r\ns35=910.1\r\n");
  // The slot is the key's number less 30: s35 is read into values[5].
  const auto values = open().readBlockedValues();
  EXPECT_EQ(values[0], "902.7");
  EXPECT_EQ(values[5], "910.1");
  EXPECT_EQ(values[1], "");
  EXPECT_EQ(values[11], "");
}

TEST_F(ProjectTest, PollArrayListsRadiosInIdOrderWithTheirTypes) {
  put(program() + "[Radio254]\r\nRadio Model=\r\n[Radio0]\r\nRadio Model=WQX-Z70\r\n" +
      "[Radio7]\r\nRetries=2\r\n");
  Tproject& p = open();
  // The list is sorted by number although the file has 254 first. The second figure is the type:
  // the name WQX-Z70 gives 0, an absent "Radio Model" gives 1 and an empty one gives 2.
  EXPECT_EQ(p.getPollArray(), (TpollArray{{0, 0}, {7, 1}, {254, 2}}));
  p.removeRadio(7);
  EXPECT_EQ(p.getPollArray(), (TpollArray{{0, 0}, {254, 2}}));
  put(program());
  // open() replaces project_, which destroys the first project. From here on p refers to nothing
  // and only the new reference may be used.
  Tproject& empty = open();
  EXPECT_TRUE(empty.getPollArray().empty());
}

TEST_F(ProjectTest, SavingUnderAnIdAnotherRadioHoldsIsRefusedAndChangesNothing) {
  put(program() + "[Radio3]\r\nRadio Name=Alpha\r\n[Radio4]\r\nRadio Name=Beta\r\n");
  Tproject& p = open();
  Tradio& beta = *p.radio(4);
  const std::string before = get();
  // The ID in the panel is the one a save aims for; beta itself still carries 4, the slot it is
  // filed under.
  window_.panel.radioID.setText("3");
  const TprojectResult r = p.saveRadio(beta);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.message,
            "Radio ID 3 is already used by the radio \"Alpha\". Choose another Radio ID.");
  EXPECT_EQ(get(), before);
  // The conflict is found before anything moves: the object stays in slot 4 with its old ID, and
  // Alpha keeps slot 3.
  EXPECT_EQ(p.radio(4), &beta);
  EXPECT_EQ(beta.radioID, 4);
  EXPECT_EQ(p.radio(3)->radioName, "Alpha");
  // Renumbering without a save obeys the same rule and leaves the file as it was.
  EXPECT_FALSE(p.renumberRadio(beta));
  EXPECT_EQ(get(), before);
}

TEST_F(ProjectTest, SavingARenumberedRadioMovesItsSection) {
  for (TconfigMode mode : {cfgProject, cfgDiscovery}) {
    SCOPED_TRACE(mode);
    put(program() + "[Radio3]\r\nRadio Name=Alpha\r\nPLC Address=8\r\n[Radio5]\r\nRetries=1\r\n");
    window_.mode = mode;
    Tproject& p = open();
    Tradio& alpha = *p.radio(3);
    window_.panel.radioID.setText("9");
    ASSERT_TRUE(p.saveRadio(alpha));
    EXPECT_EQ(p.radio(3), nullptr);
    // The same object moves from slot 3 to slot 9, so a reference taken before the save still
    // holds.
    EXPECT_EQ(p.radio(9), &alpha);
    EXPECT_EQ(alpha.radioID, 9);
    // Read while the project is still open, since closing it would add a "Project" section to the
    // list below.
    IniFile ini(path());
    // The file holds exactly the project's radios.
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Program", "Radio5", "Radio9"}));
    EXPECT_EQ(ini.readString("Radio9", "Radio Name", ""), "Alpha");
    EXPECT_EQ(ini.readString("Radio9", "Radio ID", ""), "9");
    // Closed before the next round puts its file. Otherwise open() would destroy this project
    // after reading the new file, and its closing writes would add "Project" to that file's
    // sections.
    project_.reset();
  }
}

TEST_F(ProjectTest, RenumberingMovesTheSlotAndErasesTheOldSection) {
  put(program() + "[Radio3]\r\nRadio Name=Alpha\r\n");
  Tproject& p = open();
  Tradio& alpha = *p.radio(3);
  // Leading zeros do not matter: "009" is taken as the number 9 and names slot 9.
  window_.panel.radioID.setText("009");
  ASSERT_TRUE(p.renumberRadio(alpha));
  EXPECT_EQ(p.radio(9), &alpha);
  // savedID follows the radio to its new section, and section 3 is gone from the file.
  EXPECT_EQ(alpha.savedID, 9);
  EXPECT_FALSE(p.radioSectionExists(3));
  // One above the highest radio ID. The message quotes the text as typed and gives the range.
  window_.panel.radioID.setText("255");
  EXPECT_EQ(p.renumberRadio(alpha).message, "The Radio ID \"255\" is not a number from 0 to 254.");
}

TEST_F(ProjectTest, DeletingARadioErasesItsSection) {
  put(program() + "[Radio3]\r\nRadio Name=Alpha\r\n[Radio4]\r\nRadio Name=Beta\r\n");
  Tproject& p = open();
  ASSERT_TRUE(p.deleteRadio(3));
  EXPECT_EQ(p.radio(3), nullptr);
  // The other sections keep their bytes, and deleting does not write the group keys.
  EXPECT_EQ(get(), program() + "[Radio4]\r\nRadio Name=Beta\r\n");
}

// One reply and the text it must leave under a key of section "Radio6". Number and text are both
// handed over because neither is enough alone: for pnProtocol, "0" and "MODBUS" both come with the
// value 0, yet mean "Disable" and "MODBUS RTU".
struct ReplyCase {
  std::int32_t parmNo;
  std::int32_t value;  // the reply's numeric value (0 when not all digits)
  const char* text;
  const char* key;
  const char* expected;
};

TEST_F(ProjectTest, RadioRepliesAreRecordedAsWhatTheRadioSaid) {
  // Values without an entry of their own still get a text: 9 data bits are filed as 7, 3 stop bits
  // as 2, and protocol 7 as "MODBUS RTU". pnEmulationMode appears twice because one reply writes
  // two keys, the emulation and the radio model.
  const ReplyCase cases[] = {
      {pnRoaming, 0, "NO", "Roaming", "No"},  // not "Yes": the reply says not allowed
      {pnRoaming, 0, "YES", "Roaming", "Yes"},
      {pnRadioMode, 0, "MSTR", "Radio Mode", "Master"},
      {pnRadioMode, 0, "SLAVE", "Radio Mode", "Slave"},
      {pnRadioMode, 0, "RPTR", "Radio Mode", "Repeater"},
      {pnRetries, 12, "12", "Retries", "12"},
      {pnBaudRate, 19200, "19200", "Baud rate", "19200"},
      {pnDataBits, 8, "8", "Data Bits", "8"},
      {pnDataBits, 9, "9", "Data Bits", "7"},
      {pnStopBits, 1, "1", "Stop Bits", "1"},
      {pnStopBits, 3, "3", "Stop Bits", "2"},
      {pnParity, 0, "NONE", "Parity", "None"},
      {pnParity, 0, "EVEN", "Parity", "Even"},
      {pnParity, 0, "ODD", "Parity", "Odd"},
      {pnHandShaking, 0, "NONE", "Handshaking", "No"},
      {pnHandShaking, 0, "HW", "Handshaking", "Yes"},
      {pnProtocol, 0, "0", "Auto-Routing", "Disable"},
      {pnProtocol, 2, "2", "Auto-Routing", "Allen Bradley DF1"},
      {pnProtocol, 7, "7", "Auto-Routing", "MODBUS RTU"},
      {pnProtocol, 0, "MODBUS", "Auto-Routing", "MODBUS RTU"},
      {pnBufferMode, 0, "CHAR", "Buffer Mode", "Character"},
      {pnBufferMode, 0, "PACKET", "Buffer Mode", "Packet"},
      {pnEmulationMode, 2, "2", "Emulation Mode", "Modicon PLC"},
      {pnEmulationMode, 2, "2", "Radio Model", "WQX-Z70"},
      {pnPlcAddress, 9, "9", "PLC Address", "9"},
      {pnMainSerialPort, 485, "485", "Main Serial Port", "485"},
      {pnSleepMode, 1, "1", "Sleep Mode", "Wakeup on PLC poll"},
      {pnStartTime, 0, "07:15", "Start Time", "07:15"},
      {pnOnTimer, 10, "10", "Radio ON Time", "10"},
      {pnOffTimer, 90, "90", "Radio OFF Time", "90"},
  };
  put(program());
  Tproject& p = open();
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.parmNo) + " " + c.text);
    ASSERT_TRUE(p.storeReply(6, c.parmNo, c.value, c.text));
    // The reply would otherwise wait in the project, and the IniFile below reads the disk without
    // passing through it.
    ASSERT_TRUE(p.flushReplies());
    EXPECT_EQ(IniFile(path()).readString("Radio6", c.key, "(absent)"), c.expected);
  }
}

// The list of parameters kept per radio and the writer of replies agree: each kept parameter's
// reply is filed in its radio's section, any other parameter's reply in none.
TEST_F(ProjectTest, ARadiosReplyIsFiledExactlyForTheParametersKeptPerRadio) {
  put(program());
  Tproject& p = open();
  // The range runs five numbers past pnOffTimer, so the two sides must also agree on numbers
  // beyond it.
  for (std::int32_t parmNo = pnIdentification; parmNo <= pnOffTimer + 5; ++parmNo) {
    SCOPED_TRACE(parmNo);
    // A used section would look filed whatever the new reply did. A fresh one also has no
    // "Roaming" key, and in that state both master replies are stored, as the master ID test
    // shows.
    const std::int32_t radioID = parmNo + 2;  // a section of its own for each
    ASSERT_TRUE(p.storeReply(radioID, parmNo, 1, "1"));
    ASSERT_TRUE(p.flushReplies());
    const bool filed =
        !IniFile(path()).readSectionValues("Radio" + std::to_string(radioID)).empty();
    EXPECT_EQ(filed, keptPerRadio(parmNo));
  }
}

TEST_F(ProjectTest, RepliesWriteNothingInTheLocalLayoutOrWhenEmpty) {
  put(program());
  Tproject& p = open();
  // The layout is looked at when the reply arrives. Dropping a reply counts as success, so the
  // call still returns true.
  window_.mode = cfgLocal;
  ASSERT_TRUE(p.storeReply(6, pnRetries, 3, "3"));
  window_.mode = cfgProject;
  ASSERT_TRUE(p.storeReply(6, pnRetries, 0, ""));
  ASSERT_TRUE(p.storeReply(6, pnSleepMode, 5, "5"));  // no text for it
  EXPECT_EQ(get(), program());
}

TEST_F(ProjectTest, MasterIdReplyIsStoredOnlyWhereItIsTheBoundMaster) {
  // Two replies compete for the key "Master ID", and "Roaming" picks between them: with "No" the
  // pnMasterID reply is stored, while pnAttachedMaster is not. An absent key lets either one
  // through.
  put(program() + "[Radio1]\r\nRoaming=No\r\n[Radio2]\r\nRoaming=Yes\r\n");
  Tproject& p = open();
  ASSERT_TRUE(p.storeReply(1, pnMasterID, 4, "4"));
  ASSERT_TRUE(p.storeReply(2, pnMasterID, 5, "5"));
  ASSERT_TRUE(p.storeReply(3, pnMasterID, 6, "6"));        // roaming absent: "No"
  ASSERT_TRUE(p.storeReply(4, pnAttachedMaster, 7, "7"));  // roaming absent: "Yes"
  // Radio 1 does not roam, so this reply must not replace the 4 stored for it above.
  ASSERT_TRUE(p.storeReply(1, pnAttachedMaster, 8, "8"));
  ASSERT_TRUE(p.flushReplies());
  IniFile ini(path());
  EXPECT_EQ(ini.readString("Radio1", "Master ID", "-"), "4");
  EXPECT_EQ(ini.readString("Radio2", "Master ID", "-"), "-");
  EXPECT_EQ(ini.readString("Radio3", "Master ID", "-"), "6");
  EXPECT_EQ(ini.readString("Radio4", "Master ID", "-"), "7");
}

// A read delivers a radio's values one by one; they reach the file together, in one atomic
// write, when the next radio reports or the transfer ends, and anything that reads or writes
// the file through the project sees them first.
TEST_F(ProjectTest, OneRadiosRepliesReachTheFileInOneWrite) {
  put(program() + "[Radio1]\r\nRoaming=Yes\r\n");
  Tproject& p = open();
  const auto inode = [this] {
    struct stat st {};
    ::stat(path().c_str(), &st);
    return st.st_ino;  // each atomic replace is a new file
  };
  const auto before = inode();
  ASSERT_TRUE(p.storeReply(1, pnRoaming, 0, "NO"));
  ASSERT_TRUE(p.storeReply(1, pnMasterID, 4, "4"));  // bound: the kept-back roaming says No
  ASSERT_TRUE(p.storeReply(1, pnRetries, 9, "9"));
  // Three replies have come in and the file has not been replaced once; the direct read below
  // finds no "Retries" either.
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(IniFile(path()).readString("Radio1", "Retries", "(absent)"), "(absent)");
  // The next radio's first reply writes the first radio's.
  ASSERT_TRUE(p.storeReply(2, pnRetries, 3, "3"));
  EXPECT_NE(inode(), before);
  IniFile ini(path());
  EXPECT_EQ(ini.readString("Radio1", "Roaming", ""), "No");
  EXPECT_EQ(ini.readString("Radio1", "Master ID", ""), "4");
  EXPECT_EQ(ini.readString("Radio1", "Retries", ""), "9");
  // Only the first radio's replies were written. Radio 2's own reply is now the one that waits.
  EXPECT_EQ(ini.readString("Radio2", "Retries", "(absent)"), "(absent)");
  // Reads through the project see what is kept back.
  EXPECT_TRUE(p.radioSectionExists(2));
  // The question about the section above wrote out what was waiting. The same ini object now
  // returns the new value, so it does not keep the text it read before.
  EXPECT_EQ(ini.readString("Radio2", "Retries", "(absent)"), "3");
}

TEST_F(ProjectTest, SavingARadioAfterItsRepliesKeepsWhatTheUserSaved) {
  put(program() + "[Radio3]\r\nRadio Name=Alpha\r\n");
  Tproject& p = open();
  // Fills the panel from radio 3, so that the save below writes this radio's values with just the
  // retries changed.
  p.radio(3)->getParms();
  ASSERT_TRUE(p.storeReply(3, pnRetries, 9, "9"));
  window_.panel.retries.setText("21");
  ASSERT_TRUE(p.saveRadio(*p.radio(3)));
  EXPECT_EQ(IniFile(path()).readString("Radio3", "Retries", ""), "21");
  // The save must leave no older reply waiting: a 9 written now would undo the user's 21.
  ASSERT_TRUE(p.flushReplies());
  EXPECT_EQ(IniFile(path()).readString("Radio3", "Retries", ""), "21");
}

TEST_F(ProjectTest, EmulationReplyMakesTheReportingRadioTypeZeroNotTheShownOne) {
  // Neither section has a "Radio Model" key, so both radios start as type 1.
  put(program() + "[Radio3]\r\nRetries=1\r\n[Radio5]\r\nRetries=1\r\n");
  Tproject& p = open();
  p.radio(5)->getParms();
  p.radio(3)->getParms();  // the panel shows radio 3
  ASSERT_TRUE(p.storeReply(5, pnEmulationMode, 1, "1"));
  // The reply changes the radio object at once, with no flush. It goes by the radio ID in the
  // reply, not by the radio in the panel, whose type and selector stay as they were.
  EXPECT_EQ(p.radio(5)->radioType, 0);
  EXPECT_EQ(p.radio(3)->radioType, 1);
  EXPECT_EQ(shown(window_.panel.radioType), "WQ(D)-Z70");
  EXPECT_EQ(p.getPollArray(), (TpollArray{{3, 1}, {5, 0}}));
}

TEST_F(ProjectTest, RadioThatReportsItsIdIsNamedOnlyWhenUnnamed) {
  put(program() + "[Radio7]\r\nRadio Name=...\r\n[Radio8]\r\nRadio Name=Pump\r\n");
  Tproject& p = open();
  // Radio 7 holds the placeholder "...", 8 has a name, and 42 and 254 have no section. The call
  // succeeds for all four, and the number in a new name is padded to three digits.
  for (std::int32_t id : {7, 8, 42, 254}) ASSERT_TRUE(p.nameUnnamedRadio(id));
  IniFile ini(path());
  EXPECT_EQ(ini.readString("Radio7", "Radio Name", ""), "Radio 007");
  EXPECT_EQ(ini.readString("Radio7", "Radio ID", ""), "7");
  EXPECT_EQ(ini.readString("Radio8", "Radio Name", ""), "Pump");
  // For a radio that has a name nothing is written, not even its ID.
  EXPECT_EQ(ini.readString("Radio8", "Radio ID", "(absent)"), "(absent)");
  EXPECT_EQ(ini.readString("Radio42", "Radio Name", ""), "Radio 042");
  EXPECT_EQ(ini.readString("Radio254", "Radio Name", ""), "Radio 254");
  EXPECT_TRUE(p.radioNamed(7));
  EXPECT_FALSE(p.radioNamed(9));
}

TEST_F(ProjectTest, ValuesReadFromTheFileAreRangeChecked) {
  put(program() +
      "[Project]\r\nGroup ID=64\r\nSecurity ID=12\r\nFlush Time=x\r\n"
      "[Radio4]\r\nRadio ID=4\r\nMaster ID=256\r\nRetries=-1\r\n[Radio5]\r\nRetries=255\r\n");
  // Opening accepts values outside their ranges; they are reported only when asked for.
  Tproject& p = open();
  // One entry for each bad value, quoting the text from the file. Security ID 12 is in range, and
  // the absent RF Band is not reported.
  EXPECT_EQ(p.groupRangeProblems(),
            (std::vector<std::string>{"Group ID: \"64\" is not a number from 1 to 63",
                                      "Flush Time: \"x\" is not a number from 0 to 6553"}));
  EXPECT_EQ(p.radioRangeProblems(4),
            (std::vector<std::string>{"Master ID: \"256\" is not a number from 0 to 255",
                                      "Retries: \"-1\" is not a number from 0 to 255"}));
  // 255 is the upper limit for retries and still counts as in range.
  EXPECT_TRUE(p.radioRangeProblems(5).empty());
}

TEST_F(ProjectTest, FailedWriteNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  put(program() + "[Radio3]\r\nRadio Name=Alpha\r\n");
  Tproject& p = open();
  const std::string before = get();
  ::chmod(path().c_str(), 0444);
  window_.panel.radioID.setText("4");
  // Replacing a file by a rename needs write permission on the folder, not on the file, so the
  // refusal has to come from the file's own read-only mode.
  const TprojectResult r = p.saveRadio(*p.radio(3));
  EXPECT_FALSE(r);
  EXPECT_EQ(r.message, "Cannot write the project file " + path().string() + ": Permission denied");
  EXPECT_EQ(get(), before);
  EXPECT_NE(p.radio(3), nullptr);  // the radio did not move
  EXPECT_EQ(p.radio(4), nullptr);
  EXPECT_EQ(fs::directory_iterator(dir_)->path(), path());  // no temp file left
  ::chmod(path().c_str(), 0644);
  // Closing writes the group keys, so it waits until the file is writable again.
  project_.reset();
}

TEST_F(ProjectTest, WriteIntoARemovedFolderFailsWithTheReason) {
  fs::create_directory(dir_ / "sub");
  writeFile(dir_ / "sub" / "p.Z70", program());
  // Held in a local variable because open() works only with the default path of the fixture.
  auto p = openProjectFile(window_, plantWaveNames(), dir_ / "sub" / "p.Z70");
  ASSERT_NE(p, nullptr);
  fs::remove_all(dir_ / "sub");
  // The folder vanished after opening. The save does not create it again but reports the system's
  // reason together with the full path.
  const TprojectResult r = p->saveGroupParms();
  EXPECT_FALSE(r);
  EXPECT_EQ(r.message, "Cannot write the project file " + (dir_ / "sub" / "p.Z70").string() +
                           ": No such file or directory");
}

}  // namespace
}  // namespace z70::test
