// What a get hands to the command line folded into a TradioSettings: the panel's rules for
// replies, without a panel.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/CliDialogs.h"
#include "project/RecordSettings.h"
#include "cli/SettingsFold.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioTypes.h"

namespace z70 {
namespace {

struct Reply {
  std::int32_t parmNo;
  std::int32_t value;
  std::string text;
};

class SettingsFoldTest : public ::testing::Test {
 protected:
  std::ostringstream err;
  CliDialogs dialogs{err};
  TsettingsFold fold{dialogs};

  // The record value of name after the replies.
  std::string after(const std::vector<Reply>& replies, const std::string& name) {
    fold.reset();
    for (const Reply& r : replies) fold.fold(r.parmNo, r.value, r.text);
    return recordValues(fold.settings()).find(name).value_or("(absent)");
  }
};

TEST_F(SettingsFoldTest, RepliesReadAsThePanelShowsThem) {
  const struct {
    std::vector<Reply> replies;
    const char* name;
    const char* shown;
  } cases[] = {
      {{}, "Retries", "50"},  // the factory values until a reply comes
      {{}, "Group ID", "1"},
      {{{pnRetries, 17, "17"}}, "Retries", "17"},
      {{{pnRadioMode, 0, "MSTR"}}, "Radio Mode", "Master"},
      {{{pnRadioMode, 0, "X"}}, "Radio Mode", "Repeater"},
      {{{pnRoaming, 0, "NO"}, {pnMasterID, 9, "9"}}, "Master ID", "9"},
      {{{pnRoaming, 0, "YES"}, {pnMasterID, 9, "9"}}, "Master ID", "0"},  // roaming: no master
      {{{pnRoaming, 0, "NO"}, {pnAttachedMaster, 4, "4"}}, "Master ID", "4"},
      {{{pnFlushTime, 450, "450"}}, "Flush Time", "45"},
      {{{pnFlushTime, 0, "0"}}, "Flush Time", "0"},
      {{{pnRfBand, 3, "3"}}, "RF Band", "3"},
      {{{pnRfBand, 7, "7"}}, "RF Band", ""},  // no entry: the list clears
      {{{pnBaudRate, 19200, "19200"}}, "Baud rate", "19200"},
      {{{pnBaudRate, 1234, "1234"}}, "Baud rate", "9600"},  // no entry: the list keeps its own
      {{{pnDataBits, 7, "7"}}, "Data Bits", "7"},
      {{{pnBlockedFirst, 9105, "9105"}}, "s30", "910.5"},
      {{{pnBlockedFirst, 0, "0"}}, "s30", ""},
      {{{pnPlcAddress, 42, "42"}}, "PLC Address", "42"},
      {{{pnSleepMode, 2, "2"}}, "Sleep Mode", "Programmable"},
      {{{pnRetries, 0, ""}}, "Retries", "50"},  // an empty reply changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.shown);
    EXPECT_EQ(after(c.replies, c.name), c.shown);
  }
  EXPECT_EQ(err.str(), "");
}

TEST_F(SettingsFoldTest, AReplyThatCannotBeShownIsSaidAndLeavesNoValue) {
  EXPECT_EQ(after({{pnFlushTime, 455, "455"}}, "Flush Time"), "");
  EXPECT_NE(err.str().find("455"), std::string::npos) << err.str();
  err.str("");
  EXPECT_EQ(after({{pnRadioID, 300, "300"}}, "Radio ID"), "");
  EXPECT_NE(err.str().find("300"), std::string::npos) << err.str();
  // Neither may be written: the checks of a write name them.
  EXPECT_FALSE(writeProblems(fold.settings()).empty());
}

TEST_F(SettingsFoldTest, TheIdentificationDecidesTheType) {
  fold.fold(pnIdentification, rtV1, "QV(D) Z70 V1");
  fold.fold(pnRadioID, 5, "5");
  EXPECT_EQ(fold.identifiedType(), rtV1);
  EXPECT_EQ(fold.settings().radioType, rtV2);  // a write knows type 2 as type 1
  EXPECT_EQ(fold.settings().text(pnRadioID), "5");

  fold.reset();
  EXPECT_EQ(fold.identifiedType(), -1);
  fold.fold(pnEmulationMode, 1, "1");  // only a type 0 radio has it
  EXPECT_EQ(fold.settings().radioType, rtIoExpansion);
  EXPECT_EQ(recordValues(fold.settings()).find("Emulation Mode"), "Point to Point I/O");
}

}  // namespace
}  // namespace z70
