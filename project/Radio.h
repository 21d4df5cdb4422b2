#pragma once

#include <cstdint>
#include <string>

#include "platform/IniFile.h"
#include "radio/RadioSettings.h"

namespace z70 {

class Tproject;
class TprojectWindow;

// One radio of a project. Its parameters stay in the project file; getParms reads its section
// as a TradioSettings (project/RadioValues) and, when the project has a window, shows it in
// the panel; setParms writes the section from the panel's values. The radio list row and the
// group tree node belong to the main window, which reads modeImage. UI thread only.
class Tradio {
 public:
  // Creation reads the radio's section (into the panel, when there is one).
  Tradio(Tproject& project, std::int32_t id);
  Tradio(const Tradio&) = delete;
  Tradio& operator=(const Tradio&) = delete;

  void getParms();
  // The radio's section from the panel, in file order, into a batch; the section is "Radio"
  // followed by the Radio ID field's number. Sets isMaster when the panel says Master.
  void setParms(IniBatch& batch);

  Tproject& project() const { return project_; }

  // The list row's image for the mode last read: 3 master, 4 slave, 5 repeater.
  std::int32_t modeImage() const { return modeImage_; }

  std::string radioName;
  std::int32_t radioID = 0;  // equal to the radio's slot in its project
  std::int32_t savedID = 0;  // the ID whose section a renumbering leaves
  bool isMaster = false;
  std::int32_t radioType = 1;  // TradioType as last read or reported

 private:
  // The section's values into the window's panel and I/O expansion controls.
  void showParms(TprojectWindow& window, const TradioSettings& settings) const;

  Tproject& project_;
  std::int32_t modeImage_ = 4;
};

}  // namespace z70
