#pragma once

#include <optional>
#include <string_view>

namespace z70 {

// The poll executor's one state, and the only ways in and out of each. A request that the
// state refuses changes nothing; so a stop cannot be undone by a later request, and a remote
// task cannot be given twice or after the stop.
//
// Toolkit-free constant rules; any thread.
enum class TpollPhase {
  Idle,            // no task list runs
  Transfer,        // a get, a set or a scan of the local radio (or through it) runs
  Monitoring,      // the polling cycle runs
  PendingAsked,    // monitoring; a remote get/set/reset waits for the cycle to stop
  PendingRunning,  // monitoring; the remote task runs in place of the cycle
  Stopping,        // monitoring was told to stop; only its end is taken
};

enum class TpollRequest {
  StartTransfer,  // get, set or scan
  StartMonitor,
  AskPending,  // a remote command while monitoring
  RunPending,  // the cycle stopped for the remote task
  Resume,      // the remote task ended: the cycle again
  Stop,        // the user stops monitoring
  End,         // the running list (transfer or monitoring) has ended, however it ended
};

// The state after request in phase; nothing when phase refuses it.
std::optional<TpollPhase> nextPhase(TpollPhase phase, TpollRequest request);

std::string_view phaseName(TpollPhase phase);
std::string_view requestName(TpollRequest request);

}  // namespace z70
