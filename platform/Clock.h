#pragma once

#include <chrono>
#include <string>

namespace z70 {

// Wall-clock time and monotonic time, injectable so tests fix dates and speed up waits.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;
  virtual std::chrono::steady_clock::time_point steadyNow() const = 0;
  // Blocks the calling thread; tests may shorten or skip it.
  virtual void sleepFor(std::chrono::milliseconds d) const = 0;
};

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override;
  std::chrono::steady_clock::time_point steadyNow() const override;
  void sleepFor(std::chrono::milliseconds d) const override;
};

// Locale-dependent date and time texts.
class LocaleFormat {
 public:
  virtual ~LocaleFormat() = default;
  virtual std::string weekdayAbbrev(std::chrono::system_clock::time_point t) const = 0;
  virtual char dateSeparator() const = 0;
  virtual char timeSeparator() const = 0;
  virtual std::string shortDate(std::chrono::system_clock::time_point t) const = 0;
  virtual std::string longTime(std::chrono::system_clock::time_point t) const = 0;
};

// The C library's locale in local time ("%a", "%x", "%X").
class SystemLocaleFormat : public LocaleFormat {
 public:
  std::string weekdayAbbrev(std::chrono::system_clock::time_point t) const override;
  char dateSeparator() const override;
  char timeSeparator() const override;
  std::string shortDate(std::chrono::system_clock::time_point t) const override;
  std::string longTime(std::chrono::system_clock::time_point t) const override;
};

}  // namespace z70
