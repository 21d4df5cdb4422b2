#pragma once

#include <memory>

#include "link/LinkPort.h"
#include "link/MainWindowLink.h"
#include "link/PollExec.h"
#include "serial/CommErrorRecord.h"

namespace z70 {

class SerialLink;
class TTopoConfig;

// The radio link as the program wires it: the poll executor and its monitor thread over the
// serial link, reaching the main window through its link interface. The serial link's faults
// go to the monitor thread's record from the start, so that an open error at start-up reaches
// the user.
class TradioLink {
 public:
  TradioLink(UiDispatcher& ui, Dialogs& dialogs, TTopoConfig& mainWindow, SerialLink& port);
  // Detaches the main window from the poll executor and the record from the serial link
  // before the executor goes.
  ~TradioLink();

  // Gives the main window the poll executor: its life-cycle seams and its radio commands.
  void connectMainWindow();

  PollExec& pollExec() { return *pollExec_; }

 private:
  class MainWindowAdapter;
  class ErrorRecord;
  TTopoConfig& main_;
  SerialLink& port_;
  std::unique_ptr<MainWindowAdapter> window_;
  std::unique_ptr<ErrorRecord> errors_;
  std::unique_ptr<PollExec> pollExec_;
};

}  // namespace z70
