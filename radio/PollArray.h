#pragma once

#include <cstdint>
#include <vector>

namespace z70 {

// One radio a transfer serves: its radio ID and its radio type (TradioType, or -1).
struct TpollEntry {
  int32_t radioId = 0;
  int32_t radioType = 0;
  bool operator==(const TpollEntry&) const = default;
};

// The radios of a transfer, in the order they are served. The project builds it; the
// parameter panel's commands hand it to the poll executor, which keeps its own copy.
using TpollArray = std::vector<TpollEntry>;

}  // namespace z70
