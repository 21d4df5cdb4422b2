/*
 * Checks the main window from creation to close: settings, brand profile, menus, fixed geometry
 * and commands. The executable path picks the brand and with it the settings key. Settings are
 * read while the program is built, so a test fills the store before start(); closing writes them
 * back, while Exit leaves the store alone. Work done outside the window goes through w.seams,
 * whose callbacks the tests replace to record which steps ran and in what order.
 */
#include <gtest/gtest.h>

#include "app/Program.h"
#include "fakes/FakePortPresence.h"
#include "fakes/FakeSerialDevice.h"
#include "fakes/ProgramServices.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/Clock.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"

namespace z70 {
namespace {

// Each path belongs with the key below it. The program gets only the path, and the tests check
// that it arrives at the matching key.
constexpr const char* kSecondPath = "/opt/z70/bin/z70config";
constexpr const char* kSecondKey = "\\Software\\ORVANE\\PlantWave";
constexpr const char* kFirstPath = "/home/u/VorMesh/z70config";
constexpr const char* kFirstKey = "\\Software\\Quenvar Systems\\VOR-MESH";

class TopoConfigTest : public ::testing::Test, protected test::ProgramServices {
 protected:
  // Only constructs the Program and does not call its start(), so the tests see what construction
  // alone leaves behind.
  std::unique_ptr<Program> start(const std::string& exe = kSecondPath,
                                 std::vector<std::string> args = {}) {
    return std::make_unique<Program>(services(exe, args));
  }
  // Gives each recent project as name=caption@shortcut, for example "file1=/p/one.Z70@Ctrl+1".
  // Comparing the whole list checks count, order and shortcuts at once.
  std::vector<std::string> recentItems(TTopoConfig& w) {
    std::vector<std::string> names;
    for (auto& item : w.ProjectMenu->items())
      if (item->name().rfind("file", 0) == 0)
        names.push_back(item->name() + "=" + item->caption() + "@" + item->shortcut);
    return names;
  }
};

TEST_F(TopoConfigTest, FreshStoreStartsWithoutRecentProjectsAndDefaultColumnWidth) {
  auto p = start();
  auto& w = p->mainWindow();
  EXPECT_TRUE(store.hasUserKey(kSecondKey));
  auto& values = store.user(kSecondKey);
  EXPECT_EQ(values.strings["logs"], "/opt/z70/bin/");
  EXPECT_EQ(values.strings.size(), 1u);  // only "logs" is written at start
  EXPECT_TRUE(values.integers.empty());
  EXPECT_TRUE(recentItems(w).empty());
  // -1 means that no width is stored. It is an ordinary value to the window, which writes it back
  // on close.
  EXPECT_EQ(w.gpNameWidth, -1);
}

// The names are read from file1 upward. With file2 absent the reading ends there, so file3 is not
// shown although it is stored.
TEST_F(TopoConfigTest, RecentProjectsStopAtTheFirstGap) {
  store.user(kSecondKey).strings["file1"] = "/p/one.Z70";
  store.user(kSecondKey).strings["file3"] = "/p/three.Z70";
  store.user(kSecondKey).integers["gpName"] = 120;
  auto p = start();
  EXPECT_EQ(recentItems(p->mainWindow()), (std::vector<std::string>{"file1=/p/one.Z70@Ctrl+1"}));
  EXPECT_EQ(p->mainWindow().gpNameWidth, 120);
}

TEST_F(TopoConfigTest, FourRecentProjectsGoAtTheEndOfTheProjectMenu) {
  auto& v = store.user(kSecondKey).strings;
  v["file1"] = "/a.Z70";
  v["file2"] = "/b.Z70";
  v["file3"] = "/c.Z70";
  v["file4"] = "/d.Z70";
  auto p = start();
  auto& w = p->mainWindow();
  EXPECT_EQ(recentItems(w),
            (std::vector<std::string>{"file1=/a.Z70@Ctrl+1", "file2=/b.Z70@Ctrl+2",
                                      "file3=/c.Z70@Ctrl+3", "file4=/d.Z70@Ctrl+4"}));
  EXPECT_EQ(w.ProjectMenu->items().back()->name(), "file4");
  // A click reaches the recent-project command with the item that was chosen.
  std::string chosen;
  // Set after the menu items exist, so the click has to look the callback up when it happens and
  // not when the menu is built.
  w.seams.recentProjectClick = [&](MenuItem& item) { chosen = item.caption(); };
  w.ProjectMenu->find("file3")->click();
  EXPECT_EQ(chosen, "/c.Z70");
}

TEST_F(TopoConfigTest, EachBrandUsesItsOwnSettingsKey) {
  // Put under the other brand's key, so it would turn up in the list if the keys were mixed up.
  store.user(kSecondKey).strings["file1"] = "/second.Z70";
  auto p = start(kFirstPath);
  EXPECT_TRUE(store.hasUserKey(kFirstKey));
  EXPECT_EQ(store.user(kFirstKey).strings["logs"], "/home/u/VorMesh/");
  EXPECT_TRUE(recentItems(p->mainWindow()).empty());
}

TEST_F(TopoConfigTest, CloseWritesTheWindowSettings) {
  auto p = start();
  auto& w = p->mainWindow();
  w.setBounds(10, 20, 640, 580);
  p->terminalWindow().setBounds(0, 0, 700, 300);
  w.allGroups.setWidth(150);
  bool projectDestroyed = false;
  w.seams.destroyOpenProject = [&] { projectDestroyed = true; };
  // Given a handler first, so that finding it empty after close() proves it was removed and not
  // merely never set.
  w.onResize = [] {};
  w.close();
  EXPECT_TRUE(projectDestroyed);
  EXPECT_FALSE(w.onResize);  // detached before the window goes
  // The whole map is compared, so an additional value fails too. Of the main window only width and
  // height are kept; its position 10, 20 is not. gpName is -1 because nothing was stored at start.
  auto expected = std::map<std::string, std::int32_t>{{"projectH", 580},    {"projectW", 640},
                                                      {"termWidth", 700},   {"termHeight", 300},
                                                      {"discoveryAG", 150}, {"gpName", -1}};
  EXPECT_EQ(store.user(kSecondKey).integers, expected);
}

// The width makes a round trip: read into the window at start, then written on close even though
// nobody changed it.
TEST_F(TopoConfigTest, CloseKeepsTheColumnWidthReadAtStart) {
  store.user(kSecondKey).integers["gpName"] = 77;
  auto p = start();
  p->mainWindow().close();
  EXPECT_EQ(store.user(kSecondKey).integers["gpName"], 77);
}

TEST_F(TopoConfigTest, ExitWritesNothingAndEndsTheMonitor) {
  store.user(kSecondKey).strings["file1"] = "/p/one.Z70";
  auto p = start();
  auto& w = p->mainWindow();
  w.setBounds(0, 0, 700, 590);
  // A copy, taken after start() because starting already writes "logs". A reference would change
  // along with the store and compare equal to itself.
  auto before = store.user(kSecondKey);
  std::vector<std::string> calls;
  w.seams.terminateMonitor = [&] { calls.push_back("terminateMonitor"); };
  // Recorded only to show that it is not called: Exit does not take the path that close() takes.
  w.seams.destroyOpenProject = [&] { calls.push_back("destroyOpenProject"); };
  // Replaces the real end of the application, so the test goes on after Exit and can see that it
  // comes last.
  p->application().setTerminator([&] { calls.push_back("terminate"); });
  w.projectExit->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"terminateMonitor", "terminate"}));
  EXPECT_TRUE(p->application().terminated());
  EXPECT_EQ(store.user(kSecondKey).integers, before.integers);
  EXPECT_EQ(store.user(kSecondKey).strings, before.strings);
}

TEST_F(TopoConfigTest, CreationRunsTheLaterStepsInOrderAfterTheSettings) {
  // The seams are filled by the constructor's caller before create(); build the window alone.
  Application app;
  AppContext ctx{store, dialogs, clock, app, kSecondPath, {}};
  // Declared after app and ctx, so the window is destroyed while both still exist.
  TTopoConfig w(ctx);
  std::vector<std::string> calls;
  w.seams.createUntitledProject = [&] { calls.push_back("project"); };
  // create() fires these two handlers as if the user had clicked. Defaults come before the mode,
  // and the mode before the layout.
  w.panel.defaults.onClick = [&] { calls.push_back("defaults"); };
  w.panel.radioMode.onClick = [&] {
    calls.push_back("mode " + std::to_string(w.panel.radioMode.itemIndex()));
  };
  w.seams.formMode = [&](std::uint8_t m) { calls.push_back("layout " + std::to_string(m)); };
  w.seams.createMonitor = [&] { calls.push_back("monitor"); };
  w.create();
  // The project has to exist before the defaults are applied, and the monitor comes after the
  // layout. Both zeros are start values: the first entry of the mode box and the layout number
  // passed on.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"project", "defaults", "mode 0", "layout 0", "monitor"}));
  EXPECT_EQ(app.title(), "PlantWave Configurator");
  EXPECT_EQ(app.iconImage(), 8);
  EXPECT_EQ(app.hintHidePause(), 10000);
  EXPECT_EQ(w.caption(), "PlantWave");
  EXPECT_EQ(w.panel.radioType.items(), (std::vector<std::string>{"WQX-Z70", "WQ(D)-Z70"}));
  EXPECT_EQ(w.panel.radioType.caption(), "Radio Model");
  EXPECT_TRUE(w.OrvaneBanner.visible());
  EXPECT_FALSE(w.QuenvarSystemsBanner.visible());
}

// The counterpart of the checks on the second brand above: another icon, other radio models, and
// the banners changed over. The first radio model also names the I/O dialog.
TEST_F(TopoConfigTest, FirstBrandAppliesItsProfile) {
  auto p = start(kFirstPath);
  auto& w = p->mainWindow();
  EXPECT_EQ(p->application().iconImage(), 9);
  EXPECT_EQ(w.panel.radioType.items(), (std::vector<std::string>{"IOEX-KT-BUS", "IOEX-KT"}));
  EXPECT_EQ(w.panel.radioType.caption(), "VOR-ISM-Z70");
  EXPECT_TRUE(w.QuenvarSystemsBanner.visible());
  EXPECT_FALSE(w.OrvaneBanner.visible());
  EXPECT_EQ(p->ioDialog().caption(), "IOEX-KT-BUS Configuration");
}

// args are the arguments after the program's own path.
struct EmulateCase {
  std::vector<std::string> args;
  bool visible;
};

class EmulateMenu : public TopoConfigTest, public ::testing::WithParamInterface<EmulateCase> {};

TEST_P(EmulateMenu, ShowsTheItemOnlyForTheFirstArgument) {
  auto p = start(kSecondPath, GetParam().args);
  EXPECT_EQ(p->mainWindow().EmulateGroup1->visible(), GetParam().visible);
}

// Case, the number of dashes and text after the word do not matter, as "-EMULATE" and
// "--emulate=yes" show. The position does: in {"x", "-emulate"} the first argument is "x", so the
// item stays hidden.
INSTANTIATE_TEST_SUITE_P(Cases, EmulateMenu,
                         ::testing::Values(EmulateCase{{}, false}, EmulateCase{{"-EMULATE"}, true},
                                           EmulateCase{{"--emulate=yes"}, true},
                                           EmulateCase{{"x", "-emulate"}, false}));

TEST_F(TopoConfigTest, MenusHoldTheirItemsInOrderWithAccelerators) {
  auto p = start();
  auto& w = p->mainWindow();
  struct Expected {
    MenuItem* menu;
    std::vector<std::string> captions;
  };
  // "-" is a separator line. Hidden items are listed as well, "Emulate Group" for one, because
  // items() does not depend on visibility.
  const std::vector<Expected> table = {
      {&w.MainMenu1, {"&Project", "&Online Monitor", "&Help"}},
      {w.ProjectMenu,
       {"C&onfigure COM Port...", "&Get Local Radio Parameters", "-", "&Close Project",
        "&Load Project...", "&Create New Project...", "Site &Report...",
        "Change Network Se&ttings...", "&Exit", "-", "Emulate Group", "-"}},
      {w.autoDiscover,
       {"&Monitor", "Set Poll Interval...", "-", "Scan &Network...", "-", "Radio &History...",
        "RSSI &Overview...", "Health &Limits...", "-", "&Export Monitoring History...",
        "&Append Polls to CSV File...", "&Publish..."}},
      {w.SetPollInterval,
       {"1.0 Seconds", "1.5 Seconds", "2.0 seconds", "2.5 Seconds", "3.0 Seconds", "3.5 Seconds",
        "4.0 Seconds"}},
      {w.Help1, {"Log File", "&Terminal...", "About"}},
      {&w.groupRadios,
       {"&Delete", "Get Radio Parameters", "Set Parameters", "&Reset", "&Compare Radios...",
        "Cop&y Settings to Radios..."}},
  };
  for (const auto& e : table) {
    std::vector<std::string> captions;
    for (auto& item : e.menu->items()) captions.push_back(item->caption());
    EXPECT_EQ(captions, e.captions) << e.menu->name();
  }
  EXPECT_FALSE(w.projectClose->enabled());
  EXPECT_FALSE(w.LogFile->visible());
  EXPECT_FALSE(w.SetPollInterval->visible());
  EXPECT_FALSE(w.EmulateGroup1->visible());
  EXPECT_FALSE(w.copySettings->visible());
  // The poll intervals are exclusive; the first is checked at start.
  auto& entries = w.SetPollInterval->items();
  EXPECT_TRUE(entries[0]->checked());
  // Index 3 is "2.5 Seconds". Checking it has to clear the first entry, without a separate click
  // on that one.
  entries[3]->click();
  EXPECT_FALSE(entries[0]->checked());
  EXPECT_TRUE(entries[3]->checked());
}

TEST_F(TopoConfigTest, SharedGeometryKeepsTheBoxesApart) {
  auto p = start();
  auto& w = p->mainWindow();
  struct Row {
    Control* c;
    Bounds b;
  };
  // Left, top, width, height. The tops follow from each other: 14 + 118 + 5 = 137, 137 + 326 + 5 =
  // 468, 468 + 25 + 5 = 498. A third of 385 is 128, which gives the button columns 8, 136 and 264.
  // A change of one height moves everything below it.
  const std::vector<Row> table = {
      {&w.groupParms, {8, 14, 385, 118}},
      {&w.panel.radioParameters, {8, 137, 385, 326}},
      {&w.panel.radioMode, {8, 88, 180, 65}},
      {&w.panel.protocol, {8, 154, 180, 65}},
      // The local layout at start: buttons a third of the radio box wide; the window as high
      // as the buttons and the status bar below them need, 5 pixels apart.
      {&w.panel.defaults, {8, 468, 128, 25}},
      {&w.panel.ok, {136, 468, 128, 25}},
      {&w.cancel, {264, 468, 128, 25}},
      {&w.panel.newRadio, {248, 468, 75, 25}},
      {&w.comPortStatus, {2, 498, 396, 22}},
  };
  for (const auto& r : table) EXPECT_EQ(r.c->bounds(), r.b) << r.c->name();
  // Applying it again changes nothing.
  w.applyFixedGeometry();
  for (const auto& r : table) EXPECT_EQ(r.c->bounds(), r.b) << r.c->name();
}

TEST_F(TopoConfigTest, AboutShowsProductAndVersion) {
  auto p = start();
  p->mainWindow().About1->click();
  // Stops here when no box was shown, because shown()[0] would then read past the end.
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, test::ScriptedDialogs::Kind::Info);
  // The program's own version from the build, not the project files' fixed version text.
  EXPECT_EQ(dialogs.shown()[0].text, "PlantWave, version " Z70_BUILD_VERSION);
}

TEST_F(TopoConfigTest, LogFileTogglesAndStartsLoggingOnlyWhenChecked) {
  auto p = start();
  auto& w = p->mainWindow();
  std::vector<std::string> calls;
  w.seams.startLogging = [&](const std::string& product, const std::string& version) {
    // 13 characters are exactly "revision 2.10", so the comparison does not depend on what may
    // follow it.
    calls.push_back("start " + product + " " + version.substr(0, 13));
  };
  w.seams.setPortLogEnabled = [&](bool on) { calls.push_back(on ? "port on" : "port off"); };
  // The item is hidden at start; its handler still toggles when reached.
  w.LogFileClick();
  w.LogFileClick();
  // Logging starts on the way to checked only, while the port log is told about both changes. Two
  // clicks end unchecked again.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"start PlantWave revision 2.10", "port on", "port off"}));
  EXPECT_FALSE(w.LogFile->checked());
}

TEST_F(TopoConfigTest, MenuCommandsShowTheirWindows) {
  auto p = start();
  auto& w = p->mainWindow();
  w.configCom->click();
  // This terminalWindow is the menu item; p->terminalWindow() is the window it opens.
  w.terminalWindow->click();
  EXPECT_TRUE(p->comPortWindow().visible());
  EXPECT_TRUE(p->terminalWindow().visible());
  EXPECT_EQ(p->comPortWindow().caption(), "Com Port");
  EXPECT_EQ(p->terminalWindow().caption(), "terminal");
}

TEST_F(TopoConfigTest, EveryControlHasAnAccessibleName) {
  auto p = start();
  auto& w = p->mainWindow();
  for (const Control* c : w.controls()) {
    if (dynamic_cast<const MenuItem*>(c)) continue;  // menus are named by their items
    EXPECT_FALSE(w.accessibleName(*c).empty()) << c->name();
  }
  // Spot checks on the wording, since the loop accepts any name that is not empty.
  EXPECT_EQ(w.accessibleName(w.panel.groupID), "Group ID");
  EXPECT_EQ(w.accessibleName(w.panel.baudRate), "Baud rate");
  EXPECT_EQ(w.accessibleName(w.panel.qvez70Setup), "Setup");
}

}  // namespace
}  // namespace z70
