#pragma once

#include <string>
#include <vector>

namespace z70 {

class SettingsStore;
class Dialogs;
class Clock;
class Application;

// The services and process facts the program's forms use. The program entry fills it with the
// real implementations; tests with an in-memory store and scripted dialogs.
struct AppContext {
  SettingsStore& settings;
  Dialogs& dialogs;
  const Clock& clock;
  Application& application;
  // The executable's path as invoked, absolute, symlinks not resolved.
  std::string executablePath;
  // The command-line arguments after the program name.
  std::vector<std::string> arguments;
};

}  // namespace z70
