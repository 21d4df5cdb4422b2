#pragma once

#include <cstdint>

#include "link/PollArray.h"

namespace z70 {

// A wrapping cursor over a copy of the radios of a transfer.
class TradioNumber {
 public:
  explicit TradioNumber(const TpollArray& array) : list_(array) {}

  // Moves to the next entry; past the last one it wraps to the first.
  void advance();
  // -1 when the list is empty.
  int32_t currentId() const;
  int32_t currentType() const;
  void setCurrentType(int32_t type);

  int32_t index() const { return index_; }
  int32_t count() const { return static_cast<int32_t>(list_.size()); }
  // Sets the type of the entry at index; an index outside the list changes nothing.
  void setTypeAt(int32_t index, int32_t type);
  const TpollArray& list() const { return list_; }

 private:
  int32_t index_ = 0;
  TpollArray list_;
};

}  // namespace z70
