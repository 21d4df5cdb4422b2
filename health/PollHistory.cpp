#include "health/PollHistory.h"

#include <algorithm>

namespace z70 {

// Packed so that a day of polls for a full network stays within a few megabytes.
static_assert(sizeof(ThistorySample) == 24, "a history sample is 24 bytes");

namespace {

// The ring's storage grows by half again each step, from this many samples, up to the
// capacity: a short run costs little, a long one never copies much more than it holds.
constexpr size_t kFirstReserve = 1024;

bool holdsRadioId(int32_t radioId) {
  return radioId >= 0 && radioId <= 255;
}

}  // namespace

std::optional<int32_t> ThistorySample::rssi() const {
  if (rssiDbm == kNone) return std::nullopt;
  return rssiDbm;
}

std::optional<double> ThistorySample::volts() const {
  if (centiVolts == kNone) return std::nullopt;
  return centiVolts / 100.0;
}

std::optional<double> ThistorySample::celsius() const {
  if (deciCelsius == kNone) return std::nullopt;
  return deciCelsius / 10.0;
}

std::chrono::system_clock::time_point ThistorySample::time() const {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::milliseconds(timeMs)));
}

TpollHistory::TpollHistory(size_t capacity) : capacity_(capacity) {}

void TpollHistory::append(const ThistorySample& sample) {
  ++appended_;
  if (capacity_ == 0) return;
  if (ring_.size() < capacity_) {
    if (ring_.size() == ring_.capacity()) {
      const size_t grown = std::max(kFirstReserve, ring_.capacity() + ring_.capacity() / 2);
      ring_.reserve(std::min(capacity_, grown));
    }
    ring_.push_back(sample);
    size_ = ring_.size();
    return;
  }
  ring_[head_] = sample;
  head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
}

void TpollHistory::clear() {
  ring_.clear();
  head_ = 0;
  size_ = 0;
}

const ThistorySample& TpollHistory::at(size_t i) const {
  const size_t k = head_ + i;
  return ring_[k < ring_.size() ? k : k - ring_.size()];
}

std::vector<ThistorySample> TpollHistory::samplesOf(int32_t radioId) const {
  std::vector<ThistorySample> out;
  samplesSince(radioId, 0, out);
  return out;
}

uint64_t TpollHistory::samplesSince(int32_t radioId, uint64_t since,
                                    std::vector<ThistorySample>& out) const {
  if (!holdsRadioId(radioId)) return appended_;
  const uint64_t oldest = appended_ - size_;  // the position of at(0)
  for (uint64_t p = std::max(since, oldest); p < appended_; ++p) {
    const ThistorySample& s = at(static_cast<size_t>(p - oldest));
    if (s.radioId == radioId) out.push_back(s);
  }
  return appended_;
}

void TpollHistory::renumber(int32_t from, int32_t to) {
  if (from == to || !holdsRadioId(from) || !holdsRadioId(to)) return;
  for (ThistorySample& s : ring_)
    if (s.radioId == from) s.radioId = static_cast<uint8_t>(to);
}

size_t TpollHistory::memoryBytes() const {
  return sizeof(*this) + ring_.capacity() * sizeof(ThistorySample);
}

}  // namespace z70
