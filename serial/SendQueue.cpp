#include "serial/SendQueue.h"

namespace z70 {

void TsendQueue::pushString(const std::string& text) {
  strings_.push_back(text);
}

int TsendQueue::popString(std::string& text) {
  if (strings_.empty()) {
    text.clear();
    return -1;
  }
  text = std::move(strings_.front());
  strings_.pop_front();
  return static_cast<int>(text.size());
}

void TsendQueue::clearStrings() {
  // Swapped rather than cleared, so the memory of a long queue goes back at once.
  std::deque<std::string>().swap(strings_);
}

}  // namespace z70
