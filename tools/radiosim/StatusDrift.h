#pragma once

#include <chrono>
#include <optional>
#include <random>
#include <string_view>

namespace z70::radiosim {

// How a radio's status readings move over time; all zero: they stay at their base values.
struct DriftSettings {
  int rssiDb = 0;              // register 10 walks within base +/- this many dB
  double sagVoltsPerMin = 0;   // register 16 falls this fast, down to kSagFloorVolts
  int temperatureDegrees = 0;  // register 17 walks within base +/- this many degrees
  bool operator==(const DriftSettings&) const = default;
};

// Where a sagging supply stops: a discharged 12 V battery.
inline constexpr double kSagFloorVolts = 10.5;
// A drifting RSSI stays inside what a receiver reports for a usable link.
inline constexpr int kRssiStrongest = -40;
inline constexpr int kRssiWeakest = -120;
// The walks take one step (-1, 0 or +1) per tick.
inline constexpr std::chrono::seconds kRssiTick{5};
inline constexpr std::chrono::seconds kTemperatureTick{30};

// "0.1/min" or "0.1": volts per minute; nullopt for anything else or a negative rate.
std::optional<double> parseSag(std::string_view text);

// How far a radio's status readings have moved from their base values at one moment.
struct StatusOffsets {
  int rssiDb = 0;
  double volts = 0;  // zero or negative
  int degrees = 0;
};

// The drift of one radio's status registers: bounded random walks of RSSI and temperature and a
// steady fall of the supply voltage, as functions of the time since the simulator started. The
// walks depend only on the seed, the radio's slot and the time asked for, not on how often they
// are asked, so a seed pins every reading. Time runs forward: asking for an earlier moment gives
// the latest state. Not thread-safe; the simulator's lock guards it.
class StatusDrift {
 public:
  StatusDrift(DriftSettings settings, unsigned seed, int slot);

  const DriftSettings& settings() const { return settings_; }
  StatusOffsets at(std::chrono::milliseconds elapsed);

 private:
  // A walk within [-bound, bound], one step per tick, turning back at its bounds.
  struct Walk {
    std::mt19937 rng;
    long long tick = 0;
    int offset = 0;
    int advanceTo(long long tick, int bound);
  };

  DriftSettings settings_;
  Walk rssi_;
  Walk temperature_;
};

}  // namespace z70::radiosim
