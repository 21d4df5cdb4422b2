#pragma once

#include <string>

namespace z70 {

// Writes one command (without its terminator) to the radio on behalf of a user. The COM port
// window implements it; the terminal's input line uses it. UI thread only.
class CommandSender {
 public:
  virtual ~CommandSender() = default;
  virtual void sendCommand(const std::string& text) = 0;
};

}  // namespace z70
