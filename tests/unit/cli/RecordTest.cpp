// The command line's radio record: its text forms and its way into and out of a radio's
// settings.

#include <gtest/gtest.h>

#include <sstream>

#include "project/RadioRecord.h"
#include "project/RecordSettings.h"
#include "fakes/FixedClock.h"

namespace z70 {
namespace {

using Entries = std::vector<TradioRecord::Entry>;

TEST(RecordText, ReadsIniAndJsonAndRefusesWhatIsNeither) {
  const struct {
    const char* text;
    Entries entries;
    const char* problem;
  } cases[] = {
      {"[Radio]\n; comment\n# too\n\nRetries = 12\nRadio Mode=Slave\r\n",
       {{"Retries", "12"}, {"Radio Mode", "Slave"}},
       ""},
      {"retries=1\nRETRIES=2\n", {{"retries", "2"}}, ""},  // one name, the last value
      {"Radio Name=a=b\n", {{"Radio Name", "a=b"}}, ""},
      {"  {\"Retries\": 12, \"s30\": \"902.7\"}", {{"Retries", "12"}, {"s30", "902.7"}}, ""},
      {"Retries\n", {}, "line 1 is not name=value: Retries"},
      {"=5\n", {}, "line 1 is not name=value: =5"},
      {"{\"Retries\": true}", {}, "the value of \"Retries\" is neither a text nor a whole number"},
      {"[1, 2]", {}, "the JSON is not an object of names and values"},
      {"{\"Retries\": ", {}, "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TrecordParse parsed = parseRecord(c.text);
    if (std::string(c.problem).empty()) {
      ASSERT_TRUE(parsed.record) << parsed.problem;
      EXPECT_EQ(parsed.record->entries(), c.entries);
    } else {
      EXPECT_FALSE(parsed.record);
      EXPECT_EQ(parsed.problem.rfind(c.problem, 0), 0u) << parsed.problem;
    }
  }
}

TEST(RecordText, EveryFormatReadsBackOrLinesUp) {
  TradioRecord r;
  r.set("Radio Mode", "Master");
  r.set("s30", "");
  r.set("Radio Name", "quote \" and, comma");
  for (TrecordFormat f : {TrecordFormat::Ini, TrecordFormat::Json}) {
    const TrecordParse back = parseRecord(formatRecord(r, f));
    ASSERT_TRUE(back.record) << back.problem;
    EXPECT_EQ(back.record->entries(), r.entries());
  }
  EXPECT_EQ(formatRecord(r, TrecordFormat::Text),
            "Radio Mode  Master\ns30         \nRadio Name  quote \" and, comma\n");
}

TEST(RecordText, NamesMatchWhateverTheirCaseBlanksDashesAndUnderscores) {
  EXPECT_TRUE(TradioRecord::sameName("Radio Mode", "radio-mode"));
  EXPECT_TRUE(TradioRecord::sameName("ReTX Broadcasts", "RETX_BROADCASTS"));
  EXPECT_FALSE(TradioRecord::sameName("Radio ID", "Radio Mode"));
  const TrecordParse parsed = parseAssignments({"radio_mode=Master", "Radio Mode=Slave"});
  ASSERT_TRUE(parsed.record);
  EXPECT_EQ(parsed.record->entries(), (Entries{{"radio_mode", "Slave"}}));
}

class RecordPanelTest : public ::testing::Test {
 protected:
  // A radio's values as the command line starts from them.
  TradioRecord values = recordValues(factorySettings());

  std::vector<std::string> apply(const std::vector<std::string>& assignments,
                                 std::int32_t type = rtIoExpansion) {
    const TrecordParse parsed = parseAssignments(assignments);
    return applyRecord(*parsed.record, values, type);
  }
  std::string value(const std::string& name, std::int32_t type = rtIoExpansion) {
    return printedRecord(values, type).find(name).value_or("(absent)");
  }
  // What a write of the values sends to parameter parmNo.
  std::string sent(std::int32_t parmNo) {
    const test::FixedClock clock;
    return writeSettings(values, rtIoExpansion, clock).writeText(parmNo, false);
  }
};

TEST_F(RecordPanelTest, SelectorsTakeTheirProjectTextOrTheirEntryInAnyCase) {
  const struct {
    const char* given;
    const char* name;
    const char* shown;
  } cases[] = {
      {"Roaming=Master ID", "Roaming", "No"},
      {"Roaming=yes", "Roaming", "Yes"},
      {"roaming=allowed", "Roaming", "Yes"},
      {"Handshaking=Hardware", "Handshaking", "Yes"},
      {"parity=odd", "Parity", "Odd"},
      {"Auto-Routing=modbus rtu", "Auto-Routing", "MODBUS RTU"},
      {"Data Bits=7", "Data Bits", "7"},
      {"RF Band=4", "RF Band", "4"},
      {"Baud rate=19200", "Baud rate", "19200"},
      {"Emulation Mode=Modicon PLC", "Emulation Mode", "Modicon PLC"},
      {"Sleep Mode=programmable", "Sleep Mode", "Programmable"},
      {"Main Serial Port=485", "Main Serial Port", "485"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_TRUE(apply({c.given}).empty());
    EXPECT_EQ(value(c.name), c.shown);
  }
}

TEST_F(RecordPanelTest, ARefusedValueSaysWhyAndLeavesTheControlAsItWas) {
  const struct {
    const char* given;
    const char* name;
    const char* problem;
  } cases[] = {
      {"Retries=256", "Retries", "Retries: \"256\" is not a number from 0 to 255"},
      {"Retries=-1", "Retries", "Retries: \"-1\" is not a number from 0 to 255"},
      {"Parity=Mark", "Parity", "Parity: \"Mark\" is not one of None, Even, Odd"},
      {"RF Band=5", "RF Band", "RF Band: \"5\" is not one of 1, 2, 3, 4"},
      {"Baud rate=1234", "Baud rate", "Baud rate: \"1234\" is not one of"},
      {"s31=928.1", "s31", "s31: \"928.1\" is not a frequency from 902.2 to 927.7 MHz"},
      // The program's dialog holds the band from 902.2 to 927.7 MHz only.
      {"s31=902.1", "s31", "s31: \"902.1\" is not a frequency"},
      {"s31=927.8", "s31", "s31: \"927.8\" is not a frequency"},
      // The radio's own units are no MHz: never read as 902.7 nor as an unused slot.
      {"s31=9027", "s31", "s31: \"9027\" is not a frequency"},
      {"s31=0", "s31", "s31: \"0\" is not a frequency"},
      {"s31=902.75", "s31", "s31: \"902.75\" is not a frequency"},
      {"s31=901.9", "s31", "s31: \"901.9\" is not a frequency"},
      {"Radio OFF Time=ten", "Radio OFF Time", "Radio OFF Time: \"ten\" is not a whole number"},
      {"Start Time=7:00", "Start Time", "Start Time: \"7:00\" is not a time hh:mm"},
      {"Radio Type=Z80", "Radio Type", "Radio Type: \"Z80\" is not one of QVE Z70, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string before = value(c.name);
    const auto problems = apply({c.given});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    EXPECT_EQ(value(c.name), before);
  }
}

TEST_F(RecordPanelTest, BlockedFrequenciesTakeTheBandEdgesAndAnEmptySlot) {
  EXPECT_TRUE(apply({"s30=902.2", "s31=927.7", "s32=915", "s33="}).empty());
  EXPECT_EQ(value("s30"), "902.2");
  EXPECT_EQ(value("s31"), "927.7");
  EXPECT_EQ(value("s32"), "915");
  EXPECT_EQ(value("s33"), "");
  // As the radio takes them: 100 kHz units, an empty slot as 0.
  EXPECT_EQ(sent(30), "9022");
  EXPECT_EQ(sent(32), "9150");
  EXPECT_EQ(sent(33), "0");
}

TEST_F(RecordPanelTest, OnlyATypeZeroRadioHasIoExpansionKeys) {
  const auto problems = apply({"PLC Address=3"}, rtV2);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "PLC Address: only a QVE Z70 radio has it");
  EXPECT_EQ(value("PLC Address", rtV2), "(absent)");
  EXPECT_TRUE(apply({"PLC Address=3"}).empty());
  EXPECT_EQ(value("PLC Address"), "3");
}

TEST_F(RecordPanelTest, TheRecordNamesTheRadioTypeAndEveryParameterOnce) {
  std::int32_t type = rtV2;
  const TrecordParse parsed = parseAssignments({"radio type=qve z70"});
  EXPECT_TRUE(applyRecord(*parsed.record, values, type).empty());
  EXPECT_EQ(type, rtIoExpansion);
  const TradioRecord record = printedRecord(values, type);
  const auto names = recordNames();
  ASSERT_EQ(record.entries().size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(record.entries()[i].name, names[i]);
  EXPECT_EQ(record.entries()[0].value, "QVE Z70");
}

}  // namespace
}  // namespace z70
