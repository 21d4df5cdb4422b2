/*
 * Adds up wire bytes from log lines without their prefixes: "< ATI" gives 4, "> OK" also 4.
 */
#include "tests/support/SimLog.h"

namespace z70::test {

long wireBytes(const std::vector<std::string>& log) {
  long bytes = 0;
  for (const auto& line : log) {
    if (line.rfind("< ", 0) == 0) bytes += static_cast<long>(line.size() - 2 + 1);
    if (line.rfind("> ", 0) == 0) bytes += static_cast<long>(line.size() - 2 + 2);
  }
  return bytes;
}

}  // namespace z70::test
