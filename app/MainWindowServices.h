#pragma once

#include <cstdint>

namespace z70 {

// What the main window's parts ask of the window itself, beyond its controls. The main window
// (TTopoConfig) implements these; each part is handed only the ones it uses, so that no part
// holds or includes the whole window. UI thread only.

// The window's three layouts (configMode).
namespace layoutmode {
inline constexpr std::uint8_t cfgLocal = 1;
inline constexpr std::uint8_t cfgProject = 2;
inline constexpr std::uint8_t cfgDiscovery = 3;
}  // namespace layoutmode

// Switches the window's layout.
class TlayoutSwitch {
 public:
  // Applies the layout of mode m (0: the local layout), then registers with the COM port
  // window.
  virtual void FormMode(std::uint8_t m) = 0;

 protected:
  ~TlayoutSwitch() = default;
};

// Enables or disables together the commands that use the port.
class TcommandEnabling {
 public:
  // "&Monitor", "C&onfigure COM Port...", "&Get Local Radio Parameters" and "Set Radio".
  virtual void mainFormProcsEnable(bool enable) = 0;

 protected:
  ~TcommandEnabling() = default;
};

// The geometry the layouts and the health line rely on.
class TwindowGeometry {
 public:
  // The geometry every layout shares, derived from the design.
  virtual void applyFixedGeometry() = 0;
  // Aligns the controls to the client area.
  virtual void alignControls() = 0;

 protected:
  ~TwindowGeometry() = default;
};

}  // namespace z70
