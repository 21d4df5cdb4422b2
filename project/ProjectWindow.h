#pragma once

#include <string>

#include "radio/ConfigMode.h"
#include "radio/RadioParms.h"

namespace z70 {

// What a project needs from the main window: the parameter set it fills and reads (panel, I/O
// expansion controls, blocked frequencies), the caption that names the open file, the flag that
// tells the panel's change handlers the program fills the form, and the layout that decides
// which writes happen. The main window implements it; tests use a plain one. UI thread only.
class TprojectWindow {
 public:
  virtual ~TprojectWindow() = default;

  virtual TradioParms& radioParms() = 0;
  virtual void setCaption(const std::string& caption) = 0;
  virtual void setFillingForm(bool filling) = 0;
  virtual TconfigMode configMode() const = 0;
};

}  // namespace z70
