#pragma once

#include <cstdint>

namespace z70 {

// The main window's layout mode, which also decides where incoming register values go.
enum TconfigMode : uint8_t {
  cfgLocal = 1,      // no project file: values go to the panel only
  cfgProject = 2,    // a project file is open
  cfgDiscovery = 3,  // the project's network is monitored
};

}  // namespace z70
