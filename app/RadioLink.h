#pragma once

#include <memory>

#include "link/LinkPort.h"
#include "link/MainWindowLink.h"
#include "link/PollExec.h"
#include "serial/CommErrorRecord.h"
#include "serial/LineSink.h"

namespace z70 {

class TPort;
class TTopoConfig;

// The radio link as the program wires it: the poll executor and its monitor thread, reaching
// the COM port window and the main window through their link interfaces. The COM port window
// is created after the main window, so it is attached later; until then the port reads as
// closed and nothing is written.
class TradioLink {
 public:
  TradioLink(UiDispatcher& ui, Dialogs& dialogs, TTopoConfig& mainWindow);
  // Detaches the main window from the poll executor before the executor goes.
  ~TradioLink();

  // Gives the main window the poll executor: its life-cycle seams and its radio commands.
  void connectMainWindow();
  // The COM port window: its device, receive path and status, and its comm errors to the
  // thread. Attached before the window opens its port, so that an open error at start-up
  // reaches the user.
  void attachPort(TPort& port);
  // The terminal window's echo of the traffic.
  void attachEcho(LineSink* echo);

  PollExec& pollExec() { return *pollExec_; }

 private:
  class PortSlot;
  class MainWindowAdapter;
  class ErrorRecord;
  TTopoConfig& main_;
  std::unique_ptr<PortSlot> port_;
  std::unique_ptr<MainWindowAdapter> window_;
  std::unique_ptr<ErrorRecord> errors_;
  std::unique_ptr<PollExec> pollExec_;
};

}  // namespace z70
