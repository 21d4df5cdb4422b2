#include "cli/CliPanel.h"

#include "radio/ParmTable.h"

namespace z70 {

TcliPanel::TcliPanel(CliDialogs& dialogs) : Form("TTopoConfig"), dialogs_(dialogs) {
  for (Control* ctl : panelControls()) add(*ctl);
  add(activeGroup_);
  parms_.commands = {&activeGroup_, &getLocal_, &getRemote_, &setRemote_, &resetRadio_};
  parms_.io = io_.controls();
  editor_.seams.ioDefaults = [this] { io_.defaultsClick(); };
  editor_.attach();
  // As the program starts: the untitled project's group values, then the factory values.
  editor_.fillingForm = true;
  for (const TparmRow& row : parmRows())
    if (!row.untitledText.empty()) showProjectText(row, *this, std::string(row.untitledText));
  editor_.fillingForm = false;
  defaults.click();
}

}  // namespace z70
