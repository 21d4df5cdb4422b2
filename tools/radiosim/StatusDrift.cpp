#include "tools/radiosim/StatusDrift.h"

#include <cstdlib>
#include <string>

namespace z70::radiosim {

namespace {

// Each walk draws from a generator of its own, so the RSSI walk of radio 5 is the same whether
// or not its temperature is read, and no two radios walk alike.
std::mt19937 walkRng(unsigned seed, int slot, int reg) {
  std::seed_seq seq{seed, static_cast<unsigned>(slot), static_cast<unsigned>(reg)};
  return std::mt19937(seq);
}

}  // namespace

std::optional<double> parseSag(std::string_view text) {
  constexpr std::string_view perMinute = "/min";
  if (text.size() > perMinute.size() && text.substr(text.size() - perMinute.size()) == perMinute) {
    text.remove_suffix(perMinute.size());
  }
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '.') return std::nullopt;
  }
  std::string s(text);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || v < 0) return std::nullopt;
  return v;
}

StatusDrift::StatusDrift(DriftSettings settings, unsigned seed, int slot)
    : settings_(settings), rssi_{walkRng(seed, slot, 10)}, temperature_{walkRng(seed, slot, 17)} {}

int StatusDrift::Walk::advanceTo(long long target, int bound) {
  std::uniform_int_distribution<int> step(-1, 1);
  for (; tick < target; ++tick) {
    int next = offset + step(rng);
    // At a bound the walk turns back instead of standing there.
    if (next > bound) next = bound - 1;
    if (next < -bound) next = -bound + 1;
    offset = bound > 0 ? next : 0;
  }
  return offset;
}

StatusOffsets StatusDrift::at(std::chrono::milliseconds elapsed) {
  using std::chrono::duration_cast;
  if (elapsed.count() < 0) elapsed = std::chrono::milliseconds(0);
  StatusOffsets o;
  if (settings_.rssiDb > 0) {
    o.rssiDb = rssi_.advanceTo(elapsed / kRssiTick, settings_.rssiDb);
  }
  if (settings_.temperatureDegrees > 0) {
    o.degrees = temperature_.advanceTo(elapsed / kTemperatureTick, settings_.temperatureDegrees);
  }
  if (settings_.sagVoltsPerMin > 0) {
    o.volts = -settings_.sagVoltsPerMin *
              duration_cast<std::chrono::duration<double>>(elapsed).count() / 60.0;
  }
  return o;
}

}  // namespace z70::radiosim
