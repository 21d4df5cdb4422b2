#include "link/ResponseEstimator.h"

#include <algorithm>
#include <cmath>

namespace z70 {

void TresponseEstimator::sample(int32_t ms) {
  const double r = std::max(0, ms);
  if (samples_ == 0) {
    // RFC 6298 (2.2): the first measurement.
    srtt_ = r;
    rttvar_ = r / 2;
    fastest_ = static_cast<int32_t>(r);
  } else {
    // RFC 6298 (2.3): RTTVAR first, from the SRTT before this sample.
    rttvar_ = (1 - kBeta) * rttvar_ + kBeta * std::abs(srtt_ - r);
    srtt_ = (1 - kAlpha) * srtt_ + kAlpha * r;
    fastest_ = std::min(fastest_, static_cast<int32_t>(r));
  }
  ++samples_;
  backoff_ = 0;
}

void TresponseEstimator::miss() {
  // Beyond this the doubling reaches any ceiling a time-out can have.
  if (backoff_ < 16) ++backoff_;
}

int32_t TresponseEstimator::srttMs() const {
  return static_cast<int32_t>(std::lround(srtt_));
}

int32_t TresponseEstimator::rttvarMs() const {
  return static_cast<int32_t>(std::lround(rttvar_));
}

TtimeoutBounds TresponseEstimator::bounds(int32_t baud, int32_t ceilingMs) const {
  // 11 bits a character (start, 8 data, parity or a second stop, stop), as the log-on's reckons.
  const int64_t chars = baud > 0 ? (int64_t{kFloorChars} * 11 * 1000 + baud - 1) / baud : 0;
  const int64_t floor = std::min<int64_t>(ceilingMs, fastest_ + chars);
  return {static_cast<int32_t>(floor), ceilingMs};
}

int32_t TresponseEstimator::timeoutMs(const TtimeoutBounds& b) const {
  if (samples_ == 0) return b.ceilingMs;
  // RFC 6298 (2.3): RTO = SRTT + max(G, K * RTTVAR); (5.5): doubled on each expiry.
  double rto = srtt_ + std::max<double>(kGranularityMs, kVarianceFactor * rttvar_);
  rto = std::ldexp(rto, backoff_);
  const double clamped = std::clamp<double>(rto, b.floorMs, b.ceilingMs);
  return static_cast<int32_t>(std::lround(clamped));
}

}  // namespace z70
