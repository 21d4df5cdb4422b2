/*
 * Runs each received byte through a three-state machine that strips the terminal's error marks,
 * appends the data to the caller's buffer and gathers line errors in a bit mask.
 */
#include "platform/posix/ParmrkDecoder.h"

#include "platform/SerialDevice.h"

namespace z70 {

unsigned ParmrkDecoder::decode(const std::uint8_t* data, std::size_t size,
                               std::vector<std::uint8_t>& out) {
  unsigned errors = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    switch (state_) {
      case State::Plain:
        if (b == 0xFF) {
          state_ = State::SawFF;
        } else {
          out.push_back(b);
        }
        break;
      case State::SawFF:
        if (b == 0xFF) {
          out.push_back(0xFF);
          state_ = State::Plain;
        } else if (b == 0x00) {
          state_ = State::SawFF00;
        } else {
          // Not a marker the terminal writes; keep both bytes rather than lose data.
          out.push_back(0xFF);
          out.push_back(b);
          state_ = State::Plain;
        }
        break;
      case State::SawFF00:
        // FF 00 41 delivers 0x41 with markedError_; a zero byte received with bad parity is
        // indistinguishable from a break.
        errors |= (b == 0x00) ? unsigned{leBreak} : markedError_;
        out.push_back(b);
        state_ = State::Plain;
        break;
    }
  }
  // An unfinished marker adds no error yet; the call that brings its last byte returns it.
  return errors;
}

}  // namespace z70
