#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/MainWindowServices.h"
#include "link/PollRecord.h"
#include "platform/Controls.h"

namespace z70 {

class TformLayout;
class TparmEditor;
class TPort;
class TradioTransfers;
class TradioList;
class TprojectCommands;
class TmonitorHealth;
class TmonitorPublish;

// Network monitoring as the main window shows it: "&Monitor" and the Cancel button start and
// stop a run through the poll executor; around a run the window gets the discovery layout with
// the four monitoring columns, its radio commands are disabled, and afterwards it is restored.
// Also the poll interval items and the poll marks of the rows. UI thread only.
class TnetworkMonitor {
 public:
  // What monitoring uses of the main window: the layout it switches, the commands it
  // disables around a run, the list whose columns it adds, the poll executor and the COM port
  // window (both may be absent).
  struct Window {
    TlayoutSwitch& modes;
    TformLayout& layout;
    TparmEditor& parmEditor;
    const std::uint8_t& configMode;
    std::int32_t& gpNameWidth;
    ListView& activeGroup;
    Button& ok;
    Button& cancel;
    MenuItem* autoDiscovery;
    MenuItem* configCom;
    MenuItem* GetLocal;
    MenuItem* Delete1;
    TradioTransfers* const& transfers;
    TPort* const& comPort;
  };

  TnetworkMonitor(const Window& window, TradioList& list, TprojectCommands& projects,
                  TmonitorHealth& health, TmonitorPublish& publish);
  TnetworkMonitor(const TnetworkMonitor&) = delete;
  TnetworkMonitor& operator=(const TnetworkMonitor&) = delete;

  // "&Monitor" and Cancel: starts a run when the link is free (offering Load when no project
  // file is open), stops the running one.
  void discoverThisClick();
  // 3: the monitoring columns and the discovery layout; 0: back to the project layout, with
  // only "Name" and "ID" and an empty group tree.
  void showMonitorColumns(int mode);
  // The run has ended (however): the window as before it.
  void discoverThisCleanup();
  // The port is open again after it had gone: a run that its loss ended starts again, when
  // nothing else was started and the same project is open.
  void portBack();
  // A poll of a radio has ended: its row shows how it went.
  void pollEnded(const TpollRecord& poll);
  // One of the seven poll interval items was chosen.
  void N051Click(MenuItem& item);
  // What the status bar says of monitoring: "Monitoring", or publishing's words while a run
  // publishes; empty while no run is on.
  std::string statusText() const;
  // The captions of the monitoring columns, in their order after "Name" and "ID".
  static const std::vector<std::string>& columnCaptions();

 private:
  void enableRadioCommands(bool enable);
  // Only "Name" and "ID" remain.
  void dropMonitorColumns();
  // Widens a column to at least that width, and the list so that every column shows.
  void widenColumn(size_t column, int width);
  void widenListToColumns();

  Window w_;
  TradioList& list_;
  TprojectCommands& projects_;
  TmonitorHealth& health_;
  TmonitorPublish& publish_;
  // The project file of the run that the port's loss ended; empty when none waits.
  std::string resumeProject_;
};

}  // namespace z70
