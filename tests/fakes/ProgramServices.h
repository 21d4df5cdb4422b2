#pragma once

// The services a program-level test hands to Program: an in-memory settings store, scripted
// dialogs, a UI dispatcher the test thread pumps, a fake serial device and port presence, and
// the system clock. One bundle for every test that builds the program without a display.

#include <string>
#include <vector>

#include "app/Program.h"
#include "fakes/FakePortPresence.h"
#include "fakes/FakeSerialDevice.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/Clock.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"

namespace z70::test {

struct ProgramServices {
  // The executable path the tests start the program from (its folder selects the second
  // brand), and the settings key that brand keeps its settings under.
  static constexpr const char* kExe = "/opt/z70/bin/z70config";
  static constexpr const char* kKey = "\\Software\\ORVANE\\PlantWave";

  // The services as Program takes them, for the executable path exe.
  Program::Services services(const std::string& exe, std::vector<std::string> args = {}) {
    return Program::Services{store, dialogs, clock, ui, serial, presence, exe, std::move(args)};
  }

  MemorySettingsStore store;
  ScriptedDialogs dialogs;
  QueueUiDispatcher ui;  // the creating thread is the UI thread
  fakes::FakeSerialDevice serial;
  fakes::FakePortPresence presence;
  SystemClock clock;
};

}  // namespace z70::test
