#pragma once

#include <cstdint>
#include <string>

#include "link/Exchange.h"
#include "link/PollRecord.h"
#include "link/ScanRecord.h"

namespace z70 {

// What the radio link needs of the main window. Every call runs on the UI thread (the monitor
// thread reaches them through blocking hand-offs). Values flow one way: what a get reads comes
// here through setFormValue; what a write sends comes with its start as a TradioSettings, so
// nothing here answers the link with a value.
class TmainWindowLink {
 public:
  virtual ~TmainWindowLink() = default;
  // A register reading (parameter number, numeric value, reply text); parameter -1 carries
  // the identified radio type as value and the identification line as text.
  virtual void setFormValue(int32_t parmNo, int32_t value, const std::string& text) = 0;
  // mainFormProcsEnable: the radio commands disabled while a transfer runs.
  virtual void mainFormProcsEnable(bool enabled) = 0;
  // Enables or disables the whole main window.
  virtual void enableMainWindow(bool enabled) = 0;
  // Progress of a get or set: done of total registers; total 0 while the list has not said
  // yet (the log-on). Shown with the transfer's Cancel until hideProgress.
  virtual void showProgress(int32_t done, int32_t total) = 0;
  virtual void hideProgress() = 0;
  // A monitoring poll of a radio has ended: its row's state image, the reason when it failed
  // (so a failure shown in a box once can still be read in the row), its timing and readings.
  virtual void markPolledRadio(const TpollRecord& poll) = 0;
  // Restores the window after monitoring has ended.
  virtual void discoverThisCleanup() = 0;
  // A network scan: a radio answered its dial.
  virtual void scanFound(const TscanHit& hit) = 0;
  // The scan has ended, however it ended (a refused log-on too, after its message); dialled:
  // how many IDs went out.
  virtual void scanEnded(TlistEnd end, int32_t dialled) = 0;
};

}  // namespace z70
