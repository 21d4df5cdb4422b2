#include "LayoutFixture.h"
#include "fakes/FakeRadioTransfers.h"

namespace z70::test {
namespace {

TEST_F(LayoutTest, DefaultsFillTheFactoryValuesOnTheMainWindow) {
  start();
  TTopoConfig& f = w();
  f.radioID.setText("77");
  f.radioMode.setItemIndex(2);
  f.baudRate.setText("1200");
  f.dataBits.setItemIndex(0);
  f.stopBits.setItemIndex(1);
  f.parity.setItemIndex(2);
  f.handShaking.setItemIndex(1);
  f.protocol.setItemIndex(2);
  f.bufferMode.setItemIndex(1);
  f.retries.setText("3");
  f.defaults.click();
  EXPECT_EQ(f.radioID.text(), "1");
  EXPECT_EQ(f.radioMode.itemIndex(), 1);
  EXPECT_EQ(f.roaming.itemIndex(), 0);
  EXPECT_EQ(f.masterID.text(), "0");
  EXPECT_EQ(f.baudRate.text(), "9600");
  EXPECT_EQ(f.dataBits.itemIndex(), 1);
  EXPECT_EQ(f.stopBits.itemIndex(), 0);
  EXPECT_EQ(f.parity.itemIndex(), 0);
  EXPECT_EQ(f.handShaking.itemIndex(), 0);
  EXPECT_EQ(f.protocol.itemIndex(), 0);
  EXPECT_EQ(f.bufferMode.itemIndex(), 0);
  EXPECT_EQ(f.retries.text(), "50");
  EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(LayoutTest, StartLeavesTheUntitledProjectAndTheFactoryDefaults) {
  start();
  TTopoConfig& f = w();
  ASSERT_TRUE(f.currentProject());
  EXPECT_FALSE(f.currentProject()->hasFile());
  EXPECT_EQ(f.caption(), "PlantWave");
  EXPECT_EQ(f.groupID.text(), "1");
  EXPECT_EQ(f.securityID.text(), "0");
  EXPECT_EQ(f.rfband.text(), "1");
  EXPECT_EQ(f.flushTime.text(), "1200");
  EXPECT_EQ(f.reTXBroadcasts.itemIndex(), 0);
  EXPECT_EQ(f.repeaters.itemIndex(), 1);
  EXPECT_EQ(f.retries.text(), "50");
  // Defaults chose the second radio type when none was shown; step 15 selects Master.
  EXPECT_EQ(f.radioType.itemIndex(), 1);
  EXPECT_EQ(f.radioMode.itemIndex(), 0);
  EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(LayoutTest, UntitledProjectPutsBackTheGroupValuesOfAProjectWithoutFile) {
  start();
  TTopoConfig& f = w();
  f.groupID.setText("9");
  f.securityID.setText("300");
  f.rfband.setText("3");
  f.flushTime.setText("60");
  f.reTXBroadcasts.setItemIndex(1);
  f.repeaters.setItemIndex(0);
  f.radioParms().blockedLoaded = true;
  f.setCaption("PlantWave: /p/x.Z70");
  f.createUntitledProject();
  EXPECT_EQ(f.groupID.text(), "1");
  EXPECT_EQ(f.securityID.text(), "0");
  EXPECT_EQ(f.rfband.text(), "1");
  EXPECT_EQ(f.flushTime.text(), "1200");
  EXPECT_EQ(f.reTXBroadcasts.itemIndex(), 0);
  EXPECT_EQ(f.repeaters.itemIndex(), 1);
  EXPECT_FALSE(f.radioParms().blockedLoaded);
  EXPECT_EQ(f.caption(), "PlantWave");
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
  f.groupID.setText(GetParam().groupID);
  const std::string message = GetParam().message;
  // The field's own change check has spoken already; Set Radio checks again.
  const size_t before = dialogs.count();
  EXPECT_EQ(before, message.empty() ? 0u : 1u);
  // Start-up values: Set Radio asks before it writes them; the answer here is Yes.
  dialogs.answer(Dialogs::Answer::Yes);
  f.ok.click();
  if (message.empty()) {
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{"The panel holds values that were not read from the "
                                        "radio. Write them to the radio anyway?"}));
    EXPECT_EQ(transfers.radiosOf("set"), (std::vector<TpollArray>{{{1, 1}}}));
    // The radio commands stay off until the transfer ends.
    EXPECT_FALSE(f.ok.enabled());
    EXPECT_FALSE(f.GetLocal->enabled());
  } else {
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>(before + 1, message)));
    EXPECT_EQ(dialogs.shown().back().kind, ScriptedDialogs::Kind::Error);
    EXPECT_TRUE(transfers.calls.empty());
    EXPECT_TRUE(f.ok.enabled());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetRadioRange,
                         ::testing::Values(RangeCase{"70",
                                                     "Group ID: 70 is too high. Range is 1-63"},
                                           RangeCase{"0", "Group ID: 0 is too low. Range is 1-63"},
                                           RangeCase{"63", ""}, RangeCase{"1", ""}));

TEST_F(LayoutTest, GetLocalStartsThroughTheTransferSeamOnlyWhenIdle) {
  start();
  TTopoConfig& f = w();
  FakeRadioTransfers transfers;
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
  f.securityID.setFocus();
  f.securityID.setSelection(0, static_cast<int>(f.securityID.text().size()));
  f.securityID.typeText("1a2-3");
  EXPECT_EQ(f.securityID.text(), "123");
  f.securityID.typeKey(27);
  EXPECT_EQ(f.securityID.text(), "0");
}

}  // namespace
}  // namespace z70::test
