#include "app/UntitledProject.h"

#include "app/TopoConfig.h"

namespace z70 {

TuntitledProject::TuntitledProject(TTopoConfig& w) {
  // The values a project without a file starts with; the change handlers run as for a user's
  // edit, with the program filling the form.
  TparmEditor& editor = w.parmEditor();
  const bool wasFilling = editor.fillingForm;
  editor.fillingForm = true;
  w.groupID.setText("1");
  w.securityID.setText("0");
  w.rfband.setText("1");
  w.flushTime.setText("1200");
  w.reTXBroadcasts.setItemIndex(0);  // "Yes"
  w.repeaters.setItemIndex(1);       // "No"
  editor.fillingForm = wasFilling;
  // A new project has not loaded or received blocked frequencies yet.
  w.radioParms().blockedLoaded = false;
  w.setCaption(w.brand().productLabel);
}

}  // namespace z70
