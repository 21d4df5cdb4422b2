// The parity-mark decoder against arbitrary terminal bytes.
//
// Input: a flag byte, a read-size seed, then either
//  - raw mode: bytes as the terminal delivers them; the decoder, fed in pieces, must give what
//    the marking rules give for the whole stream at once, and
//  - round-trip mode: (mark, byte) pairs; the bytes are encoded the way the terminal marks
//    them and must come back unchanged, with exactly the line errors that were marked.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "platform/SerialDevice.h"
#include "platform/posix/ParmrkDecoder.h"

namespace {

using z70::ParmrkDecoder;
using z70::fuzz::FuzzInput;
using z70::fuzz::ReadSizes;
using z70::fuzz::require;

struct Decoded {
  std::vector<std::uint8_t> bytes;
  unsigned errors = 0;
};

// The marking rules over a whole stream: FF FF is a literal FF, FF 00 x a byte x received with
// an error (a break when x is 0), FF followed by anything else is kept as both bytes; a marker
// cut off by the end of the stream gives nothing yet.
Decoded markingRules(const std::string& wire, unsigned markedError) {
  Decoded d;
  std::size_t i = 0;
  while (i < wire.size()) {
    const auto b = static_cast<std::uint8_t>(wire[i]);
    if (b != 0xFF) {
      d.bytes.push_back(b);
      ++i;
      continue;
    }
    if (i + 1 >= wire.size()) break;
    const auto second = static_cast<std::uint8_t>(wire[i + 1]);
    if (second == 0xFF) {
      d.bytes.push_back(0xFF);
      i += 2;
    } else if (second == 0x00) {
      if (i + 2 >= wire.size()) break;
      const auto x = static_cast<std::uint8_t>(wire[i + 2]);
      d.errors |= x == 0 ? unsigned{z70::leBreak} : markedError;
      d.bytes.push_back(x);
      i += 3;
    } else {
      d.bytes.push_back(0xFF);
      d.bytes.push_back(second);
      i += 2;
    }
  }
  return d;
}

Decoded decodeInReads(const std::string& wire, unsigned markedError, std::uint8_t seed) {
  ParmrkDecoder decoder;
  decoder.setMarkedError(markedError);
  ReadSizes sizes(seed);
  Decoded d;
  std::size_t at = 0;
  while (at < wire.size()) {
    std::size_t n = std::min(sizes.next(), wire.size() - at);
    const std::size_t before = d.bytes.size();
    d.errors |= decoder.decode(reinterpret_cast<const std::uint8_t*>(wire.data() + at), n, d.bytes);
    // A read never yields more bytes than it carried, plus an FF held back from before.
    require(d.bytes.size() - before <= n + 1, "a read decodes to at most its own size + 1");
    at += n;
  }
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t flags = in.byte();
  const std::uint8_t seed = in.byte();
  // What a marked byte is reported as: parity, framing or both, as the port's parity decides.
  const unsigned markedError = (flags >> 1) & (z70::leParity | z70::leFraming);

  if ((flags & 1) == 0) {
    const std::string wire = in.rest();
    const Decoded expected = markingRules(wire, markedError);
    const Decoded got = decodeInReads(wire, markedError, seed);
    require(got.bytes == expected.bytes, "pieces decode like the whole stream");
    require(got.errors == expected.errors, "line errors as marked");
    require(got.bytes.size() <= wire.size(), "decoding never adds bytes");
    return 0;
  }

  std::string payload;
  std::string wire;
  unsigned marked = 0;
  while (in.remaining() >= 2) {
    const bool mark = (in.byte() & 1) != 0;
    const std::uint8_t b = in.byte();
    payload.push_back(static_cast<char>(b));
    if (mark) {
      wire += std::string{'\xFF', '\0', static_cast<char>(b)};
      marked |= b == 0 ? unsigned{z70::leBreak} : markedError;
    } else if (b == 0xFF) {
      wire += "\xFF\xFF";
    } else {
      wire.push_back(static_cast<char>(b));
    }
  }
  const Decoded got = decodeInReads(wire, markedError, seed);
  require(std::string(got.bytes.begin(), got.bytes.end()) == payload,
          "marked bytes come back unchanged");
  require(got.errors == marked, "exactly the marked line errors are reported");
  return 0;
}
