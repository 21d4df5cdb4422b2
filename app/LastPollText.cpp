/*
 * Formats the time of a poll, comparing today's short date with the one startRun stored.
 */
#include "app/LastPollText.h"

namespace z70 {

TlastPollText::TlastPollText(const Clock& clock, const LocaleFormat& format)
    : clock_(clock), format_(format) {}

void TlastPollText::startRun() {
  runDay_ = format_.shortDate(clock_.now());
}

std::string TlastPollText::now() const {
  // One clock reading serves both parts, so date and time agree at midnight.
  const auto t = clock_.now();
  const std::string day = format_.shortDate(t);
  if (runDay_.empty() || day == runDay_) return format_.longTime(t);
  return day + " " + format_.longTime(t);
}

}  // namespace z70
