// The Telnet parser against a million random and malformed streams: no crash, bounded output,
// and the same result however the stream is cut. Runs in the sanitizer builds too.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Telnet.h"
#include "platform/TelnetParser.h"

namespace z70 {
namespace {

using namespace telnet;

// feed() appends to both vectors, so the two halves of a cut stream can gather in one Out and be
// compared with the whole.
struct Out {
  std::vector<std::uint8_t> data;
  std::vector<TelnetEvent> events;
};

// Bytes with a strong lean to the ones that steer the parser.
std::string randomStream(std::mt19937& rng, std::size_t maxLen) {
  static const std::uint8_t kHot[] = {IAC, SB, SE, WILL, WONT, DO, DONT, kOptComPort, 0, '\r'};
  std::uniform_int_distribution<std::size_t> len(0, maxLen);
  std::uniform_int_distribution<int> pick(0, 9), hot(0, sizeof kHot - 1), any(0, 255);
  std::string s(len(rng), '\0');
  // Six bytes in ten come from the steering table, the others are uniform; plain random bytes
  // would seldom form a command.
  for (char& c : s) c = static_cast<char>(pick(rng) < 6 ? kHot[hot(rng)] : any(rng));
  return s;
}

TEST(TelnetParserFuzz, AMillionRandomStreamsStayBoundedAndCutIndependent) {
  // The fixed seed repeats the same streams with the same standard library, so the input number in
  // a failure message is enough to find it again.
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<std::size_t> cutAt(0, 64);
  for (int i = 0; i < 1'000'000; ++i) {
    // One stream in a thousand may reach 400 bytes; the others stop at 24, which keeps a million
    // runs short.
    const std::string wire = randomStream(rng, i % 1000 == 0 ? 400 : 24);
    const auto* b = reinterpret_cast<const std::uint8_t*>(wire.data());

    TelnetParser whole;
    Out w;
    whole.feed(b, wire.size(), w.data, w.events);

    TelnetParser split;
    Out s;
    // The cut may fall at 0 or at the very end, which makes one of the two feeds empty; the
    // minimum keeps it inside the stream.
    const std::size_t cut = std::min(cutAt(rng), wire.size());
    split.feed(b, cut, s.data, s.events);
    split.feed(b + cut, wire.size() - cut, s.data, s.events);

    // Unescaping and taking out commands can only shorten the data.
    ASSERT_LE(w.data.size(), wire.size()) << "input " << i;
    // Every event needs at least two bytes of input.
    ASSERT_LE(w.events.size() * 2, wire.size() + 2) << "input " << i;
    for (const TelnetEvent& e : w.events)
      ASSERT_LE(e.payload.size(), TelnetParser::kMaxSubnegotiation) << "input " << i;
    ASSERT_EQ(s.data, w.data) << "input " << i << " cut at " << cut;
    ASSERT_EQ(s.events, w.events) << "input " << i << " cut at " << cut;
  }
}

TEST(TelnetParserFuzz, EscapedDataAmongValidCommandsComesBackExactly) {
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> any(0, 255), kind(0, 3), len(0, 16);
  for (int i = 0; i < 100'000; ++i) {
    // The wire text and the expected data and events are built side by side, in the order in which
    // the parser must give them back.
    std::string wire, data;
    std::vector<TelnetEvent> events;
    for (int part = 0; part < 4; ++part) {
      std::string chunk(static_cast<std::size_t>(len(rng)), '\0');
      for (char& c : chunk) c = static_cast<char>(any(rng));
      data += chunk;
      wire += escapeData(chunk);
      // Any byte may be the option, 255 included, and it must come back unchanged.
      const auto option = static_cast<std::uint8_t>(any(rng));
      // Kinds 2 and 3 both take the default branch, so about half of the parts are
      // subnegotiations.
      switch (kind(rng)) {
        case 0:
          wire += command(DO, option);
          events.push_back({TelnetEvent::Do, option, {}});
          break;
        case 1:
          wire += command(WONT, option);
          events.push_back({TelnetEvent::Wont, option, {}});
          break;
        default: {
          // The payload may be empty or contain IAC bytes; subnegotiation() has to escape those,
          // and the event must hold the original bytes.
          std::string payload(static_cast<std::size_t>(len(rng)), '\0');
          for (char& c : payload) c = static_cast<char>(any(rng));
          wire += subnegotiation(option, payload);
          events.push_back({TelnetEvent::Subnegotiation, option, payload});
        }
      }
    }
    TelnetParser p;
    Out o;
    p.feed(reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size(), o.data, o.events);
    // The comparison is by length and content, so zero bytes in the data count as well.
    ASSERT_EQ(std::string(o.data.begin(), o.data.end()), data) << "input " << i;
    ASSERT_EQ(o.events, events) << "input " << i;
  }
}

}  // namespace
}  // namespace z70
