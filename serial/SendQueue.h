#pragma once

#include <deque>
#include <string>

namespace z70 {

// First-in first-out queue of byte strings. Not thread-safe by itself: every user holds the
// lock that guards the instance (rxLock for the reply lines).
class TsendQueue {
 public:
  // Appends a copy of text at the tail.
  void pushString(const std::string& text);
  // Removes the oldest string into text and returns its length; with an empty queue, empties
  // text and returns -1.
  int popString(std::string& text);
  void clearStrings();
  int count() const { return static_cast<int>(strings_.size()); }

 private:
  std::deque<std::string> strings_;
};

}  // namespace z70
