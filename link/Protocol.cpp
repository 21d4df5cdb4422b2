/*
 * Reckons reply time-outs and looks for OK and ERROR in reply text.
 */
#include "link/Protocol.h"

namespace z70 {

int32_t calcTimeout(int32_t chars, int32_t baud) {
  const int64_t perHundred = baud / 100;
  if (perHundred <= 0) return kFixedTimeout;
  // In microseconds, widened to 64 bits against overflow: 79 characters at 9600 baud give 90520 +
  // 550000, so 640 ms.
  const int64_t t = (static_cast<int64_t>(chars) * 110000) / perHundred + 550000;
  return static_cast<int32_t>(t / 1000);
}

bool containsTerminator(std::string_view line) {
  return line.find("OK") != std::string_view::npos || line.find("ERROR") != std::string_view::npos;
}

bool checkAck(const std::vector<std::string>& lines, int32_t ackMask) {
  int32_t code = 0;
  for (const auto& line : lines) {
    if (line.find("OK") != std::string::npos) code = 1;
    if (line.find("ERROR") != std::string::npos) code += 2;
  }
  return (code & ackMask) != 0;
}

}  // namespace z70
