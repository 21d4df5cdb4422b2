/*
 * Reads the system clocks, sleeps, and renders dates and times with strftime. The separators are
 * found by formatting the current moment and picking a character out of the text.
 */
#include "platform/Clock.h"

#include <ctime>
#include <thread>

namespace z70 {

std::chrono::system_clock::time_point SystemClock::now() const {
  return std::chrono::system_clock::now();
}
std::chrono::steady_clock::time_point SystemClock::steadyNow() const {
  return std::chrono::steady_clock::now();
}
void SystemClock::sleepFor(std::chrono::milliseconds d) const { std::this_thread::sleep_for(d); }

namespace {
std::string format(std::chrono::system_clock::time_point t, const char* fmt) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  // Fills the local tm, so threads do not share the static one that localtime returns.
  localtime_r(&tt, &tm);
  char buf[64];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, n);
}
// Takes the first non-digit: "14:05:09" gives ':', while an empty or all-digit text gives the
// fallback.
char firstPunct(const std::string& s, char fallback) {
  for (char c : s)
    if (c < '0' || c > '9') return c;
  return fallback;
}
}  // namespace

std::string SystemLocaleFormat::weekdayAbbrev(std::chrono::system_clock::time_point t) const {
  return format(t, "%a");
}
char SystemLocaleFormat::dateSeparator() const {
  return firstPunct(format(std::chrono::system_clock::now(), "%x"), '/');
}
char SystemLocaleFormat::timeSeparator() const {
  return firstPunct(format(std::chrono::system_clock::now(), "%X"), ':');
}
std::string SystemLocaleFormat::shortDate(std::chrono::system_clock::time_point t) const {
  return format(t, "%x");
}
std::string SystemLocaleFormat::longTime(std::chrono::system_clock::time_point t) const {
  return format(t, "%X");
}

}  // namespace z70
