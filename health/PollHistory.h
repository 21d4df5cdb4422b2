#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace z70 {

// One poll in the history, packed: a day of polls for a whole network stays small.
struct ThistorySample {
  static constexpr int16_t kNone = std::numeric_limits<int16_t>::min();

  int64_t timeMs = 0;       // when "ATD" went out, ms since the epoch (UTC)
  int32_t responseMs = -1;  // -1: not answered
  uint8_t radioId = 0;
  bool answered = false;
  int16_t rssiDbm = kNone;
  int16_t centiVolts = kNone;
  int16_t deciCelsius = kNone;

  std::optional<int32_t> rssi() const;
  std::optional<double> volts() const;
  std::optional<double> celsius() const;
  std::chrono::system_clock::time_point time() const;
};

// The polls of a monitoring run, oldest first, in one bounded ring shared by every radio: when
// it is full the oldest poll of the network goes, so the ring always holds the most recent
// stretch of time for all radios alike. Not thread-safe; the UI thread owns it.
class TpollHistory {
 public:
  // A day at five polls a second: a poll step waits at least 0.2 s, so no network is polled
  // faster, and the ring holds at least the last 24 hours at any size of network.
  static constexpr size_t kDefaultCapacity = 24 * 3600 * 5;

  explicit TpollHistory(size_t capacity = kDefaultCapacity);

  void append(const ThistorySample& sample);
  void clear();
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // The i-th poll, oldest first (i < size()).
  const ThistorySample& at(size_t i) const;
  // The polls of one radio, oldest first.
  std::vector<ThistorySample> samplesOf(int32_t radioId) const;
  // Polls ever appended (also those the ring has dropped or clear() emptied; it never goes
  // back): a live plot's position.
  uint64_t appendedCount() const { return appended_; }
  // Adds to out the polls of one radio appended since appendedCount() was `since` (those still
  // held), so a live plot takes only what is new. Returns appendedCount().
  uint64_t samplesSince(int32_t radioId, uint64_t since, std::vector<ThistorySample>& out) const;
  // The radio changed its ID: its polls go with it.
  void renumber(int32_t from, int32_t to);
  // Bytes the ring holds (its storage grows as polls come, up to the capacity).
  size_t memoryBytes() const;

 private:
  size_t capacity_;
  std::vector<ThistorySample> ring_;
  size_t head_ = 0;  // index of the oldest sample once the ring is full
  size_t size_ = 0;
  uint64_t appended_ = 0;
};

}  // namespace z70
