// The Telnet parser against arbitrary bytes from a device server.
//
// Input: a read-size seed, then the bytes as the server sends them. Fed in reads of the sizes
// the seed gives, the parser must give what it gives for the whole stream at once; no more
// data than came in; no subnegotiation payload beyond the cap; at most one event per two bytes.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "platform/TelnetParser.h"

namespace {

using z70::TelnetEvent;
using z70::TelnetParser;
using z70::fuzz::FuzzInput;
using z70::fuzz::ReadSizes;
using z70::fuzz::require;

struct Parsed {
  std::vector<std::uint8_t> data;
  std::vector<TelnetEvent> events;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t seed = in.byte();
  const std::string wire = in.rest();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(wire.data());

  Parsed whole;
  TelnetParser once;
  once.feed(bytes, wire.size(), whole.data, whole.events);

  Parsed pieces;
  TelnetParser split;
  ReadSizes sizes(seed);
  std::size_t at = 0;
  while (at < wire.size()) {
    const std::size_t n = std::min(sizes.next(), wire.size() - at);
    split.feed(bytes + at, n, pieces.data, pieces.events);
    at += n;
  }

  require(pieces.data == whole.data, "pieces give the data of the whole stream");
  require(pieces.events == whole.events, "pieces give the events of the whole stream");
  require(whole.data.size() <= wire.size(), "parsing never adds data");
  require(whole.events.size() * 2 <= wire.size() + 2, "every event takes two bytes or more");
  for (const TelnetEvent& e : whole.events)
    require(e.payload.size() <= TelnetParser::kMaxSubnegotiation, "subnegotiations are capped");
  return 0;
}
