#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/SettingsStore.h"
#include "serial/CommandSender.h"
#include "serial/LineSink.h"

namespace z70 {

// The terminal window: shows the traffic with the local radio, one time-stamped line each,
// and sends what the user types. Traffic is recorded only while the window is visible; each
// hide empties it. The screen keeps the last kScrollback lines, at most kScrollbackBytes; Up and
// Down in the input recall the last kHistory commands, kept across runs; the screen's menu copies,
// clears and saves. UI thread only.
class Tterminal : public Form, public LineSink {
 public:
  // The window's values in the user's settings store: its size and the recalled commands.
  static constexpr const char* kKeyWidth = "termWidth";
  static constexpr const char* kKeyHeight = "termHeight";
  static constexpr const char* kKeyHistory = "termHistory";
  static constexpr int kDesignWidth = 729;
  static constexpr int kDesignHeight = 358;
  static constexpr std::size_t kScrollback = 10000;
  // And at most this many bytes of it: a stream of junk makes few but long lines.
  static constexpr std::size_t kScrollbackBytes = 2 * 1024 * 1024;
  static constexpr std::size_t kHistory = 50;
  // Keys of the input that are not characters (inputKeyDown).
  static constexpr int kKeyUp = 38;
  static constexpr int kKeyDown = 40;
  // Gap between the main window and this one when it opens beside it.
  static constexpr int kBesideGap = 8;
  // Narrowest width it takes to open beside the main window rather than over it.
  static constexpr int kMinBesideWidth = 400;

  // settingsKey: the per-user settings key of the brand.
  Tterminal(SettingsStore& settings, std::string settingsKey, const Clock& clock, Dialogs& dialogs);

  Memo termScreen{"termScreen"};
  Edit input{"input"};
  // The screen's context menu: Copy (the toolkit's copy of the selection), Clear, Save As...
  MenuItem screenMenu{"screenMenu"};
  MenuItem* copyItem = nullptr;
  MenuItem* clearItem = nullptr;
  MenuItem* saveAsItem = nullptr;

  // The window it opens beside (the main window); optional.
  void setOwnerWindow(const Form* owner) { owner_ = owner; }
  // Up/Down: the previous/next command of the history into the input.
  void inputKeyDown(int key);
  const std::deque<std::string>& history() const { return history_; }
  void clearClick();
  // Asks for a file and writes the screen's lines to it, one per line.
  void saveAsClick();
  void FormShow();

  // The COM port window's sendCommand; without one, Enter only empties the input.
  void setCommandSender(CommandSender* sender) { sender_ = sender; }
  // Height of the text "at" in the window's font; the view measures it.
  int atHeight = 12;

  // Appends time of day + the line's byte view while visible; drops the line while hidden.
  void addLine(const std::string& text) override;
  // The bytes of a line as the screen shows them, one for one: printable ASCII as it is, every
  // other byte as "<0xFC>", so nothing on the wire is hidden or shown as another character.
  // A command's closing CR stays the line's end.
  static std::string byteView(std::string_view bytes);
  void inputKeyPress(char& key);
  void FormCreate();
  void FormClose();
  void FormHide();
  void FormResize();

  // "hh:mm:ss.zzz" of local time.
  static std::string timeOfDay(std::chrono::system_clock::time_point t);

 private:
  void remember(const std::string& command);
  void loadHistory();
  void saveHistory();

  SettingsStore& settings_;
  std::string settingsKey_;
  const Clock& clock_;
  Dialogs& dialogs_;
  CommandSender* sender_ = nullptr;
  const Form* owner_ = nullptr;
  std::deque<std::string> history_;
  // Position in history_ while recalling; history_.size() means "the new line".
  std::size_t recall_ = 0;
};

}  // namespace z70
