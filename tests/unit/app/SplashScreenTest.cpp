/*
 * Starts the program on fake services and checks what activating the main window does: it brings
 * up the splash once for one brand, and marks the radio as unsaved when a dialog holds changes.
 * The path of the executable selects the brand, so each test chooses its brand through start().
 * Activations and timer ticks are fired by hand, so nothing waits for real time. The first
 * activation uses up splashPending and the next tick hides the splash.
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

class SplashTest : public ::testing::Test, protected test::ProgramServices {
 protected:
  // Runs Program::start() as well as the constructor, because the tests begin from a main window
  // that is already on screen.
  std::unique_ptr<Program> start(const std::string& exe) {
    auto p = std::make_unique<Program>(services(exe));
    p->start();
    return p;
  }
};

TEST_F(SplashTest, FirstBrandShowsTheSplashOnceAtTheFirstActivation) {
  auto p = start("/tmp/VorMesh/z70config");
  auto& splash = p->splash();
  EXPECT_FALSE(splash.visible());  // only the main window is shown at start
  EXPECT_TRUE(p->mainWindow().visible());
  EXPECT_TRUE(splash.Timer1.enabled());
  EXPECT_EQ(splash.Timer1.interval(), 3000);
  p->mainWindow().activated();
  EXPECT_TRUE(splash.visible());
  EXPECT_FALSE(p->mainWindow().splashPending);
  // Stands for the 3000 ms running out.
  splash.Timer1.fire();
  EXPECT_FALSE(splash.visible());
  p->mainWindow().activated();  // later activations never bring it back
  EXPECT_FALSE(splash.visible());
  splash.Timer1.fire();  // later ticks find it closed
  EXPECT_FALSE(splash.visible());
}

TEST_F(SplashTest, SecondBrandNeverShowsTheSplash) {
  auto p = start("/opt/z70/bin/z70config");
  EXPECT_FALSE(p->mainWindow().splashPending);
  p->mainWindow().activated();
  EXPECT_FALSE(p->splash().visible());
}

struct ActivationCase {
  bool blockedChanged;
  bool ioChanged;
  const char* caption;
};

class ActivationMarks : public SplashTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(ActivationMarks, UnsavedDialogChangesMarkTheRadio) {
  auto p = start("/opt/z70/bin/z70config");
  auto& w = p->mainWindow();
  // Both dialogs are changed without being saved, so only the activation that follows can carry
  // the change over to the button's caption.
  if (GetParam().blockedChanged) {
    p->blockedFrequencies().show();
    p->blockedFrequencies().box(0).typeKey('9');
  }
  if (GetParam().ioChanged) {
    p->ioDialog().show();
    p->ioDialog().sleepMode.setItemIndex(2);
  }
  w.activated();
  w.activated();  // every activation looks, not only the first
  EXPECT_EQ(w.panel.newRadio.caption(), GetParam().caption);
}

// With neither dialog touched the button keeps "New &Radio"; a change in either one is enough for
// "Save Radio".
INSTANTIATE_TEST_SUITE_P(Cases, ActivationMarks,
                         ::testing::Values(ActivationCase{false, false, "New &Radio"},
                                           ActivationCase{true, false, "Save Radio"},
                                           ActivationCase{false, true, "Save Radio"}));

}  // namespace
}  // namespace z70
