#pragma once

#include <memory>

#include "link/LinkPort.h"
#include "link/MainWindowLink.h"
#include "link/PollExec.h"
#include "serial/MonitorErrorRecord.h"

namespace z70 {

class SerialLink;

// The radio link as the program wires it: the poll executor and its monitor thread over the
// serial link, reaching the main window through its link interface (the window's linkFace).
// The serial link's faults go to the monitor thread's record from the start, so that an open
// error at start-up reaches the user. The program hands the executor to the main window.
class TradioLink {
 public:
  TradioLink(UiDispatcher& ui, Dialogs& dialogs, TmainWindowLink& mainWindow, SerialLink& port);
  // Ends the monitor thread and detaches the record from the serial link before the executor
  // goes; the program detaches the main window from the executor first.
  ~TradioLink();

  PollExec& pollExec() { return *pollExec_; }

 private:
  SerialLink& port_;
  std::unique_ptr<MonitorErrorRecord> errors_;
  std::unique_ptr<PollExec> pollExec_;
};

}  // namespace z70
