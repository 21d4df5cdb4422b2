#include "app/UntitledProject.h"

#include "app/TopoConfig.h"
#include "radio/ParmTable.h"

namespace z70 {

TuntitledProject::TuntitledProject(TTopoConfig& w) {
  // The values a project without a file starts with; the change handlers run as for a user's
  // edit, with the program filling the form.
  TparmEditor& editor = w.parmEditor();
  const bool wasFilling = editor.fillingForm;
  editor.fillingForm = true;
  for (const TparmRow& row : parmRows())
    if (!row.untitledText.empty()) showProjectText(row, w, std::string(row.untitledText));
  editor.fillingForm = wasFilling;
  // A new project has not loaded or received blocked frequencies yet.
  w.radioParms().blockedLoaded = false;
  w.setCaption(w.brand().productLabel);
}

}  // namespace z70
