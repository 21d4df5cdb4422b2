#pragma once

#include <string>

namespace z70 {

// Receives the echo of the serial traffic, one line at a time (" < " + command, " > " + reply).
// The terminal window implements it. UI thread only.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void addLine(const std::string& text) = 0;
};

}  // namespace z70
