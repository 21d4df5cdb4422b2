#pragma once

#include <cstdint>
#include <vector>

#include "link/PollArray.h"
#include "radio/RadioSettings.h"

namespace z70 {

// The radio commands of the main window as the poll executor serves them: the queries that
// decide whether a command may start, the starts of the transfers and the cancel of a running
// one. The poll executor implements it; the main window holds it.
//
// Threads: the UI thread only.
class TradioTransfers {
 public:
  virtual ~TradioTransfers() = default;
  // A task list runs or monitoring is active.
  virtual bool monitorBusy() const = 0;
  // Monitoring is active (the remote commands act only then).
  virtual bool isMonitoring() const = 0;
  // "&Get Local Radio Parameters".
  virtual void startGetLocalParamsTask(const TpollArray& radios) = 0;
  // "Set Radio": one entry, the radio ID and the panel's radio type; settings: what is
  // written, taken when the command was given.
  virtual void startSetRadioTask(const TpollArray& radios, const TradioSettings& settings) = 0;
  // "&Monitor": polls the radios in turn, cycling, until stopMonitorTask.
  virtual void startMonitorTask(const TpollArray& radios) = 0;
  virtual void stopMonitorTask() = 0;
  // The radio list's remote commands while monitoring.
  virtual void startGetRemoteTask(const TpollArray& radio) = 0;
  virtual void startSetRemoteTask(const TpollArray& radio, const TradioSettings& settings) = 0;
  virtual void startResetRemoteTask(const TpollArray& radio) = 0;
  // "Scan &Network...": through the local master, which must be one, dials each of ids once
  // (its own ID left out) with a short wait, reports every radio that answers and hangs up.
  // Progress and Cancel as for a get; the window hears of the end through scanEnded.
  virtual void startScanTask(const std::vector<int32_t>& ids) = 0;
  // The Cancel beside the progress bar: ends the running transfer as a failure would (hang-up,
  // commands enabled again, no completion box); no further command goes out.
  virtual void cancelTransfer() = 0;
};

}  // namespace z70
