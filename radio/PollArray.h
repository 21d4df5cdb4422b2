#pragma once

#include <cstdint>
#include <vector>

namespace z70 {

// One radio a command hands to the poll executor.
struct TpollEntry {
  int32_t radioID = 0;
  int32_t radioType = 0;  // TradioType
  bool operator==(const TpollEntry&) const = default;
};

// The radios of one request, in the order the executor serves them.
using TpollArray = std::vector<TpollEntry>;

}  // namespace z70
