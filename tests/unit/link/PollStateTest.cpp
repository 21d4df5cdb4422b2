// The poll executor's one state: every request in every state, what it leads to or that it is
// refused. A stop is final until the run's end; a remote task is taken once and only while the
// cycle runs.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "link/PollState.h"

namespace z70 {
namespace {

using P = TpollPhase;
using R = TpollRequest;

constexpr P kPhases[] = {P::Idle,         P::Transfer,       P::Monitoring,
                         P::PendingAsked, P::PendingRunning, P::Stopping};
constexpr R kRequests[] = {R::StartTransfer, R::StartMonitor, R::AskPending, R::RunPending,
                           R::Resume,        R::Stop,         R::End};

TEST(PollState, EveryRequestInEveryStateLeadsWhereTheTableSaysOrIsRefused) {
  // (state, request) -> next state; every pair not listed is refused.
  const std::map<std::pair<P, R>, P> accepted = {
      {{P::Idle, R::StartTransfer}, P::Transfer},
      {{P::Idle, R::StartMonitor}, P::Monitoring},
      {{P::Idle, R::End}, P::Idle},
      {{P::Transfer, R::End}, P::Idle},
      {{P::Monitoring, R::AskPending}, P::PendingAsked},
      {{P::Monitoring, R::Stop}, P::Stopping},
      {{P::Monitoring, R::End}, P::Idle},
      {{P::PendingAsked, R::RunPending}, P::PendingRunning},
      {{P::PendingAsked, R::Stop}, P::Stopping},
      {{P::PendingAsked, R::End}, P::Idle},
      {{P::PendingRunning, R::Resume}, P::Monitoring},
      {{P::PendingRunning, R::Stop}, P::Stopping},
      {{P::PendingRunning, R::End}, P::Idle},
      {{P::Stopping, R::End}, P::Idle},
  };
  int refused = 0;
  for (const P phase : kPhases) {
    for (const R request : kRequests) {
      SCOPED_TRACE(std::string(phaseName(phase)) + " x " + std::string(requestName(request)));
      const auto it = accepted.find({phase, request});
      const std::optional<P> expected =
          it == accepted.end() ? std::nullopt : std::optional<P>(it->second);
      EXPECT_EQ(nextPhase(phase, request), expected);
      if (!expected) ++refused;
    }
  }
  EXPECT_EQ(refused, 6 * 7 - static_cast<int>(accepted.size()));
}

TEST(PollState, AStopIsUndoneByNoRequestButTheEnd) {
  // The fault this state replaces: a remote get right after a stop took the stop's place.
  for (const R request : kRequests) {
    SCOPED_TRACE(std::string(requestName(request)));
    const auto next = nextPhase(P::Stopping, request);
    if (request == R::End) {
      EXPECT_EQ(next, P::Idle);
    } else {
      EXPECT_EQ(next, std::nullopt);
    }
  }
}

TEST(PollState, RefusedRequestsAreNamed) {
  const std::map<R, std::string> names = {{R::StartTransfer, "StartTransfer"},
                                          {R::StartMonitor, "StartMonitor"},
                                          {R::AskPending, "AskPending"},
                                          {R::RunPending, "RunPending"},
                                          {R::Resume, "Resume"},
                                          {R::Stop, "Stop"},
                                          {R::End, "End"}};
  for (const auto& [request, name] : names) EXPECT_EQ(requestName(request), name);
  EXPECT_EQ(phaseName(P::PendingRunning), "PendingRunning");
  EXPECT_EQ(phaseName(P::Stopping), "Stopping");
}

}  // namespace
}  // namespace z70
