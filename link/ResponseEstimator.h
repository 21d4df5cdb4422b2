#pragma once

#include <cstdint>

#include "link/Protocol.h"

namespace z70 {

// The limits a learned time-out is held between.
struct TtimeoutBounds {
  int32_t floorMs = 0;
  int32_t ceilingMs = kFixedTimeout;
};

// Learns how long one radio takes to answer and gives the reply time-out of its next exchange,
// the way TCP learns its retransmission time-out (RFC 6298, "Computing TCP's Retransmission
// Timer"): a smoothed response time SRTT and its variation RTTVAR, time-out = SRTT + 4 RTTVAR,
// doubled after each unanswered attempt until the next sample (its section 5.5), held between
// a floor and a ceiling. As in RFC 6298 (Karn's rule), only answers that cannot belong to an
// earlier attempt are samples.
//
// Constants: alpha 1/8 and beta 1/4, RFC 6298's own: a poll cycle gives a radio a handful of
// samples, the same order as TCP's per round trip, and these gains follow a step change of the
// air within about ten samples while a single spike moves the time-out only through RTTVAR.
// The clock granularity G of the RFC is our receive step (100 ms): waits are counted in it.
//
// Toolkit-free value; one owner, no locking.
class TresponseEstimator {
 public:
  static constexpr double kAlpha = 1.0 / 8.0;
  static constexpr double kBeta = 1.0 / 4.0;
  static constexpr int32_t kVarianceFactor = 4;  // K of RFC 6298
  static constexpr int32_t kGranularityMs = kReceiveStepMs;
  // Character times the floor allows on top of the radio's fastest answer.
  static constexpr int32_t kFloorChars = 4;

  // An answer came ms after its command went out.
  void sample(int32_t ms);
  // An attempt went unanswered: the time-out doubles until the next sample.
  void miss();

  bool hasHistory() const { return samples_ > 0; }
  int32_t samples() const { return samples_; }
  int32_t srttMs() const;
  int32_t rttvarMs() const;
  // The fastest answer seen: the radio's turnaround plus the wire time of its shortest reply.
  int32_t fastestMs() const { return fastest_; }
  int32_t backoffs() const { return backoff_; }

  // A few character times at baud plus the radio's fastest answer, up to the ceiling.
  TtimeoutBounds bounds(int32_t baud, int32_t ceilingMs) const;
  // The time-out of the next attempt: no history gives the ceiling (the fixed time-out).
  int32_t timeoutMs(const TtimeoutBounds& bounds) const;

 private:
  double srtt_ = 0;
  double rttvar_ = 0;
  int32_t fastest_ = 0;
  int32_t samples_ = 0;
  int32_t backoff_ = 0;
};

}  // namespace z70
