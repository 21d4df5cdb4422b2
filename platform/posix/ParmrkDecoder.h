#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace z70 {

// Decodes the byte stream of a terminal opened with INPCK + PARMRK (and neither IGNPAR nor
// ISTRIP): a byte received with a parity or framing error arrives as 0xFF 0x00 x, a break as
// 0xFF 0x00 0x00, and a literal 0xFF as 0xFF 0xFF. A marker may be split across reads, so the
// decoder keeps its state between calls.
class ParmrkDecoder {
 public:
  // The marking cannot tell a parity error from a framing error; this is what a marked byte
  // is reported as (framing alone when no parity is checked).
  void setMarkedError(unsigned lineErrors) { markedError_ = lineErrors; }
  unsigned markedError() const { return markedError_; }

  // Appends the bytes carried by `data` to `out` and returns the line errors seen in it. A
  // marked byte is still delivered (a break as 0x00, the byte a UART reads for it).
  unsigned decode(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

  // Forgets a half-received marker (after a purge).
  void reset() { state_ = State::Plain; }

 private:
  enum class State { Plain, SawFF, SawFF00 };
  State state_ = State::Plain;
  unsigned markedError_ = 0;
};

}  // namespace z70
