#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/Exchange.h"
#include "link/LinkPort.h"
#include "link/PollRecord.h"
#include "link/ScanRecord.h"
#include "radio/RadioSettings.h"

namespace z70 {

// What the monitor thread needs of the one that gives it work (the poll executor): the state
// of the running transfer, the register walk and radio cursors, the values a write sends, and
// the UI halves of its hand-offs. Nothing here hands the thread a value from a window.
//
// Threads: the "monitor thread" part is called on the monitor thread; the "UI thread" part
// only inside a hand-off (UiDispatcher::runBlocking).
class TmonitorHost {
 public:
  virtual ~TmonitorHost() = default;

  // ---- Monitor thread: the state of the running transfer
  virtual bool isMonitoring() const = 0;
  virtual bool isScanning() const = 0;
  // The log-on accepts only a master of a type that can reach other radios.
  virtual bool needsLocalMaster() const = 0;
  virtual bool noPendingTask() const = 0;
  virtual void setShowDialogs(bool on) = 0;

  // ---- Monitor thread: radios, registers and values
  virtual int32_t getNextRadio() = 0;
  virtual std::vector<int32_t> scanIds() const = 0;
  virtual TradioSettings settingsToWrite() const = 0;
  virtual void setRadioType(int32_t type) = 0;
  virtual bool getNextReg(std::string& regNo) = 0;
  virtual void setRegIndex(int32_t index) = 0;
  virtual int32_t regToParm(int32_t regNo) const = 0;
  virtual int32_t curRadioType() const = 0;
  // The radio type of the panel whose values a local set writes; -1 for other transfers.
  virtual int32_t panelRadioType() const = 0;
  virtual int32_t registersToWalk() const = 0;
  // Monitoring: true the first time in this run that this text is reported about this radio.
  virtual bool firstReportOfRun(int32_t radioId, const std::string& text) = 0;

  // ---- UI thread (inside a hand-off)
  virtual void deliverRegValue(int32_t n, int32_t value, const std::string& text) = 0;
  virtual void notifyStatus(const std::string& text, TstatusKind kind) = 0;
  virtual void enableMainWindow(bool enabled) = 0;
  virtual void markPolledRadio(const TpollRecord& poll) = 0;
  virtual void reportProgress(int32_t done, int32_t total) = 0;
  virtual void scanProgress(int32_t dialled, int32_t total) = 0;
  virtual void scanFound(const TscanHit& hit) = 0;
  // The port went while monitoring: the run ends.
  virtual void endMonitorTask(TlistEnd end) = 0;
};

}  // namespace z70
