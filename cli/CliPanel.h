#pragma once

#include "cli/CliDialogs.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "project/ProjectWindow.h"
#include "radio/FormValues.h"
#include "radio/IoExpansionValues.h"
#include "radio/ParmEditor.h"
#include "radio/ParmPanel.h"
#include "radio/RadioParms.h"

namespace z70 {

// The parameter panel without a window: the program's panel controls, I/O expansion values,
// editing rules and register conversions, so a radio's values pass the very checks and
// conversions "Set Radio" applies. It also stands in for the main window towards a project
// (the project reads a radio's section into it and writes it from it).
//
// Threads: the command-line program's main thread (its UI thread) only.
class TcliPanel : public Form, public TparmPanel, public TprojectWindow {
 public:
  explicit TcliPanel(CliDialogs& dialogs);

  TparmEditor& editor() { return editor_; }
  TformValues& values() { return values_; }
  TradioParms& parms() { return parms_; }
  TioExpansionValues& io() { return io_; }
  CliDialogs& dialogs() { return dialogs_; }

  // The layout a project sees: cfgProject while a project file is worked on.
  void setConfigMode(TconfigMode mode) { mode_ = mode; }

  // ---- TprojectWindow
  TradioParms& radioParms() override { return parms_; }
  void setCaption(const std::string& caption) override { Form::setCaption(caption); }
  void setFillingForm(bool filling) override { editor_.fillingForm = filling; }
  TconfigMode configMode() const override { return mode_; }

 private:
  CliDialogs& dialogs_;
  SystemClock clock_;
  TconfigMode mode_ = cfgLocal;
  // The window's controls the panel's commands lock with the radio controls.
  ListView activeGroup_{"activeGroup"};
  MenuItem getLocal_{"GetLocal"}, getRemote_{"getRemote"}, setRemote_{"setRemote"},
      resetRadio_{"ResetRadio"};
  TioExpansionValues io_;
  TradioParms parms_{*this};
  TparmEditor editor_{parms_, dialogs_};
  TformValues values_{editor_, clock_};
};

}  // namespace z70
