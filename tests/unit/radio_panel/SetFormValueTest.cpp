// setFormValue in the local layout: a reply (text and its numeric value) in, panel state out.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "radio/ReplyValue.h"

namespace z70::test {
namespace {

std::string pos(const RadioGroup& g) {
  return std::to_string(g.itemIndex());
}

// The panel state a parameter is shown in.
std::string shown(Panel& p, int32_t parmNo) {
  PanelForm& f = p.form;
  TioExpansionValues& io = p.ioValues;
  switch (parmNo) {
    case -1:
      return std::to_string(p.values.detectedType);
    case 0:
      return f.groupID.text();
    case 1:
      return f.radioID.text() + " type " + pos(f.radioType);
    case 2:
      return f.securityID.text();
    case 3:
      return pos(f.radioMode);
    case 4:
      return pos(f.repeaters);
    case 5:
      return pos(f.reTXBroadcasts);
    case 6:
      return f.rfband.text() + "@" + std::to_string(f.rfband.itemIndex());
    case 7:
      return pos(f.roaming);
    case 8:
    case 12:
      return f.masterID.text();
    case 13:
      return f.retries.text();
    case 15:
      return f.flushTime.text();
    case 20:
      return f.baudRate.text() + "@" + std::to_string(f.baudRate.itemIndex());
    case 21:
      return pos(f.dataBits);
    case 22:
      return pos(f.stopBits);
    case 23:
      return pos(f.parity);
    case 24:
      return pos(f.handShaking);
    case 25:
      return pos(f.protocol);
    case 26:
      return pos(f.bufferMode);
    case 100:
      return pos(io.emulationMode) + " type " + pos(f.radioType);
    case 101:
      return io.plcAddress.text();
    case 102:
      return io.mainSerialPort.text();
    case 110:
      return pos(io.sleepMode);
    case 111:
      return io.currentTime.text();
    case 112:
      return io.startTime.text();
    case 113:
      return io.onTimer.text();
    case 114:
      return io.offTimer.text();
    default:
      if (parmNo >= 30 && parmNo <= 41)
        return p.parms.blockedValues[static_cast<size_t>(parmNo - 30)] +
               (p.parms.blockedLoaded ? " loaded" : "");
      return "?";
  }
}

// Everything the panel holds, to show that a value changed nothing.
std::string snapshot(Panel& p) {
  std::string s;
  for (int32_t n : {-1, 0,  1,  2,  3,  4,  5,   6,   7,   8,   13,  15,  20,  21, 22,
                    23, 24, 25, 26, 30, 41, 100, 101, 102, 110, 111, 112, 113, 114})
    s += shown(p, n) + "|";
  return s + p.form.newRadio.caption();
}

struct Case {
  int32_t parmNo;
  std::string text;
  std::string expected;
  std::string message = {};  // the error box it shows, if any
};

// Start-up state: group 1, Defaults (radio ID 1, Slave then Master, roaming Allowed, master ID
// 0, 9600, 8N1, no handshaking, Disable, Character, type 1, retries 50), and a get running.
const Case kCases[] = {
    {-1, "2", "2"},
    {0, "12", "12"},
    {0, "0", "0"},  // a get accepts group 0 on change
    {1, "7", "7 type 1"},
    {1, "007", "007 type 1"},
    {1, "0", "0 type 1"},
    {1, "254", "254 type 1"},
    {1, "x", " type 1", panelText::badRadioIDReply("x", 0, 254)},
    {1, "255", " type 1", panelText::badRadioIDReply("255", 0, 254)},
    {1, "99999999999", " type 1", panelText::badRadioIDReply("99999999999", 0, 254)},
    {2, "65534", "65534"},
    {3, "MSTR", "0"},
    {3, "SLAV", "1"},
    {3, "RPTR", "2"},
    {3, "?", "2"},
    {4, "NO", "1"},
    {4, "YES", "0"},
    {4, "maybe", "0"},
    {5, "NO", "1"},
    {5, "YES", "0"},
    {6, "3", "3@2"},
    {6, "4", "4@3"},
    {6, "5", "@-1"},
    {6, "0", "@-1"},
    {6, "BAND", "@-1"},
    {7, "YES", "0"},
    {7, "NO", "1"},
    {7, "1", "1"},
    {8, "5", "0"},  // roaming Allowed: the master ID is not shown
    {12, "5", "0"},
    {13, "10", "10"},
    {15, "12000", "1200"},
    // Not whole seconds: refused rather than shown rounded (and later written as 0).
    {15, "5", "", panelText::flushTimeNotWholeSeconds("5")},
    {15, "12005", "", panelText::flushTimeNotWholeSeconds("12005")},
    {15, "0", "0"},
    {15, "60", "6"},
    {20, "9600", "  9600@5"},
    {20, "300", "    300@0"},
    {20, "38400", "38400@7"},
    {20, "1234", "9600@-1"},  // no such entry: unchanged (Defaults' text)
    {20, "FAST", "9600@-1"},
    {21, "8", "1"},
    {21, "7", "0"},
    {21, "9", "-1"},
    {22, "1", "0"},
    {22, "2", "1"},
    {23, "NONE", "0"},
    {23, "EVEN", "1"},
    {23, "ODD", "2"},
    {23, "MARK", "0"},
    {24, "NONE", "0"},
    {24, "HARD", "1"},
    {24, "0", "1"},  // only a first letter "N" means none
    {25, "0", "0"},
    {25, "1", "1"},
    {25, "2", "2"},
    {25, "NONE", "0"},
    {25, "MODBUS", "1"},
    {25, "DF1", "2"},
    {25, "7", "-1"},
    {26, "CHAR", "0"},
    {26, "PACKET", "1"},
    {26, "X", "1"},
    {30, "9027", "902.7 loaded"},
    {30, "900", "90.0 loaded"},
    {30, "899", " loaded"},
    {30, "0", " loaded"},
    {30, "NONE", " loaded"},
    {41, "9150", "915.0"},  // only register 30 marks the values loaded
    {100, "2", "2 type 0"},
    {100, "3", "3 type 0"},
    {100, "9", "-1 type 0"},
    {101, "17", "17"},
    {102, "485", "485"},
    {110, "1", "1"},
    {110, "2", "2"},
    {111, "12:34", "12:34"},
    {112, "07:00", "07:00"},
    {113, "20", "20"},
    {114, "300", "300"},
};

class SetFormValueLocal : public ::testing::TestWithParam<Case> {};

TEST_P(SetFormValueLocal, ShowsTheReply) {
  const Case& c = GetParam();
  Panel p;
  p.form.radioMode.setItemIndex(1);  // a slave, so roaming and master ID take part
  p.editor.GetLocalClick();
  p.values.setFormValue(-1, rtV2, "QV(D) Z70 V2.10");  // the logon identified a type 1 radio
  p.dialogs.clear();
  p.seamCalls.clear();
  p.values.setFormValue(c.parmNo, replyNumericValue(c.text), c.text);
  EXPECT_EQ(shown(p, c.parmNo), c.expected) << c.parmNo << " " << c.text;
  if (c.message.empty())
    EXPECT_EQ(p.dialogs.count(), 0u) << p.dialogs.texts()[0];
  else
    EXPECT_EQ(p.dialogs.texts(), std::vector<std::string>{c.message});
  // Pending events are processed after every value.
  EXPECT_EQ(p.seamCalls, std::vector<std::string>{"process"});
}

INSTANTIATE_TEST_SUITE_P(AllParameters, SetFormValueLocal, ::testing::ValuesIn(kCases));

// Values the panel does not show change nothing, "-151" included; nor does an empty reply.
TEST(SetFormValueLocalUnchanged, StatusValuesAndEmptyRepliesChangeNothing) {
  const std::pair<int32_t, std::string> cases[] = {
      {10, "-151"}, {10, "-80"}, {16, "12"}, {17, "25"}, {14, "N"}, {9, "5"},
      {99, "1"},    {0, ""},     {1, ""},    {3, ""},    {30, ""},  {100, ""}};
  for (const auto& [parmNo, text] : cases) {
    Panel p;
    const std::string before = snapshot(p);
    p.values.setFormValue(parmNo, replyNumericValue(text), text);
    EXPECT_EQ(snapshot(p), before) << parmNo << " '" << text << "'";
    EXPECT_EQ(p.dialogs.count(), 0u);
  }
}

// The master ID is shown only while roaming is on "Master ID".
TEST(SetFormValueLocalMasterID, ShownOnlyWhenBoundToAMaster) {
  for (int32_t parmNo : {8, 12}) {
    Panel p;
    p.form.radioMode.setItemIndex(1);
    p.values.setFormValue(7, 0, "NO");
    p.values.setFormValue(parmNo, 5, "5");
    EXPECT_EQ(p.form.masterID.text(), "5");
    p.values.setFormValue(7, 0, "YES");
    EXPECT_EQ(p.form.masterID.text(), "0");
    p.values.setFormValue(parmNo, 9, "9");
    EXPECT_EQ(p.form.masterID.text(), "0");
  }
}

// The radio ID takes the type of the identification before it; a type the selector cannot
// show selects its last entry.
TEST(SetFormValueLocalRadioType, RadioIDShowsTheDetectedType) {
  const std::pair<int32_t, int> cases[] = {{0, 0}, {1, 1}, {2, 1}};
  for (const auto& [type, position] : cases) {
    Panel p;
    p.values.setFormValue(-1, type, "QV Z70 1.23");
    p.values.setFormValue(1, 3, "3");
    EXPECT_EQ(p.form.radioType.itemIndex(), position) << type;
    EXPECT_EQ(p.form.radioID.text(), "3");
  }
}

// A radio ID that cannot be an ID leaves the field empty with a reason, and Set Radio then asks
// for an ID instead of writing anything.
TEST(SetFormValueLocalRadioID, BadReplyBlocksSetRadioWithAReason) {
  for (const std::string reply : {"x", "255", "1000"}) {
    Panel p;
    p.values.setFormValue(1, replyNumericValue(reply), reply);
    EXPECT_EQ(p.form.radioID.text(), "");
    EXPECT_EQ(p.dialogs.texts(),
              std::vector<std::string>{panelText::badRadioIDReply(reply, 0, 254)});
    p.dialogs.clear();
    p.form.ok.click();
    EXPECT_EQ(p.dialogs.texts(), std::vector<std::string>{"Radio ID needs a value."});
    for (const auto& call : p.seamCalls) EXPECT_NE(call.rfind("setRadio", 0), 0u) << call;
  }
}

// A get may deliver group 0; outside a get the change check refuses it.
TEST(SetFormValueLocalGroupID, ZeroAcceptedOnlyWhileFilling) {
  Panel p;
  p.values.setFormValue(0, 0, "0");
  EXPECT_EQ(p.dialogs.texts(), std::vector<std::string>{"Group ID: 0 is too low. Range is 1-63"});
}

// A radio's listing of the blocked frequencies refreshes the dialog when it is open.
TEST(SetFormValueLocalBlocked, RefreshesTheVisibleDialog) {
  Panel p;
  p.blockedVisible = true;
  p.values.setFormValue(35, 9150, "9150");
  EXPECT_EQ(p.parms.blockedValues[5], "915.0");
  EXPECT_EQ(p.seamCalls, (std::vector<std::string>{"refreshBlocked", "process"}));
  p.seamCalls.clear();
  p.values.setFormValue(20, 9600, "9600");
  EXPECT_EQ(p.seamCalls, std::vector<std::string>{"process"});
}

// Radio mode from a radio: no change mark by itself in the local layout, and the interplay
// follows (a master cannot roam).
TEST(SetFormValueLocalRadioMode, MasterDisablesRoaming) {
  Panel p;
  p.values.setFormValue(3, 0, "SLAV");
  EXPECT_TRUE(p.form.roaming.enabled());
  p.values.setFormValue(3, 0, "MSTR");
  EXPECT_FALSE(p.form.roaming.enabled());
  EXPECT_FALSE(p.form.masterID.enabled());
}

}  // namespace
}  // namespace z70::test
