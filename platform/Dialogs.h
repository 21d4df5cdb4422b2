#pragma once

#include <string>

namespace z70 {

// Modal message boxes and file dialogs. Every call blocks until the user answers; a box asked
// for from the monitor thread is shown through a hand-off and blocks that thread (intended).
class Dialogs {
 public:
  enum class Answer { Ok, Cancel, Yes, No };
  virtual ~Dialogs() = default;
  virtual void info(const std::string& text) = 0;               // information, OK
  virtual void error(const std::string& text) = 0;              // error, OK
  virtual Answer warningYesNo(const std::string& text) = 0;     // warning, Yes / No
  // warning, Yes / No / Cancel (closing the box is Cancel)
  virtual Answer warningYesNoCancel(const std::string& text) = 0;
  virtual Answer warningOkCancel(const std::string& text) = 0;  // warning, OK / Cancel
  virtual Answer errorYesCancel(const std::string& text) = 0;   // error, Yes / Cancel
  // File dialogs: empty result when cancelled. filter like "Z70 Project (*.Z70)|*.Z70". The
  // folder and the result are paths in the file system's encoding; title and filter are UTF-8.
  virtual std::string openFile(const std::string& title, const std::string& filter,
                               const std::string& initialDir) = 0;
  virtual std::string saveFile(const std::string& title, const std::string& filter,
                               const std::string& initialDir, const std::string& defaultExt) = 0;
};

}  // namespace z70
