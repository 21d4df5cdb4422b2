#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "radio/RadioTypes.h"

namespace z70 {

// One radio's settings as a value: its radio type and, per parameter number, the text a write
// sends (the wire form of the first two radio types; a type 2 radio's own codes are derived
// from it). Taken on the user-interface thread when a write starts and handed to the monitor
// thread, so nothing the user does meanwhile changes what reaches the radio.
//
// Toolkit-free; a plain value, copied between threads, never shared.
class TradioSettings {
 public:
  int32_t radioType = -1;

  // The parameter numbers a write may ask for, in ascending order.
  static const std::vector<int32_t>& parmNumbers();

  void set(int32_t parmNo, std::string text);
  std::optional<std::string> text(int32_t parmNo) const;
  bool empty() const { return texts_.empty(); }
  const std::map<int32_t, std::string>& texts() const { return texts_; }

  // The text written to parameter parmNo of a radio; isV1 for a type 2 radio. A parameter the
  // value does not hold goes as "No Radio", which no radio accepts.
  std::string writeText(int32_t parmNo, bool isV1) const;
  // The radio mode is Master: a master keeps its own master ID.
  bool isMaster() const;

  // Why this value may not be written: each number outside its range, each selector code that
  // names no entry. Empty when every held value may go to a radio.
  std::vector<std::string> problems() const;

  bool operator==(const TradioSettings&) const = default;

 private:
  std::map<int32_t, std::string> texts_;
};

// The parameter numbers whose texts differ between a and b (held by one only counts), in
// ascending order; a differing radio type is not a parameter and is not listed.
std::vector<int32_t> diff(const TradioSettings& a, const TradioSettings& b);

}  // namespace z70
