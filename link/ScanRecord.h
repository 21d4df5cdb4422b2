#pragma once

#include <cstdint>
#include <string>

namespace z70 {

// A radio that answered a network scan, as it reported itself: made by the monitor thread and
// handed to the window with scanFound.
struct TscanHit {
  // The ID dialled.
  int32_t radioId = -1;
  // The TradioType its identification line names.
  int32_t radioType = -1;
  // The identification line ("ATI").
  std::string ident;
  // The replies to the radio mode (register 3: "MSTR", "SLAV", "RPTR") and the signal strength
  // (register 10), as the radio gave them; empty when the radio did not answer the reading.
  std::string mode;
  std::string rssi;
  bool operator==(const TscanHit&) const = default;
};

}  // namespace z70
