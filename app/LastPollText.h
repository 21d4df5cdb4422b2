#pragma once

#include <chrono>
#include <string>

#include "platform/Clock.h"

namespace z70 {

// The text of the radio list's "Last Poll" column: the time of day in the locale's long time
// format; once a monitoring run has passed midnight, the locale's short date before it, so
// that a poll from yesterday is not taken for one of today. UI thread only.
class TlastPollText {
 public:
  TlastPollText(const Clock& clock, const LocaleFormat& format);
  // A monitoring run starts: its day is today.
  void startRun();
  // The text for a poll that ends now.
  std::string now() const;

 private:
  const Clock& clock_;
  const LocaleFormat& format_;
  std::string runDay_;
};

}  // namespace z70
