/*
 * Puts the main window through its local, project and discovery layouts and checks positions,
 * visibility, size limits and trace lines. A test fills the stored settings, starts the window,
 * empties the trace, calls FormMode and reads the result. A stored value that is absent leaves an
 * exception line in the trace, yet the layout is still completed with fallback sizes. The project
 * width and the tree width are remembered in layout() from one call to the next, so the order of
 * modes within a test is part of what it checks.
 */
#include <optional>

#include "LayoutFixture.h"

namespace z70::test {
namespace {

// Compared with the trace as text, so the run of spaces has to stay as it is.
constexpr const char* kException = "TTopoConfig   .FormMode -> Exception";

// The model's window at start: client 400 by 552, 23 pixels of menu bar above it.
constexpr int kFrameHeight = 23;
// Banner 37 + buttons' top 468 + button 25 + menu bar + status bar 22 + gap 5.
constexpr int kLocalHeight = 37 + 468 + 25 + kFrameHeight + 22 + 5;

// Bounds and visibility are separate because a hidden button is still given its place.
struct ButtonRow {
  Control* c;
  Bounds b;
  bool visible;
};

void expectButtons(const std::vector<ButtonRow>& rows) {
  for (const auto& r : rows) {
    EXPECT_EQ(r.c->bounds(), r.b) << r.c->name();
    EXPECT_EQ(r.c->visible(), r.visible) << r.c->name();
  }
}

TEST_F(LayoutTest, StartShowsTheLocalLayoutWithButtonsAThirdOfTheRadioBox) {
  start();
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  EXPECT_TRUE(traced("TTopoConfig   .FormMode-> configMode: 1"));
  // Integer division: 385 / 3 is 128. The columns start at 8, 136 and 264 and end at 392, one
  // pixel short of the box's edge at 393.
  const int third = 385 / 3;
  expectButtons({{&w().panel.defaults, {8, 468, third, 25}, true},
                 {&w().panel.ok, {8 + third, 468, third, 25}, true},
                 {&w().cancel, {8 + 2 * third, 468, third, 25}, false}});
  // Hidden here but enabled; the discovery layout does the reverse and shows it disabled.
  EXPECT_TRUE(w().cancel.enabled());
  for (Control* c :
       std::initializer_list<Control*>{&w().panel.newRadio, &w().lRadioName, &w().panel.radioName,
                                       &w().activeGroup, &w().groupSplitter, &w().allGroups})
    EXPECT_FALSE(c->visible()) << c->name();
  // "Blocked MHz" takes the Cancel column, up to 5 pixels from the group box's edge.
  EXPECT_EQ(w().panel.Blocked.left(), w().cancel.left());
  EXPECT_EQ(w().panel.Blocked.left() + w().panel.Blocked.width(), w().groupParms.width() - 5);
  // Exactly as wide as the parameter box, not wider, at its minimum height.
  EXPECT_EQ(w().clientWidth(), w().configParms.width());
  // Equal minimum and maximum fix the width, so the user can change only the height.
  EXPECT_EQ(w().minWidth(), 400);
  EXPECT_EQ(w().maxWidth(), 400);
  // kLocalHeight comes to 580, which leaves 20 pixels up to the maximum of 600.
  EXPECT_EQ(w().height(), kLocalHeight);
  EXPECT_EQ(w().minHeight(), kLocalHeight);
  EXPECT_EQ(w().maxHeight(), 600);
}

TEST_F(LayoutTest, BoxesButtonsAndStatusBarAreFivePixelsApart) {
  start();
  // Comes back to the local layout at the end, so anything the project or discovery layout leaves
  // behind shows up.
  for (std::uint8_t mode : {1, 2, 3, 1}) {
    w().FormMode(mode);
    const TTopoConfig& f = w();
    // The boxes get their height from their lowest control, so a taller control makes the box grow
    // and pushes down what follows.
    EXPECT_EQ(f.groupParms.height(), f.panel.Blocked.top() + f.panel.Blocked.height() + 5);
    EXPECT_EQ(f.panel.radioParameters.height(),
              f.panel.radioType.top() + f.panel.radioType.height() + 5);
    EXPECT_EQ(f.panel.radioParameters.top(), f.groupParms.top() + f.groupParms.height() + 5);
    EXPECT_EQ(f.panel.defaults.top(),
              f.panel.radioParameters.top() + f.panel.radioParameters.height() + 5);
    for (const Button* b : {&f.panel.ok, &f.cancel, &f.panel.newRadio})
      EXPECT_EQ(b->top(), f.panel.defaults.top());
    EXPECT_EQ(f.panel.radioMode.top(), f.panel.dataBits.top());
    EXPECT_EQ(f.panel.radioMode.left(), f.panel.protocol.left());
    // The minimum height leaves 5 pixels between the buttons and the status bar.
    const int clientAtMinimum = f.minHeight() - (f.height() - f.clientHeight());
    const int statusTop = clientAtMinimum - f.logoPanel.height() - f.comPortStatus.height();
    EXPECT_EQ(statusTop - (f.panel.defaults.top() + f.panel.defaults.height()), 5) << int(mode);
  }
}

struct HeightCase {
  int frameHeight;
  int minHeight;
  int maxHeight;
};

class MaximumHeight : public LayoutTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(MaximumHeight, IsSixHundredRaisedToTheMinimumHeight) {
  start();
  // The frame height of the case goes in as the difference between window height and client
  // height, and that difference is what the layout adds to its minimum.
  w().setBounds(0, 0, w().width(), w().clientHeight() + GetParam().frameHeight);
  w().FormMode(TTopoConfig::cfgLocal);
  EXPECT_EQ(w().minHeight(), GetParam().minHeight);
  EXPECT_EQ(w().maxHeight(), GetParam().maxHeight);
  EXPECT_EQ(w().height(), GetParam().minHeight);
}

// The parts without the frame need 557. A frame of 23 gives 580, below 600, so the maximum stays;
// 43 gives exactly 600; 60 gives 617, and the maximum has to follow or it would lie below the
// minimum.
INSTANTIATE_TEST_SUITE_P(Frames, MaximumHeight,
                         ::testing::Values(HeightCase{23, 580, 600}, HeightCase{43, 600, 600},
                                           HeightCase{60, 617, 617}));

// An empty optional leaves the value out of the store, which is not the same as storing 0: only an
// absent value causes the exception line.
struct ProjectCase {
  const char* name;
  std::optional<int> projectW;
  std::optional<int> projectH;
  int width;
  int height;
  bool exception;
};

class ProjectLayout : public LayoutTest, public ::testing::WithParamInterface<ProjectCase> {};

TEST_P(ProjectLayout, SizesFromTheStoredValuesAndAtLeast575Wide) {
  const ProjectCase& c = GetParam();
  if (c.projectW) stored().integers["projectW"] = *c.projectW;
  if (c.projectH) stored().integers["projectH"] = *c.projectH;
  start();
  // Drops the lines written during start, so a match below can come only from the call under test.
  takeTrace();
  w().FormMode(TTopoConfig::cfgProject);
  EXPECT_EQ(w().configMode, TTopoConfig::cfgProject);
  EXPECT_TRUE(traced("TTopoConfig   .FormMode-> configMode: 2"));
  EXPECT_EQ(traced(kException), c.exception);
  EXPECT_EQ(w().width(), c.width);
  EXPECT_EQ(w().height(), c.height);
  // 0 means no limit. The local layout's maximums have to be lifted, or the window could not grow
  // to the project's size.
  EXPECT_EQ(w().maxWidth(), 0);
  EXPECT_EQ(w().maxHeight(), 0);
  // The radio list fills the window right of the parameter box, and its whole height.
  EXPECT_TRUE(w().activeGroup.visible());
  EXPECT_EQ(w().activeGroup.top() + w().activeGroup.height(), w().clientHeight());
  // 400 is the width of the parameter box, so a window 575 wide leaves 175 for the list.
  EXPECT_EQ(w().activeGroup.left(), 400);
  EXPECT_EQ(w().activeGroup.width(), w().clientWidth() - 400);
  EXPECT_FALSE(w().allGroups.visible());
  EXPECT_FALSE(w().groupSplitter.visible());
  const int third = 385 / 3;
  // Same three columns as in the local layout, but the third holds New Radio in place of Cancel.
  expectButtons({{&w().panel.defaults, {8, 468, third, 25}, true},
                 {&w().panel.ok, {8 + third, 468, third, 25}, true},
                 {&w().panel.newRadio, {8 + 2 * third, 468, third, 25}, true}});
  EXPECT_FALSE(w().cancel.visible());
  EXPECT_TRUE(w().panel.radioName.visible());
  EXPECT_TRUE(w().lRadioName.visible());
}

// The width is read first and a failed read ends the reading. "NoHeight" therefore still gets its
// 900, while "NoWidth" loses its stored 590 and falls back to the minimum height. Values that are
// too small are raised without an exception: 400 becomes 575, and 500 becomes 580.
INSTANTIATE_TEST_SUITE_P(
    Stored, ProjectLayout,
    ::testing::Values(ProjectCase{"FirstRun", {}, {}, 575, kLocalHeight, true},
                      ProjectCase{"NarrowStoredWidth", 400, 590, 575, 590, false},
                      ProjectCase{"StoredSize", 900, 590, 900, 590, false},
                      ProjectCase{"NoHeight", 900, {}, 900, kLocalHeight, true},
                      ProjectCase{"NoWidth", {}, 590, 575, kLocalHeight, true},
                      ProjectCase{"HeightBelowMinimum", 900, 500, 900, kLocalHeight, false},
                      ProjectCase{"TallerThanTheLocalMaximum", 900, 800, 900, 800, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The store still says 400 when the project layout returns, so a width of 700 can come only from
// the remembered value. The list then gets 700 - 400 = 300.
TEST_F(LayoutTest, ProjectLayoutKeepsTheWidthItWasLastResizedToInThisRun) {
  stored().integers["projectW"] = 400;
  stored().integers["projectH"] = 590;
  start();
  w().FormMode(TTopoConfig::cfgProject);
  userResize(700, 590);
  EXPECT_EQ(w().layout().projectWidth, 700);
  w().FormMode(TTopoConfig::cfgLocal);
  EXPECT_EQ(w().width(), 400);
  w().FormMode(TTopoConfig::cfgProject);
  EXPECT_EQ(w().width(), 700);
  EXPECT_EQ(w().activeGroup.width(), 300);
}

// Nothing is stored here, so any attempt to read a size would leave the exception line. The list
// takes 1280 - 400 = 880.
TEST_F(LayoutTest, ProjectLayoutWhileMaximisedReadsNoSize) {
  start();
  w().setWindowState(WindowState::Maximized);
  userResize(1280, 600);
  takeTrace();
  w().FormMode(TTopoConfig::cfgProject);
  EXPECT_FALSE(traced(kException));
  EXPECT_EQ(w().width(), 1280);
  EXPECT_EQ(w().activeGroup.width(), 880);
}

// rememberedTree is the width kept in layout() during the run, while discoveryAG is the stored
// one; a case sets them apart to show which is used.
struct DiscoveryCase {
  const char* name;
  std::optional<int> splitterPos, discoveryW, discoveryH, discoveryAG;
  int rememberedTree;
  int width, height, splitter, tree;
  bool exception;
};

class DiscoveryLayout : public LayoutTest, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(DiscoveryLayout, PlacesSplitterAndTreeAndIsAtLeast750Wide) {
  const DiscoveryCase& c = GetParam();
  start();
  w().FormMode(TTopoConfig::cfgProject);  // first run: 575 wide, list 175
  // Filled after start() and after the project layout, so the values count only if FormMode reads
  // the store at the moment it is called.
  auto& v = stored().integers;
  if (c.splitterPos) v["SplitterPos"] = *c.splitterPos;
  if (c.discoveryW) v["discoveryW"] = *c.discoveryW;
  if (c.discoveryH) v["discoveryH"] = *c.discoveryH;
  if (c.discoveryAG) v["discoveryAG"] = *c.discoveryAG;
  // Stands for an earlier discovery layout in the same run. 0 means that the tree has not been
  // shown yet.
  w().layout().treeWidth = c.rememberedTree;
  takeTrace();
  w().FormMode(TTopoConfig::cfgDiscovery);
  EXPECT_TRUE(traced("TTopoConfig   .FormMode-> configMode: 3"));
  EXPECT_EQ(traced(kException), c.exception);
  // This line is looked for only when every read succeeded.
  if (!c.exception) {
    EXPECT_TRUE(traced("TTopoConfig   .FormMode -> cfgDiscovery -> SplitterPos: " +
                       std::to_string(c.splitter)));
  }
  EXPECT_EQ(w().width(), c.width);
  EXPECT_EQ(w().height(), c.height);
  // Splitter and tree share their left edge and the list ends there, so the three have to move
  // together.
  EXPECT_EQ(w().groupSplitter.left(), c.splitter);
  EXPECT_EQ(w().allGroups.left(), c.splitter);
  EXPECT_EQ(w().allGroups.width(), c.tree);
  EXPECT_EQ(w().activeGroup.left() + w().activeGroup.width(), c.splitter);
  // The tree's width is remembered at the end of every layout.
  EXPECT_EQ(w().layout().treeWidth, c.tree);

  // Four buttons share the row here: 385 / 4 is 96, so the columns start at 8, 104, 200 and 296.
  const int quarter = 385 / 4;
  expectButtons({{&w().panel.defaults, {8, 468, quarter, 25}, true},
                 {&w().panel.ok, {8 + quarter, 468, quarter, 25}, true},
                 {&w().cancel, {8 + 2 * quarter, 468, quarter, 25}, true},
                 {&w().panel.newRadio, {8 + 3 * quarter, 468, quarter, 25}, true}});
  EXPECT_EQ(w().cancel.caption(), "Cancel");
  // Visible but not yet usable: the layout alone does not give Cancel anything to stop.
  EXPECT_FALSE(w().cancel.enabled());
  for (Control* c2 : std::initializer_list<Control*>{&w().panel.radioName, &w().activeGroup,
                                                     &w().groupSplitter, &w().allGroups})
    EXPECT_TRUE(c2->visible()) << c2->name();
  EXPECT_EQ(w().maxWidth(), 0);
}

// Without stored sizes the splitter decides and the tree gets the rest: 575 + 1 = 576 leaves 750 -
// 576 = 174, and 620 leaves 130. With every value present the tree decides: 1000 - 250 = 750, and
// for a stored width of 600, raised to 750, 750 - 250 = 500. The stored 600 and 200 for splitter
// and tree then do not set the position.
INSTANTIATE_TEST_SUITE_P(
    Stored, DiscoveryLayout,
    ::testing::Values(
        // No values: the list grows by one pixel, the window to 750, the tree takes the rest.
        DiscoveryCase{"FirstRun", {}, {}, {}, {}, 0, 750, kLocalHeight, 576, 174, true},
        // The splitter goes where it was moved last; discoveryW is never stored.
        DiscoveryCase{"SplitterMoved", 620, {}, {}, {}, 0, 750, kLocalHeight, 620, 130, true},
        // Never left of the project layout's width.
        DiscoveryCase{"SplitterLeftOf575", 500, {}, {}, {}, 0, 750, kLocalHeight, 575, 175, true},
        // Every value present: the window's stored size, the tree keeps its remembered width.
        DiscoveryCase{"AllStored", 600, 1000, 590, 200, 250, 1000, 590, 750, 250, false},
        DiscoveryCase{"NarrowStoredWidth", 600, 600, 590, 200, 250, 750, 590, 500, 250, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A second run in one session: the project layout's list filled the window in between.
TEST_F(LayoutTest, ADiscoveryAfterTheProjectLayoutGivesTheTreeItsWidthBack) {
  start();
  w().FormMode(TTopoConfig::cfgProject);
  w().FormMode(TTopoConfig::cfgDiscovery);
  const int tree = w().allGroups.width();
  // A width of 0 would make the comparison below pass without showing anything.
  ASSERT_GT(tree, 0);
  w().FormMode(TTopoConfig::cfgProject);
  EXPECT_EQ(w().activeGroup.left() + w().activeGroup.width(), w().clientWidth());
  w().FormMode(TTopoConfig::cfgDiscovery);
  EXPECT_EQ(w().allGroups.width(), tree);
  EXPECT_EQ(w().groupSplitter.left(), w().allGroups.left());
  // List, splitter and tree have to join without gap or overlap and end at the window's right
  // edge; a list still as wide as in the project layout would cover the tree.
  EXPECT_EQ(w().activeGroup.left() + w().activeGroup.width(), w().groupSplitter.left());
  EXPECT_EQ(w().allGroups.left() + w().allGroups.width(), w().clientWidth());
}

// tree is the width expected afterwards, and it is not looked at when the case expects an
// exception.
struct MaximisedCase {
  const char* name;
  std::optional<int> splitterPos;
  int rememberedTree;
  int tree;
  bool exception;
};

class MaximisedDiscovery : public LayoutTest,
                           public ::testing::WithParamInterface<MaximisedCase> {};

TEST_P(MaximisedDiscovery, SplitterSitsTheTreeWidthFromTheRightEdge) {
  const MaximisedCase& c = GetParam();
  start();
  w().setWindowState(WindowState::Maximized);
  // The state alone does not change the size here, so the maximised size is given by hand.
  userResize(1280, 600);
  w().FormMode(TTopoConfig::cfgProject);
  if (c.splitterPos) stored().integers["SplitterPos"] = *c.splitterPos;
  w().layout().treeWidth = c.rememberedTree;
  takeTrace();
  w().FormMode(TTopoConfig::cfgDiscovery);
  EXPECT_EQ(traced(kException), c.exception);
  EXPECT_EQ(w().width(), 1280);
  EXPECT_EQ(w().height(), 600);
  // After a failed read only the window's size is checked, which stays 1280 by 600; where the
  // splitter ends up is left open.
  if (c.exception) return;
  // Counted from the right: a tree of 250 puts the splitter at 1030, and the smallest size of 30
  // puts it at 1250. The stored position of 600 has to be present but does not decide.
  EXPECT_EQ(w().groupSplitter.left(), 1280 - c.tree);
  EXPECT_EQ(w().allGroups.width(), c.tree);
  EXPECT_TRUE(traced("TTopoConfig   .FormMode -> cfgDiscovery -> SplitterPos: " +
                     std::to_string(1280 - c.tree)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaximisedDiscovery,
    ::testing::Values(MaximisedCase{"RememberedTree", 600, 250, 250, false},
                      // No "SplitterPos" yet: the first read fails.
                      MaximisedCase{"NoSplitterPos", {}, 250, 0, true},
                      // A tree never shown keeps the splitter's smallest size, within reach.
                      MaximisedCase{"TreeNeverShown", 600, 0, 30, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, BackToLocalShrinksToTheParameterBoxAtMinimumHeight) {
  stored().integers["SplitterPos"] = 650;
  start();
  w().FormMode(TTopoConfig::cfgProject);
  w().FormMode(TTopoConfig::cfgDiscovery);
  userResize(1000, 600);
  // Taken after the resize, which may have changed the tree, and before the local layout hides it.
  const int tree = w().allGroups.width();
  w().FormMode(TTopoConfig::cfgLocal);
  EXPECT_EQ(w().width(), 400);
  EXPECT_EQ(w().minWidth(), 400);
  // Leaving discovery has to bring back the fixed width, since the wider layouts had lifted the
  // maximum.
  EXPECT_EQ(w().maxWidth(), 400);
  EXPECT_EQ(w().height(), kLocalHeight);
  EXPECT_FALSE(w().activeGroup.visible());
  EXPECT_FALSE(w().allGroups.visible());
  EXPECT_FALSE(w().cancel.visible());
  EXPECT_TRUE(w().cancel.enabled());
  // The hidden tree keeps its width for the next discovery layout.
  EXPECT_EQ(w().layout().treeWidth, tree);
}

TEST_F(LayoutTest, ModeZeroIsTheLocalLayout) {
  start();
  // Leaves the local layout first; otherwise the window would already be in the mode that 0 has to
  // lead to.
  w().FormMode(TTopoConfig::cfgProject);
  takeTrace();
  w().FormMode(0);
  // Zero is turned into cfgLocal before it is stored and traced, so code that reads configMode
  // does not meet 0.
  EXPECT_EQ(w().configMode, TTopoConfig::cfgLocal);
  EXPECT_TRUE(traced("TTopoConfig   .FormMode-> configMode: 1"));
  EXPECT_FALSE(traced(kException));
}

// The controls are hidden by hand while the local layout is already active, so FormMode has to
// show them even when the mode does not change.
TEST_F(LayoutTest, EveryParameterControlShowsAgain) {
  start();
  for (Control* c :
       std::initializer_list<Control*>{&w().panel.securityID, &w().lRetries, &w().panel.masterID,
                                       &w().panel.bufferMode, &w().lBitRate})
    c->setVisible(false);
  w().FormMode(TTopoConfig::cfgLocal);
  for (Control* c :
       std::initializer_list<Control*>{&w().panel.securityID, &w().lRetries, &w().panel.masterID,
                                       &w().panel.bufferMode, &w().lBitRate})
    EXPECT_TRUE(c->visible()) << c->name();
}

}  // namespace
}  // namespace z70::test
