#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/CliPanel.h"
#include "cli/CliPort.h"
#include "link/MainWindowLink.h"
#include "link/PollExec.h"
#include "platform/QueueUiDispatcher.h"
#include "serial/CommErrorRecord.h"

namespace z70 {

// Reads a radio into the headless panel and writes the panel to a radio, through the program's
// poll executor and monitor thread and the panel's own commands (so a write is checked, stored
// with AT&W and restarted with AT&R as "Set Radio" does). A remote radio is reached through the
// local master the way the program does it: monitoring starts with that one radio and the get
// or set runs as its pending task; the transfer ends when the pending task does.
//
// Threads: the main thread is the UI thread; it pumps the dispatcher while a transfer runs. The
// monitor thread reaches this object only through hand-offs.
class CliTransfer : public TmainWindowLink, public CommErrorRecord {
 public:
  CliTransfer(QueueUiDispatcher& ui, CliPort& port, TcliPanel& panel);
  ~CliTransfer() override;
  CliTransfer(const CliTransfer&) = delete;
  CliTransfer& operator=(const CliTransfer&) = delete;

  // Each returns the exit status (cli/ExitCodes.h). remoteId: a radio reached over the air;
  // none: the local radio.
  int get(std::optional<std::int32_t> remoteId);
  // Writes what the panel holds; the panel's checks run first.
  int set(std::optional<std::int32_t> remoteId);
  // The type the radio identified itself as in the last get; -1 before.
  std::int32_t radioType() const { return radioType_; }

  // ---- TmainWindowLink (UI thread)
  void setFormValue(int32_t parmNo, int32_t value, const std::string& text) override;
  void mainFormProcsEnable(bool enabled) override;
  void enableMainWindow(bool) override {}
  void showProgress(int32_t, int32_t) override {}
  void hideProgress() override {}
  void markPolledRadio(const TpollRecord&) override {}
  void discoverThisCleanup() override;
  // The command line starts no network scan.
  void scanFound(const TscanHit&) override {}
  void scanEnded(TlistEnd, int32_t) override {}

  // ---- CommErrorRecord (UI thread)
  void setCommError(int errorNumber) override;

 private:
  int runLocal(const char* completeText);
  int runRemote(std::int32_t remoteId, bool write);
  // Pumps the dispatcher until done holds.
  void pumpUntil(const std::function<bool()>& done);
  int outcome(bool completed) const;

  QueueUiDispatcher& ui_;
  CliPort& port_;
  TcliPanel& panel_;
  PollExec exec_;
  bool started_ = false;
  bool ended_ = false;
  std::int32_t radioType_ = -1;
};

}  // namespace z70
