#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/Clock.h"
#include "platform/posix/ComPortResolver.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"

namespace z70 {
class SettingsStore;
class UiDispatcher;
}  // namespace z70

namespace z70::test {

inline constexpr const char* kProgramPath = "/opt/z70/bin/z70config";

// A device layer of the test's own instead of the real one (the simulator still runs).
struct DeviceLayer {
  SerialDevice* serial = nullptr;
  PortPresence* presence = nullptr;
};

// The program's objects without a toolkit (Program, its forms and threads) on the real serial
// device and port presence, their COM names resolved as `where` says. Message boxes are
// scripted and recorded. The rig's owner supplies the UI dispatcher (its thread is the UI
// thread, the owner pumps it) and the settings store, and outlives this object.
class SimProgram {
 public:
  SimProgram(UiDispatcher& ui, SettingsStore& settings, ComPortResolver::Options where,
             std::string lockDir, DeviceLayer layer = DeviceLayer());
  ~SimProgram();
  SimProgram(const SimProgram&) = delete;
  SimProgram& operator=(const SimProgram&) = delete;

  // Creates the program (not started; a view may be put over it first); args: its command line
  // after its name.
  void create(std::vector<std::string> args);
  // Creates and starts the program.
  void start(std::vector<std::string> args);
  // Ends the program (its objects; a view over it must be gone first).
  void stop();

  // A message box with exactly this text has been shown.
  bool shown(const std::string& text) const;

  ScriptedDialogs dialogs;
  SystemClock clock;
  std::unique_ptr<PosixSerialDevice> serial;
  std::unique_ptr<PosixPortPresence> presence;
  std::unique_ptr<Program> program;

 private:
  UiDispatcher& ui_;
  SettingsStore& settings_;
  DeviceLayer layer_;
};

// The settings key of the program at kProgramPath.
std::string programSettingsKey();

}  // namespace z70::test
