#pragma once

#include <cstdint>
#include <string>

namespace z70 {

// The log file: one entry per call. Levels: 1 command (" i "), 2 error (" e "), 3 the entry
// that opens a logging period (" P "). UI thread only.
class LogWriter {
 public:
  virtual ~LogWriter() = default;
  virtual void logLine(int level, const std::string& text, std::int32_t count) = 0;
};

}  // namespace z70
