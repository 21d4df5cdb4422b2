// A radio as a TradioSettings in the project: each key's text and the settings' text it
// stands for, a radio's section read and written as a value, and a project without a window.

#include <gtest/gtest.h>

#include "unit/project/ProjectFixture.h"
#include "project/RadioValues.h"

namespace z70::test {
namespace {

TEST(RadioValues, AKeysTextStandsForTheTextAWriteSendsAndReadsBack) {
  const struct {
    std::int32_t parmNo;
    const char* key;   // as the file holds it
    const char* held;  // in the settings
    const char* back;  // the key text the settings give
  } cases[] = {
      {pnRoaming, "Yes", "Y", "Yes"},
      {pnRoaming, "No", "N", "No"},
      {pnRoaming, "maybe", "N", "No"},  // an unknown text reads as the other position
      {pnRadioMode, "Repeater", "R", "Repeater"},
      {pnDataBits, "07", "7", "7"},     // an integer key
      {pnDataBits, "seven", "8", "8"},  // no number: its default
      {pnHandShaking, "Yes", "H", "Yes"},
      {pnProtocol, "Allen Bradley DF1", "2", "Allen Bradley DF1"},
      {pnFlushTime, "45", "450", "45"},  // whole seconds in the file, tenths on the radio
      {pnFlushTime, "0", "0", "0"},
      {pnFlushTime, "", "", ""},  // no value stays no value
      {pnBaudRate, "19 200", "19200", "19200"},
      {pnRetries, "x", "x", "x"},  // a number row keeps what it holds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parmNo) + " " + c.key);
    const TparmRow& row = projectRow(c.parmNo);
    TradioSettings s;
    setKeyText(row, s, c.key);
    EXPECT_EQ(s.text(c.parmNo), c.held);
    EXPECT_EQ(keyText(row, s), c.back);
  }
}

TEST(RadioValues, TheMasterIdIsKeptAsTypedAndSentOnlyWhenTheRadioMayNotRoam) {
  const TparmRow& master = projectRow(pnMasterID);
  const TparmRow& roaming = projectRow(pnRoaming);
  for (const char* roams : {"Yes", "No"}) {
    SCOPED_TRACE(roams);
    TradioSettings s;
    setKeyText(master, s, "4");
    setKeyText(roaming, s, roams);
    bindMasterID(s);
    EXPECT_EQ(keyText(master, s), "4");
    EXPECT_EQ(s.writeText(pnMasterID, false), std::string(roams) == "No" ? "4" : "0");
  }
}

TEST(RadioValues, BlockedFrequenciesAreMegahertzInTheFileAndUnitsOnTheRadio) {
  EXPECT_EQ(blockedUnitsText("902.7"), "9027");
  EXPECT_EQ(blockedUnitsText("915"), "9150");
  EXPECT_EQ(blockedUnitsText(""), "0");
  EXPECT_EQ(blockedKeyText("9027"), "902.7");
  EXPECT_EQ(blockedKeyText("0"), "");
  EXPECT_EQ(blockedKeyText("899"), "");
  // A text that is no frequency of the band is neither scaled nor taken for an unused slot:
  // it stays as it is for the checks to name.
  EXPECT_EQ(blockedUnitsText("9027"), "9027");
  EXPECT_EQ(blockedUnitsText("0"), "0");
  EXPECT_EQ(blockedUnitsText("950.0"), "950.0");
}

TEST_F(ProjectTest, ARadiosSectionReadAsAValueWritesBackByteForByte) {
  const std::string section =
      "[Radio5]\r\nRadio ID=5\r\nRadio Name=Tank\r\nRadio Mode=Repeater\r\nRoaming=No\r\n"
      "Master ID=7\r\nRetries=33\r\nAuto-Routing=MODBUS RTU\r\nBuffer Mode=Packet\r\n"
      "Radio Model=WQX-Z70\r\nEmulation Mode=Modicon PLC\r\nMain Serial Port=485\r\n"
      "Sleep Mode=Wakeup on PLC poll\r\nPLC Address=12\r\nStart Time=07:30\r\n"
      "Radio ON Time=20\r\nRadio OFF Time=300\r\nBaud rate=4800\r\nData Bits=7\r\n"
      "Stop Bits=2\r\nParity=Even\r\nHandshaking=Yes\r\n";
  put(program() + section);
  IniFile file(path());
  const TstoredRadio stored = readRadio(file.readSectionValues("Radio5"), 5, plantWaveNames());
  EXPECT_EQ(stored.name, "Tank");
  EXPECT_EQ(stored.settings.radioType, rtIoExpansion);
  EXPECT_EQ(stored.settings.text(pnMasterID), "7");
  EXPECT_EQ(stored.settings.text(pnEmulationMode), "2");
  EXPECT_EQ(stored.settings.text(pnParity), "E");

  put(program());
  IniFile empty(path());
  IniBatch batch;
  writeRadio("Radio5", stored.settings, stored.name, plantWaveNames(), batch);
  ASSERT_TRUE(empty.apply(batch));
  EXPECT_EQ(get(), program() + section);
}

TEST_F(ProjectTest, AProjectWithoutAWindowReadsAndWritesARadioAsAValue) {
  const std::string text =
      program() +
      "[Project]\r\nGroup ID=12\r\nSecurity ID=300\r\nRF Band=3\r\nFlush Time=45\r\n"
      "ReTX Broadcasts=No\r\nRepeaters=Yes\r\ns30=910.5\r\ns31=\r\ns32=\r\ns33=\r\ns34=\r\n"
      "s35=\r\ns36=\r\ns37=\r\ns38=\r\ns39=\r\ns40=\r\ns41=\r\n"
      "[Radio2]\r\nRadio ID=2\r\nRadio Name=Pump\r\nRadio Mode=Slave\r\nRoaming=Yes\r\n"
      "Master ID=0\r\nRetries=10\r\nAuto-Routing=Disable\r\nBuffer Mode=Character\r\n"
      "Radio Model=WQ(D)-Z70\r\nBaud rate=9600\r\nData Bits=8\r\nStop Bits=1\r\n"
      "Parity=None\r\nHandshaking=No\r\n";
  put(text);
  auto project = openProjectFile(plantWaveNames(), path());
  ASSERT_NE(project, nullptr);
  ASSERT_NE(project->radio(2), nullptr);
  EXPECT_EQ(project->radio(2)->radioName, "Pump");
  TradioSettings s = project->radioSettings(2);
  EXPECT_EQ(s.radioType, rtV2);
  EXPECT_EQ(s.text(pnGroupID), "12");
  EXPECT_EQ(s.text(pnFlushTime), "450");
  EXPECT_EQ(s.text(pnRepeaters), "Y");
  EXPECT_EQ(s.text(pnBlockedFirst), "9105");
  EXPECT_EQ(s.text(pnBlockedFirst + 1), "0");
  EXPECT_EQ(s.text(pnRadioMode), "S");

  // The same value written leaves the file as it was; a change reaches only its key.
  ASSERT_TRUE(project->writeRadioSettings(2, s));
  EXPECT_EQ(get(), text);
  s.set(pnRetries, "44");
  s.set(pnGroupID, "13");
  ASSERT_TRUE(project->writeRadioSettings(2, s));
  ASSERT_TRUE(project->close());
  std::string expected = text;
  expected.replace(expected.find("Group ID=12"), 11, "Group ID=13");
  expected.replace(expected.find("Retries=10"), 10, "Retries=44");
  EXPECT_EQ(get(), expected);

  // A new slot: its section with a name still to come, and the radio in the project.
  s.set(pnRadioID, "3");
  ASSERT_TRUE(project->writeRadioSettings(3, s));
  ASSERT_NE(project->radio(3), nullptr);
  EXPECT_EQ(IniFile(path()).readString("Radio3", "Radio Name", "(absent)"), "...");
  EXPECT_EQ(IniFile(path()).readString("Radio3", "Retries", "(absent)"), "44");
}

}  // namespace
}  // namespace z70::test
