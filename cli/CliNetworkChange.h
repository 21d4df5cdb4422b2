#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "cli/CliDialogs.h"
#include "cli/CliMonitor.h"
#include "cli/CliPort.h"
#include "cli/CliTransfer.h"
#include "link/NetworkChange.h"
#include "platform/QueueUiDispatcher.h"

namespace z70 {

// The radio calls of a network change (TchangeRadios) through the program's link: every radio,
// the master too, is reached over the air by its ID, as "Get/Set Parameters" reach a remote
// radio while monitoring; a poll is one monitoring cycle. Each call pumps the link until its
// transfer is over.
//
// z70cli and the program share it: z70cli calls it on its main thread, which is the link's UI
// thread; the program calls it on the worker thread of a change, the link's work running on the
// window's thread through the pump.
//
// Threads: one caller thread; the link's work through the pump.
class CliChangeRadios : public TchangeRadios {
 public:
  // types: each radio's type as the project knows it (for the poll).
  CliChangeRadios(QueueUiDispatcher& ui, CliPort& port, CliDialogs& dialogs,
                  std::map<int32_t, int32_t> types);
  CliChangeRadios(TlinkPump& pump, TtransferPort& port, CliDialogs& dialogs,
                  std::map<int32_t, int32_t> types);
  ~CliChangeRadios() override;

  // The local radio's settings (read through the port, not over the air); nullopt when it
  // did not answer.
  std::optional<TradioSettings> readLocal();
  // One poll of the radios; every record, as the monitoring cycle made them.
  std::vector<TcliPoll> pollRecords(const std::vector<int32_t>& radioIds);
  // The link said the port failed.
  bool portFailed();

  std::optional<TradioSettings> read(int32_t radioId) override;
  bool write(int32_t radioId, const TradioSettings& snapshot) override;
  bool store(int32_t radioId) override;
  bool discard(int32_t radioId) override;
  std::map<int32_t, bool> poll(const std::vector<int32_t>& radioIds) override;

 private:
  CliTransfer& transfer();

  std::unique_ptr<QueueLinkPump> ownPump_;  // the command line's, when given its queue
  TlinkPump& pump_;
  TtransferPort& port_;
  CliDialogs& dialogs_;
  std::map<int32_t, int32_t> types_;
  std::map<int32_t, int32_t> readTypes_;  // the type each radio identified itself as
  std::unique_ptr<CliTransfer> transfer_;
};

}  // namespace z70
