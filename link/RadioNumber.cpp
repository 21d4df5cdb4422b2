/*
 * Steps round a list of radios and reads or changes the entry it stands on.
 */
#include "link/RadioNumber.h"

#include <cstddef>

namespace z70 {

void TradioNumber::advance() {
  ++index_;
  // An empty list also ends at index 0, which the getters do not use.
  if (index_ >= count()) index_ = 0;
}

int32_t TradioNumber::currentId() const {
  return list_.empty() ? -1 : list_[static_cast<std::size_t>(index_)].radioId;
}

int32_t TradioNumber::currentType() const {
  return list_.empty() ? -1 : list_[static_cast<std::size_t>(index_)].radioType;
}

void TradioNumber::setCurrentType(int32_t type) {
  setTypeAt(index_, type);
}

void TradioNumber::setTypeAt(int32_t index, int32_t type) {
  if (index < 0 || index >= count()) return;
  list_[static_cast<std::size_t>(index)].radioType = type;
}

}  // namespace z70
