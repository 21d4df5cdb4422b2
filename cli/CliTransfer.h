#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/CliDialogs.h"
#include "cli/CliPort.h"
#include "cli/LinkPump.h"
#include "cli/SettingsFold.h"
#include "link/MainWindowLink.h"
#include "link/PollExec.h"
#include "platform/QueueUiDispatcher.h"
#include "radio/RadioSettings.h"
#include "serial/CommErrorRecord.h"

namespace z70 {

// Reads a radio into a TradioSettings and writes one to a radio, through the program's poll
// executor and monitor thread (so a write is stored with AT&W and restarted with AT&R as
// "Set Radio" does). A remote radio is reached through the local master the way the program
// does it: monitoring starts with that one radio and the get or set runs as its pending task;
// the transfer ends when the pending task does. It is the link's host: the values a get hands
// over go into a TsettingsFold.
//
// Threads: each call comes from one caller thread and runs its link work on the link's UI
// thread through the pump (z70cli: the main thread is both and pumps; the program: a worker
// thread calls while the window's thread runs the link). The monitor thread reaches this object
// only through hand-offs.
class CliTransfer : public TmainWindowLink, public CommErrorRecord {
 public:
  CliTransfer(QueueUiDispatcher& ui, CliPort& port, CliDialogs& dialogs);
  CliTransfer(TlinkPump& pump, TtransferPort& port, CliDialogs& dialogs);
  ~CliTransfer() override;
  CliTransfer(const CliTransfer&) = delete;
  CliTransfer& operator=(const CliTransfer&) = delete;

  // Each returns the exit status (cli/ExitCodes.h). remoteId: a radio reached over the air;
  // none: the local radio.
  int get(std::optional<std::int32_t> remoteId);
  // Writes settings (checked by the caller) to the radio whose ID they hold (the local radio)
  // or to remoteId.
  int set(std::optional<std::int32_t> remoteId, const TradioSettings& settings);
  // A network change's steps on a remote radio (see PollExec): write without storing, store
  // and restart, restart without storing.
  int writeOnly(std::int32_t remoteId, const TradioSettings& settings);
  int store(std::int32_t remoteId);
  int restart(std::int32_t remoteId);
  // What the last get read.
  const TradioSettings& settings() const { return fold_.settings(); }
  // The type the radio identified itself as in the last get; -1 before.
  std::int32_t radioType() const { return fold_.identifiedType(); }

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
  enum class Tremote { Get, Set, WriteOnly, Store, Restart };
  int runRemote(std::int32_t remoteId, Tremote what, const TradioSettings* settings = nullptr);
  int outcome(bool completed) const;

  std::unique_ptr<QueueLinkPump> ownPump_;  // the command line's, when given its queue
  TlinkPump& pump_;
  TtransferPort& port_;
  CliDialogs& dialogs_;
  TsettingsFold fold_;
  PollExec exec_;
  bool ended_ = false;
};

}  // namespace z70
