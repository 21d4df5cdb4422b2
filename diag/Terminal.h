#pragma once

#include <string>

#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/SettingsStore.h"
#include "serial/CommandSender.h"
#include "serial/LineSink.h"

namespace z70 {

// The terminal window: shows the traffic with the local radio, one time-stamped line each,
// and sends what the user types. Traffic is recorded only while the window is visible; each
// hide empties it. UI thread only.
class Tterminal : public Form, public LineSink {
 public:
  static constexpr int kDesignWidth = 729;
  static constexpr int kDesignHeight = 358;

  // settingsKey: the per-user settings key of the brand.
  Tterminal(SettingsStore& settings, std::string settingsKey, const Clock& clock);

  Memo termScreen{"termScreen"};
  Edit input{"input"};

  // The COM port window's sendCommand; without one, Enter only empties the input.
  void setCommandSender(CommandSender* sender) { sender_ = sender; }
  // Height of the text "at" in the window's font; the view measures it.
  int atHeight = 12;

  // Appends time of day + text while visible; drops the line while hidden.
  void addLine(const std::string& text) override;
  void inputKeyPress(char& key);
  void FormCreate();
  void FormClose();
  void FormHide();
  void FormResize();

  // "hh:mm:ss.zzz" of local time.
  static std::string timeOfDay(std::chrono::system_clock::time_point t);

 private:
  SettingsStore& settings_;
  std::string settingsKey_;
  const Clock& clock_;
  CommandSender* sender_ = nullptr;
};

}  // namespace z70
