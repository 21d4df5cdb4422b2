#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace z70 {

// One thing the peer said in Telnet besides data: an option negotiation (WILL, WONT, DO,
// DONT), a subnegotiation with its payload (escapes removed), another two-byte command, or a
// sequence that breaks the protocol and was dropped.
struct TelnetEvent {
  enum Kind { Will, Wont, Do, Dont, Subnegotiation, Command, Malformed };
  Kind kind = Command;
  std::uint8_t code = 0;  // the option; for Command the command byte
  std::string payload;    // Subnegotiation only
  bool operator==(const TelnetEvent&) const = default;
};

// The receive side of a Telnet connection: splits the bytes from the peer into data and
// Telnet events. It keeps its state between calls, so a sequence may be split anywhere.
// Memory is bounded whatever the peer sends: a subnegotiation longer than
// kMaxSubnegotiation is dropped (one Malformed event) up to its end.
//
// Plain class, no threads of its own; the owner serialises the calls.
class TelnetParser {
 public:
  static constexpr std::size_t kMaxSubnegotiation = 64;

  // Appends the data bytes to `data` and the events to `events`, in order.
  void feed(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& data,
            std::vector<TelnetEvent>& events);
  // Back to the start of a stream (a new connection).
  void reset();

 private:
  enum class State { Data, Iac, Verb, SbOption, Sb, SbIac, Discard, DiscardIac };

  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  std::uint8_t sbOption_ = 0;
  std::string sb_;
};

}  // namespace z70
