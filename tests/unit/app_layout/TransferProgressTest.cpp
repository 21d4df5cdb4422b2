/*
 * Checks the progress bar and Cancel button that cover part of the status bar during a radio
 * transfer. The tests call showTransferProgress and hideTransferProgress as a transfer would, then
 * read texts, positions and bounds. Clicks on Cancel are counted through recorded transfers, and
 * showing the bar again after hiding it makes Cancel ready for the next transfer.
 */
#include "LayoutFixture.h"
#include "fakes/FakeRadioTransfers.h"

namespace z70::test {
namespace {

bool inside(const Bounds& inner, const Bounds& outer) {
  // Touching edges count as inside, so a control as high as the bar passes.
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

TEST_F(LayoutTest, TransferProgressShowsOverTheStatusBarOnlyWhileATransferRuns) {
  start();
  TTopoConfig& f = w();
  EXPECT_FALSE(f.transferProgress.visible());
  EXPECT_FALSE(f.transferCancel.visible());
  EXPECT_TRUE(f.transferCancel.isCancel);  // Esc presses it
  EXPECT_EQ(f.transferCancel.caption(), "Cancel");

  struct Step {
    int done;
    int total;
    std::string text;
  };
  // A total of 0 shows the bar without text. At 40 of 40 it is still visible: only
  // hideTransferProgress takes it away.
  for (const Step& s : {Step{0, 0, ""}, Step{0, 40, "register 0 of 40"},
                        Step{3, 40, "register 3 of 40"}, Step{40, 40, "register 40 of 40"}}) {
    f.showTransferProgress(s.done, s.total);
    EXPECT_TRUE(f.transferProgress.visible());
    EXPECT_EQ(f.transferProgress.text(), s.text);
    EXPECT_EQ(f.transferProgress.position(), s.done);
    EXPECT_EQ(f.transferProgress.maximum(), s.total);
    EXPECT_TRUE(f.transferCancel.visible());
    EXPECT_TRUE(f.transferCancel.enabled());
  }
  // The COM port settings (the first third of the bar) stay in view; both sit on the bar.
  const Bounds& bar = f.comPortStatus.bounds();
  EXPECT_TRUE(inside(f.transferProgress.bounds(), bar));
  EXPECT_TRUE(inside(f.transferCancel.bounds(), bar));
  EXPECT_GT(f.transferProgress.left(), bar.left + bar.width / 3);
  // The progress bar must end at or before the left edge of Cancel, so the two never overlap.
  EXPECT_LE(f.transferProgress.left() + f.transferProgress.width(), f.transferCancel.left());

  f.hideTransferProgress();
  EXPECT_FALSE(f.transferProgress.visible());
  EXPECT_FALSE(f.transferCancel.visible());
}

TEST_F(LayoutTest, TransferCancelAsksThePollExecutorOnce) {
  start();
  TTopoConfig& f = w();
  FakeRadioTransfers transfers;
  f.setTransfers(&transfers);
  f.transferCancel.click();  // hidden: nothing
  EXPECT_TRUE(transfers.calls.empty());
  f.showTransferProgress(2, 10);
  f.transferCancel.click();
  f.transferCancel.click();  // the second press finds it disabled
  EXPECT_EQ(transfers.names(), (std::vector<std::string>{"cancel"}));
  // The next transfer's bar has its Cancel ready again.
  f.hideTransferProgress();
  // Hiding and showing again must enable the button that the first press disabled; the second
  // \"cancel\" below proves it.
  f.showTransferProgress(0, 0);
  f.transferCancel.click();
  EXPECT_EQ(transfers.names(), (std::vector<std::string>{"cancel", "cancel"}));
}

TEST_F(LayoutTest, TransferProgressFollowsTheStatusBarWhenTheWindowResizes) {
  start();
  TTopoConfig& f = w();
  f.showTransferProgress(1, 5);
  // The window grows by 120 pixels in height, so alignControls moves the status bar and both
  // controls must get its new top.
  f.setClientSize(f.clientWidth(), f.clientHeight() + 120);
  f.alignControls();
  EXPECT_EQ(f.transferProgress.top(), f.comPortStatus.top());
  EXPECT_EQ(f.transferCancel.top(), f.comPortStatus.top());
}

}  // namespace
}  // namespace z70::test
