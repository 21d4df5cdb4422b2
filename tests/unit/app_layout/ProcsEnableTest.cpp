/*
 * Checks when the four commands that reach the radio can be used, and how the COM port window and
 * the main window work together. The commands are switched directly first, then by showing and
 * hiding the port window, with recorded transfers proving that a disabled command starts nothing.
 * The last test follows status text and the poll interval between the two windows.
 */
#include "LayoutFixture.h"
#include "fakes/FakeRadioTransfers.h"
#include "radio/ParmNumbers.h"

namespace z70::test {
namespace {

std::vector<bool> radioCommands(TTopoConfig& w) {
  return {w.autoDiscovery->enabled(), w.configCom->enabled(), w.GetLocal->enabled(),
          w.panel.ok.enabled()};
}

const std::vector<bool> kAllOn{true, true, true, true};
const std::vector<bool> kAllOff{false, false, false, false};

TEST_F(LayoutTest, RadioCommandsAreSwitchedTogether) {
  start();
  struct Step {
    bool enable;
    std::vector<bool> expected;
  };
  EXPECT_EQ(radioCommands(w()), kAllOn);
  // Off is given twice and then on once: the switch is a plain state, not a count, so a single on
  // is enough.
  for (const Step& s : {Step{false, kAllOff}, Step{false, kAllOff}, Step{true, kAllOn},
                        Step{false, kAllOff}, Step{true, kAllOn}}) {
    w().mainFormProcsEnable(s.enable);
    EXPECT_EQ(radioCommands(w()), s.expected);
    // Other commands are not touched.
    EXPECT_TRUE(w().projectLoad->enabled());
    EXPECT_TRUE(w().panel.defaults.enabled());
    EXPECT_TRUE(w().terminalWindow->enabled());
  }
}

TEST_F(LayoutTest, RadioCommandsAreOffWhileTheComPortWindowShows) {
  start();
  TPort& port = program->comPortWindow();
  FakeRadioTransfers transfers;
  w().setTransfers(&transfers);
  port.show();
  EXPECT_EQ(radioCommands(w()), kAllOff);
  // Disabled commands do nothing.
  w().GetLocal->click();
  w().panel.ok.click();
  w().autoDiscovery->click();
  EXPECT_TRUE(transfers.calls.empty());
  port.hide();
  EXPECT_EQ(radioCommands(w()), kAllOn);
  w().GetLocal->click();
  // A single \"get\" shows that the clicks made while the port window was open were dropped, not
  // kept for later.
  EXPECT_EQ(transfers.names(), (std::vector<std::string>{"get"}));
}

TEST_F(LayoutTest, LayoutRegistersWithTheComPortWindowAndSetsThePollInterval) {
  start();
  TPort& port = program->comPortWindow();
  // Registered as soon as the port window exists: its status reaches the main window's bar.
  port.updateStatus("Sending: ATI", TPort::kStatusKindInfo);
  EXPECT_EQ(w().comPortStatus.panelText(2), "Sending: ATI");
  // The interval waits for the next layout.
  EXPECT_EQ(port.pollInterval, 0);
  w().FormMode(TTopoConfig::cfgLocal);
  EXPECT_EQ(port.pollInterval, 1000);
  // A set interval stays.
  port.pollInterval = 2500;
  w().FormMode(TTopoConfig::cfgProject);
  EXPECT_EQ(port.pollInterval, 2500);
}

}  // namespace
}  // namespace z70::test
