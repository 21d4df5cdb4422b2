/*
 * Holds the transition rules of the executor's state as a pure function, and the texts of its two
 * enums. nextPhase only computes the next phase and stores nothing. A remote task goes from
 * Monitoring through PendingAsked and PendingRunning, and Resume leads back to Monitoring.
 */
#include "link/PollState.h"

namespace z70 {

std::optional<TpollPhase> nextPhase(TpollPhase phase, TpollRequest request) {
  using P = TpollPhase;
  using R = TpollRequest;
  // The end of a list is taken in every state: a port that vanishes ends whatever runs.
  if (request == R::End) return P::Idle;
  switch (phase) {
    case P::Idle:
      if (request == R::StartTransfer) return P::Transfer;
      if (request == R::StartMonitor) return P::Monitoring;
      break;
    // Nothing but End leaves a transfer, so neither monitoring nor a second transfer can start
    // over it.
    case P::Transfer:
      break;
    case P::Monitoring:
      if (request == R::AskPending) return P::PendingAsked;
      if (request == R::Stop) return P::Stopping;
      break;
    case P::PendingAsked:
      if (request == R::RunPending) return P::PendingRunning;
      // A stop overtakes the waiting task: Stopping refuses RunPending, so the task does not
      // begin.
      if (request == R::Stop) return P::Stopping;
      break;
    case P::PendingRunning:
      if (request == R::Resume) return P::Monitoring;
      if (request == R::Stop) return P::Stopping;
      break;
    // Resume is refused here, so a remote task ending after the stop cannot restart the cycle.
    case P::Stopping:
      break;
  }
  return std::nullopt;
}

std::string_view phaseName(TpollPhase phase) {
  switch (phase) {
    case TpollPhase::Idle:
      return "Idle";
    case TpollPhase::Transfer:
      return "Transfer";
    case TpollPhase::Monitoring:
      return "Monitoring";
    case TpollPhase::PendingAsked:
      return "PendingAsked";
    case TpollPhase::PendingRunning:
      return "PendingRunning";
    case TpollPhase::Stopping:
      return "Stopping";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "?";
}

std::string_view requestName(TpollRequest request) {
  switch (request) {
    case TpollRequest::StartTransfer:
      return "StartTransfer";
    case TpollRequest::StartMonitor:
      return "StartMonitor";
    case TpollRequest::AskPending:
      return "AskPending";
    case TpollRequest::RunPending:
      return "RunPending";
    case TpollRequest::Resume:
      return "Resume";
    case TpollRequest::Stop:
      return "Stop";
    case TpollRequest::End:
      return "End";
  }
  return "?";
}

}  // namespace z70
