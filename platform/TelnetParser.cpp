/*
 * Sorts received bytes into data and events with a state machine that takes one byte at a time.
 * Plain bytes go straight to data; an IAC leads through a verb or a subnegotiation and back to
 * Data. A subnegotiation collects in sb_ until IAC SE, and an oversized one is skipped in the two
 * Discard states.
 */
#include "platform/TelnetParser.h"

#include "platform/Telnet.h"

namespace z70 {

using namespace telnet;

// Without this, a sequence cut off by the end of one connection would swallow the first bytes of
// the next.
void TelnetParser::reset() {
  state_ = State::Data;
  verb_ = 0;
  sbOption_ = 0;
  sb_.clear();
}

void TelnetParser::feed(const std::uint8_t* bytes, std::size_t size,
                        std::vector<std::uint8_t>& data, std::vector<TelnetEvent>& events) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    switch (state_) {
      case State::Data:
        if (b == IAC) {
          state_ = State::Iac;
        } else {
          data.push_back(b);
        }
        break;
      case State::Iac:
        if (b == IAC) {
          // A doubled IAC stands for one data byte of 255.
          data.push_back(IAC);
          state_ = State::Data;
        } else if (b == WILL || b == WONT || b == DO || b == DONT) {
          verb_ = b;
          state_ = State::Verb;
        } else if (b == SB) {
          state_ = State::SbOption;
        } else if (b == SE) {
          // An end with no subnegotiation open.
          events.push_back({TelnetEvent::Malformed, b, {}});
          state_ = State::Data;
        } else {
          // NOP, GA, AYT and the like: two bytes, nothing to do for a serial link.
          events.push_back({TelnetEvent::Command, b, {}});
          state_ = State::Data;
        }
        break;
      case State::Verb: {
        TelnetEvent::Kind k = verb_ == WILL   ? TelnetEvent::Will
                              : verb_ == WONT ? TelnetEvent::Wont
                              : verb_ == DO   ? TelnetEvent::Do
                                              : TelnetEvent::Dont;
        events.push_back({k, b, {}});
        state_ = State::Data;
        break;
      }
      case State::SbOption:
        sbOption_ = b;
        sb_.clear();
        state_ = State::Sb;
        break;
      case State::Sb:
        if (b == IAC) {
          state_ = State::SbIac;
        } else if (sb_.size() >= kMaxSubnegotiation) {
          // Reached by the 65th payload byte. A payload of exactly 64 still passes, because its
          // closing IAC is tested first.
          events.push_back({TelnetEvent::Malformed, sbOption_, {}});
          sb_.clear();
          state_ = State::Discard;
        } else {
          sb_.push_back(static_cast<char>(b));
        }
        break;
      case State::SbIac:
        if (b == SE) {
          events.push_back({TelnetEvent::Subnegotiation, sbOption_, std::move(sb_)});
          // A moved-from string has no guaranteed content, so it is emptied explicitly.
          sb_.clear();
          state_ = State::Data;
        } else if (b == IAC) {
          // An escaped 255 counts as one payload byte and needs the same limit check as a plain
          // one.
          if (sb_.size() >= kMaxSubnegotiation) {
            events.push_back({TelnetEvent::Malformed, sbOption_, {}});
            sb_.clear();
            state_ = State::Discard;
          } else {
            sb_.push_back(static_cast<char>(IAC));
            state_ = State::Sb;
          }
        } else {
          // IAC and anything but SE or IAC inside a subnegotiation: the peer broke it off.
          // Drop what it held and take the byte as the command it starts.
          events.push_back({TelnetEvent::Malformed, sbOption_, {}});
          sb_.clear();
          state_ = State::Iac;
          // The loop's ++i brings the same byte round again, now in state Iac. When i is 0,
          // because the IAC ended the previous call, the unsigned wrap is undone by that
          // increment. IAC SB 44 1 IAC WILL 0 thus gives Malformed for 44, then Will for 0.
          --i;
        }
        break;
      case State::Discard:
        if (b == IAC) state_ = State::DiscardIac;
        break;
      case State::DiscardIac:
        // An escaped IAC returns to Discard, so in 255 255 240 the last byte is not taken for the
        // end.
        state_ = b == SE ? State::Data : State::Discard;
        break;
    }
  }
}

}  // namespace z70
