/*
 * Checks how the main window shares its width between the radio list and the group tree in the
 * local, project and discovery layouts. Each test enters a layout through FormMode, resizes the
 * window or drags the splitter, and compares the control widths with the sizes the layout
 * remembers. The splitter position also goes to the settings store and is used again by the next
 * discovery layout.
 */
#include "LayoutFixture.h"

namespace z70::test {
namespace {

TEST_F(LayoutTest, ResizeInTheProjectLayoutWidensTheListAndRemembersTheWidth) {
  start();
  w().FormMode(TTopoConfig::cfgProject);
  struct Step {
    int width;
    int list;
  };
  // The list gets what is left beside 400 pixels: 800 - 400 = 400, and 1200 - 400 = 800. The
  // discovery width must not follow.
  for (const Step& s : {Step{800, 400}, Step{640, 240}, Step{1200, 800}}) {
    userResize(s.width, 590);
    EXPECT_EQ(w().activeGroup.width(), s.list) << s.width;
    EXPECT_EQ(w().layout().projectWidth, s.width);
    EXPECT_EQ(w().layout().discoveryWidth, 750);
  }
}

TEST_F(LayoutTest, ResizeInTheDiscoveryLayoutKeepsTheTreeWidth) {
  // In a discovery window 750 wide, a splitter at 650 leaves 750 - 650 = 100 for the tree.
  stored().integers["SplitterPos"] = 650;
  start();
  w().FormMode(TTopoConfig::cfgProject);
  w().FormMode(TTopoConfig::cfgDiscovery);
  ASSERT_EQ(w().layout().treeWidth, 100);
  for (int width : {900, 1100, 760}) {
    userResize(width, 590);
    EXPECT_EQ(w().allGroups.width(), 100) << width;
    // At 900 wide the list gets 900 - 400 - 100 = 400; the tree keeps its 100.
    EXPECT_EQ(w().activeGroup.width(), width - 400 - 100) << width;
    EXPECT_EQ(w().layout().discoveryWidth, width);
  }
}

TEST_F(LayoutTest, ResizeInTheDiscoveryLayoutWithoutATreeWidthLeavesTheList) {
  start();
  w().FormMode(TTopoConfig::cfgProject);
  w().FormMode(TTopoConfig::cfgDiscovery);
  // With no tree width to keep, the roles change: the list stays and the tree takes the rest.
  w().layout().treeWidth = 0;
  const int list = w().activeGroup.width();
  userResize(1000, 590);
  EXPECT_EQ(w().activeGroup.width(), list);
  EXPECT_EQ(w().allGroups.width(), 1000 - 400 - list);
}

TEST_F(LayoutTest, ResizeInTheLocalLayoutChangesNothing) {
  start();
  const int left = w().activeGroup.left();
  const int width = w().activeGroup.width();
  userResize(400, 590);
  EXPECT_EQ(w().activeGroup.left(), left);
  EXPECT_EQ(w().activeGroup.width(), width);
  // The local layout's width of 400 must not be remembered for either of the other layouts.
  EXPECT_EQ(w().layout().projectWidth, 575);
  EXPECT_EQ(w().layout().discoveryWidth, 750);
}

TEST_F(LayoutTest, MovingTheSplitterStoresItsPositionAtOnce) {
  start();
  w().FormMode(TTopoConfig::cfgProject);
  w().FormMode(TTopoConfig::cfgDiscovery);  // 750 wide
  struct Drag {
    int to;
    int stored;  // kept 30 pixels from either side
  };
  // The list starts at 400, so a drag to 100 stops at 400 + 30 = 430, and one to 749 stops at 750
  // - 30 = 720.
  for (const Drag& d : {Drag{700, 700}, Drag{100, 430}, Drag{749, 720}, Drag{600, 600}}) {
    w().groupSplitter.userMoved(d.to);
    EXPECT_EQ(stored().integers.at("SplitterPos"), d.stored) << d.to;
    EXPECT_EQ(w().groupSplitter.left(), d.stored);
    EXPECT_EQ(w().activeGroup.width(), d.stored - 400);
    EXPECT_EQ(w().allGroups.left(), d.stored);
    EXPECT_EQ(w().layout().treeWidth, 750 - d.stored);
  }
  // The next discovery layout puts it there.
  w().FormMode(TTopoConfig::cfgProject);
  w().FormMode(TTopoConfig::cfgDiscovery);
  EXPECT_EQ(w().groupSplitter.left(), 600);
}

TEST_F(LayoutTest, SplitterNeverReturnsLeftOfTheProjectWidth) {
  start();
  w().FormMode(TTopoConfig::cfgProject);
  userResize(680, 590);  // the project layout was this wide in this run
  w().FormMode(TTopoConfig::cfgDiscovery);
  w().groupSplitter.userMoved(500);
  EXPECT_EQ(stored().integers.at("SplitterPos"), 500);
  w().FormMode(TTopoConfig::cfgProject);
  w().FormMode(TTopoConfig::cfgDiscovery);
  // The stored 500 is less than the project width of 680 used in this run, so the larger value
  // wins.
  EXPECT_EQ(w().groupSplitter.left(), 680);
}

TEST_F(LayoutTest, SplitterMoveWithoutASettingsKeyWritesNothing) {
  // A window whose creation never ran has not created its settings key.
  Application app;
  AppContext ctx{store, dialogs, clock, app, kExe, {}};
  TTopoConfig window(ctx);
  // 77 is a marker: it must still be there after the move, since nothing may be computed or
  // stored.
  window.layout().treeWidth = 77;
  window.groupSplitterMoved();
  EXPECT_FALSE(store.hasUserKey(kKey));
  EXPECT_EQ(window.layout().treeWidth, 77);
}

TEST_F(LayoutTest, CloseDetachesTheResizeHandler) {
  start();
  w().FormMode(TTopoConfig::cfgProject);
  w().FormClose();
  const int list = w().activeGroup.width();
  userResize(900, 590);
  // With the handler attached, 900 would have made the list 900 - 400 = 500 wide.
  EXPECT_EQ(w().activeGroup.width(), list);
}

}  // namespace
}  // namespace z70::test
