#pragma once

#include <string>

namespace z70 {

// The port's status as the main window's status bar shows it: the settings summary and the
// status text ("Idle", "Sending: ..." or a red "Error"). The COM port window implements it;
// the serial link (its typed commands and the radio link) reports through it. UI thread only.
class PortStatusLine {
 public:
  static constexpr int kStatusKindInfo = 2;

  virtual ~PortStatusLine() = default;
  // kind 2: information (empty text shows "Idle"); any other kind: "Error" in red.
  virtual void updateStatus(const std::string& text, int kind) = 0;
  // Rewrites the status bar.
  virtual void showStatus() = 0;
  // The settings summary of the status bar, e.g. "COM1:19200,8,n,1".
  virtual std::string settingsSummary() const = 0;
};

}  // namespace z70
