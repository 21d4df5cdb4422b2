#pragma once

// The whole program without a toolkit, with an in-memory settings store, scripted dialogs and
// a captured trace, for the main window's layouts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "fakes/FakePortPresence.h"
#include "fakes/FakeSerialDevice.h"
#include "fakes/ProgramServices.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/Clock.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"

namespace z70::test {

class LayoutTest : public ::testing::Test, protected ProgramServices {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program; the window then shows the local layout.
  void start();
  TTopoConfig& w() { return program->mainWindow(); }
  MemorySettingsStore::Values& stored() { return store.user(kKey); }
  // Trace lines written since the last call.
  std::vector<std::string> takeTrace();
  bool traced(const std::string& line) const;
  // The window as the user sizes it: the toolkit reports the new size and runs the resize
  // handler.
  void userResize(int width, int height);

  std::unique_ptr<Program> program;
  std::vector<std::string> trace;
};

}  // namespace z70::test
