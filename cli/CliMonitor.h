#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/CliPort.h"
#include "cli/LinkPump.h"
#include "health/PollHistory.h"
#include "link/MainWindowLink.h"
#include "link/PollExec.h"
#include "platform/Dialogs.h"
#include "platform/QueueUiDispatcher.h"
#include "serial/CommErrorRecord.h"

namespace z70 {

// One poll of one radio as z70cli prints it: what the monitor registers said.
struct TcliPoll {
  std::string time;  // UTC, ISO 8601 with milliseconds, when the poll was over
  std::int32_t radioId = -1;
  bool answered = false;
  std::string rssi, voltage, temperature, master, attached;
  ThistorySample sample;  // the poll as the program's history keeps it (--append-csv)
  // The reply time-out the link has learned for the radio; -1 while it has answered nothing
  // (the fixed time-out applies).
  std::int32_t timeoutMs = -1;
};

// Polls a network as the program's monitoring does (the poll executor's monitoring cycle
// through the local master) and hands one record per poll to a sink. Stops after a number of
// polls of every radio, or when the link gives up.
//
// Threads: run() comes from one caller thread and runs its link work on the link's UI thread
// through the pump (z70cli: the main thread is both and pumps); the sink and the observer are
// called on the link's UI thread. The monitor thread reaches this object only through hand-offs.
class CliMonitor : public TmainWindowLink, public CommErrorRecord {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // False: the record could not be written (the sink has said why); the run stops.
    virtual bool record(const TcliPoll& poll) = 0;
  };

  // Sees every poll the sink is given, as the link made it (publishing takes them).
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void polled(const TpollRecord& poll) = 0;
  };

  CliMonitor(QueueUiDispatcher& ui, CliPort& port, Dialogs& dialogs, Sink& sink);
  CliMonitor(TlinkPump& pump, TtransferPort& port, Dialogs& dialogs, Sink& sink);
  ~CliMonitor() override;
  CliMonitor(const CliMonitor&) = delete;
  CliMonitor& operator=(const CliMonitor&) = delete;

  // Runs until every radio was polled cycles times (0: no limit), stop is set (by a signal
  // handler; may be null) or the link ends monitoring. Returns the exit status.
  int run(const TpollArray& radios, int cycles, const volatile std::sig_atomic_t* stop);
  // Null: none.
  void setObserver(Observer* observer) { observer_ = observer; }

  // ---- TmainWindowLink (UI thread)
  void setFormValue(int32_t, int32_t, const std::string&) override {}
  void mainFormProcsEnable(bool) override {}
  void enableMainWindow(bool) override {}
  void showProgress(int32_t, int32_t) override {}
  void hideProgress() override {}
  void markPolledRadio(const TpollRecord& poll) override;
  void discoverThisCleanup() override { ended_ = true; }
  // The command line starts no network scan.
  void scanFound(const TscanHit&) override {}
  void scanEnded(TlistEnd, int32_t) override {}

  // ---- CommErrorRecord (UI thread)
  void setCommError(int errorNumber) override;

 private:
  bool enoughCycles() const;

  std::unique_ptr<QueueLinkPump> ownPump_;  // the command line's, when given its queue
  TlinkPump& pump_;
  TtransferPort& port_;
  Sink& sink_;
  Observer* observer_ = nullptr;
  PollExec exec_;
  std::map<std::int32_t, int> polls_;  // records given per radio ID
  int cycles_ = 0;
  bool ended_ = false;
  bool sinkFailed_ = false;
};

}  // namespace z70
