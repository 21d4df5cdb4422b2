/*
 * Drives the parameter panel of a started program and checks what its buttons and fields do.
 * Values are typed or chosen in the fields, a button is clicked, and the result is read from the
 * fields, the scripted dialogs and a recording transfer object. The transfer object is handed to
 * the window after start() and before the click that should reach it, so no radio is needed.
 */
#include "LayoutFixture.h"
#include "fakes/FakeRadioTransfers.h"

namespace z70::test {
namespace {

TEST_F(LayoutTest, DefaultsFillTheFactoryValuesOnTheMainWindow) {
  start();
  TTopoConfig& f = w();
  // Each value set here differs from the one expected after the click, so a field that Defaults
  // skipped would fail its check. Roaming and master ID are not changed first; they are only
  // checked for their end value.
  f.panel.radioID.setText("77");
  f.panel.radioMode.setItemIndex(2);
  f.panel.baudRate.setText("1200");
  f.panel.dataBits.setItemIndex(0);
  f.panel.stopBits.setItemIndex(1);
  f.panel.parity.setItemIndex(2);
  f.panel.handShaking.setItemIndex(1);
  f.panel.protocol.setItemIndex(2);
  f.panel.bufferMode.setItemIndex(1);
  f.panel.retries.setText("3");
  f.panel.defaults.click();
  EXPECT_EQ(f.panel.radioID.text(), "1");
  EXPECT_EQ(f.panel.radioMode.itemIndex(), 1);
  EXPECT_EQ(f.panel.roaming.itemIndex(), 0);
  EXPECT_EQ(f.panel.masterID.text(), "0");
  EXPECT_EQ(f.panel.baudRate.text(), "9600");
  EXPECT_EQ(f.panel.dataBits.itemIndex(), 1);
  EXPECT_EQ(f.panel.stopBits.itemIndex(), 0);
  EXPECT_EQ(f.panel.parity.itemIndex(), 0);
  EXPECT_EQ(f.panel.handShaking.itemIndex(), 0);
  EXPECT_EQ(f.panel.protocol.itemIndex(), 0);
  EXPECT_EQ(f.panel.bufferMode.itemIndex(), 0);
  EXPECT_EQ(f.panel.retries.text(), "50");
  EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(LayoutTest, StartLeavesTheUntitledProjectAndTheFactoryDefaults) {
  start();
  TTopoConfig& f = w();
  ASSERT_TRUE(f.currentProject());
  EXPECT_FALSE(f.currentProject()->hasFile());
  EXPECT_EQ(f.caption(), "PlantWave");
  EXPECT_EQ(f.panel.groupID.text(), "1");
  EXPECT_EQ(f.panel.securityID.text(), "0");
  EXPECT_EQ(f.panel.rfband.text(), "1");
  EXPECT_EQ(f.panel.flushTime.text(), "1200");
  EXPECT_EQ(f.panel.reTXBroadcasts.itemIndex(), 0);
  EXPECT_EQ(f.panel.repeaters.itemIndex(), 1);
  EXPECT_EQ(f.panel.retries.text(), "50");
  // Defaults chose the second radio type when none was shown; step 15 selects Master.
  EXPECT_EQ(f.panel.radioType.itemIndex(), 1);
  // Defaults alone gives 1 here, as the test above shows, so 0 proves that the start selects the
  // mode after filling the defaults.
  EXPECT_EQ(f.panel.radioMode.itemIndex(), 0);
  EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(LayoutTest, UntitledProjectPutsBackTheGroupValuesOfAProjectWithoutFile) {
  start();
  TTopoConfig& f = w();
  // All six group values are moved away from their defaults, so each one must be put back for the
  // checks to hold.
  f.panel.groupID.setText("9");
  f.panel.securityID.setText("300");
  f.panel.rfband.setText("3");
  f.panel.flushTime.setText("60");
  f.panel.reTXBroadcasts.setItemIndex(1);
  f.panel.repeaters.setItemIndex(0);
  // The flag and the caption are set by hand to stand for a project loaded from a file; both must
  // be cleared with the fields.
  f.radioParms().blockedLoaded = true;
  f.setCaption("PlantWave: /p/x.Z70");
  f.createUntitledProject();
  EXPECT_EQ(f.panel.groupID.text(), "1");
  EXPECT_EQ(f.panel.securityID.text(), "0");
  EXPECT_EQ(f.panel.rfband.text(), "1");
  EXPECT_EQ(f.panel.flushTime.text(), "1200");
  EXPECT_EQ(f.panel.reTXBroadcasts.itemIndex(), 0);
  EXPECT_EQ(f.panel.repeaters.itemIndex(), 1);
  EXPECT_FALSE(f.radioParms().blockedLoaded);
  EXPECT_EQ(f.caption(), "PlantWave");
  // The flag must be down again once the fields are filled.
  EXPECT_FALSE(f.parmEditor().fillingForm);
}

struct RangeCase {
  const char* groupID;
  const char* message;  // "" when Set Radio proceeds
};

class SetRadioRange : public LayoutTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SetRadioRange, ChecksTheGroupIDBeforeAnythingIsSent) {
  start();
  TTopoConfig& f = w();
  FakeRadioTransfers transfers;
  f.setTransfers(&transfers);
  f.panel.groupID.setText(GetParam().groupID);
  const std::string message = GetParam().message;
  // The field's own change check has spoken already; Set Radio checks again.
  const size_t before = dialogs.count();
  // setText alone triggers the field's check: \"70\" has shown one message by now, \"63\" none.
  // The count is kept so that the message from Set Radio can be told apart from this one.
  EXPECT_EQ(before, message.empty() ? 0u : 1u);
  // Start-up values: Set Radio asks before it writes them; the answer here is Yes.
  dialogs.answer(Dialogs::Answer::Yes);
  f.panel.ok.click();
  if (message.empty()) {
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{"The panel holds values that were not read from the "
                                        "radio. Write them to the radio anyway?"}));
    // One set with one entry is expected for group ID 63 as well as for 1, so the entry does not
    // depend on the group ID.
    EXPECT_EQ(transfers.radiosOf("set"), (std::vector<TpollArray>{{{1, 1}}}));
    // The radio commands stay off until the transfer ends.
    EXPECT_FALSE(f.panel.ok.enabled());
    EXPECT_FALSE(f.GetLocal->enabled());
  } else {
    // For \"70\" before is 1, so the list must be the same message twice. The question about
    // unread values must not appear, because the range check comes first.
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>(before + 1, message)));
    EXPECT_EQ(dialogs.shown().back().kind, ScriptedDialogs::Kind::Error);
    EXPECT_TRUE(transfers.calls.empty());
    EXPECT_TRUE(f.panel.ok.enabled());
  }
}

// 1 and 63 are the ends of the range and both pass; 0 and 70 lie outside it, one on each side.
INSTANTIATE_TEST_SUITE_P(Cases, SetRadioRange,
                         ::testing::Values(RangeCase{"70",
                                                     "Group ID: 70 is too high. Range is 1-63"},
                                           RangeCase{"0", "Group ID: 0 is too low. Range is 1-63"},
                                           RangeCase{"63", ""}, RangeCase{"1", ""}));

TEST_F(LayoutTest, GetLocalStartsThroughTheTransferSeamOnlyWhenIdle) {
  start();
  TTopoConfig& f = w();
  FakeRadioTransfers transfers;
  // While the transfers report busy, the click must be dropped without switching the commands off,
  // since no transfer of its own would end and switch them on again.
  transfers.busy = true;
  f.setTransfers(&transfers);
  f.GetLocal->click();
  EXPECT_TRUE(transfers.calls.empty());
  EXPECT_TRUE(f.GetLocal->enabled());
  transfers.busy = false;
  f.GetLocal->click();
  EXPECT_EQ(transfers.radiosOf("get"), (std::vector<TpollArray>{{{0, 0}}}));
  EXPECT_FALSE(f.GetLocal->enabled());
  EXPECT_FALSE(f.autoDiscovery->enabled());
}

TEST_F(LayoutTest, FieldsTakeOnlyDigitsAndEscRestores) {
  start();
  TTopoConfig& f = w();
  f.panel.securityID.setFocus();
  // The old text is selected so that typing replaces it; otherwise the digits would join the \"0\"
  // already there.
  f.panel.securityID.setSelection(0, static_cast<int>(f.panel.securityID.text().size()));
  f.panel.securityID.typeText("1a2-3");
  EXPECT_EQ(f.panel.securityID.text(), "123");
  // Key 27 is Esc: it brings back the \"0\" the field held when it got the focus, not the last
  // digit typed.
  f.panel.securityID.typeKey(27);
  EXPECT_EQ(f.panel.securityID.text(), "0");
}

}  // namespace
}  // namespace z70::test
