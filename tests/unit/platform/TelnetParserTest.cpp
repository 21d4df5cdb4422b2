// The Telnet receive side: data and events out of a byte stream, split anywhere, bounded.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SerialDevice.h"
#include "platform/Telnet.h"
#include "platform/TelnetParser.h"

namespace z70 {
namespace {

using namespace telnet;
using E = TelnetEvent;

struct Parsed {
  std::string data;
  std::vector<TelnetEvent> events;
};

// The caller owns the parser, so a sequence left open by one call goes on in the next. The result
// holds only what this call produced.
Parsed parse(const std::string& wire, TelnetParser& p) {
  std::vector<std::uint8_t> data;
  Parsed out;
  p.feed(reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size(), data, out.events);
  out.data.assign(data.begin(), data.end());
  return out;
}

// A fresh parser for each call, for streams that stand alone.
Parsed parse(const std::string& wire) {
  TelnetParser p;
  return parse(wire, p);
}

// Takes int because values such as 0xFF do not fit a signed char, and a braced list would refuse
// to narrow them.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

struct Case {
  const char* name;
  std::string wire;
  std::string data;
  std::vector<TelnetEvent> events;
};

TEST(TelnetParser, SplitsDataFromCommandsAsTheProtocolSays) {
  const std::string comPort = std::string(1, static_cast<char>(kOptComPort));
  // A Malformed event carries the byte it is about: SE for an end with nothing open, the option
  // for a subnegotiation that was broken off. In that case bytes 1 and 2 are lost, Do 3 follows as
  // its own event and 'q' is data again.
  const Case cases[] = {
      {"plain data passes", "OK\r\n", "OK\r\n", {}},
      {"a doubled IAC is one 0xFF data byte",
       bytes({'A', IAC, IAC, 'B'}),
       bytes({'A', IAC, 'B'}),
       {}},
      {"negotiations in the data",
       "O" + command(DO, kOptComPort) + "K" + command(WILL, kOptBinary) + command(WONT, 5) +
           command(DONT, 6),
       "OK",
       {{E::Do, kOptComPort, {}}, {E::Will, kOptBinary, {}}, {E::Wont, 5, {}}, {E::Dont, 6, {}}}},
      {"subnegotiation with its payload unescaped",
       subnegotiation(kOptComPort, bytes({101, 0, 0, IAC, 0x80})) + "x",
       "x",
       {{E::Subnegotiation, kOptComPort, bytes({101, 0, 0, IAC, 0x80})}}},
      {"two-byte commands are events, not data",
       bytes({'a', IAC, 241, 'b', IAC, 249}),
       "ab",
       {{E::Command, 241, {}}, {E::Command, 249, {}}}},
      {"SE with no subnegotiation open is malformed",
       bytes({IAC, SE, 'z'}),
       "z",
       {{E::Malformed, SE, {}}}},
      {"a subnegotiation broken off by another command is dropped, the command kept",
       bytes({IAC, SB, kOptComPort, 1, 2, IAC, DO, 3, 'q'}),
       "q",
       {{E::Malformed, kOptComPort, {}}, {E::Do, 3, {}}}},
      {"an empty subnegotiation", bytes({IAC, SB, 7, IAC, SE}), "", {{E::Subnegotiation, 7, {}}}},
      {"an unfinished sequence at the end gives nothing yet",
       bytes({'a', IAC, SB, 44, 1}),
       "a",
       {}},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.wire);
    EXPECT_EQ(p.data, c.data) << c.name;
    EXPECT_EQ(p.events, c.events) << c.name;
  }
}

TEST(TelnetParser, ASequenceSplitAnywhereParsesAsAWhole) {
  const std::string wire = "AT" + command(DO, kOptComPort) + bytes({IAC, IAC}) +
                           subnegotiation(kOptComPort, bytes({106, 0x14})) + "I\r" +
                           command(WILL, 3);
  const Parsed whole = parse(wire);
  // Runs up to and including the full length, so an empty first half and an empty second half are
  // both tried. One parser takes both halves and has to carry its state over the cut, even between
  // an IAC and the byte after it.
  for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
    TelnetParser p;
    Parsed a = parse(wire.substr(0, cut), p);
    Parsed b = parse(wire.substr(cut), p);
    a.data += b.data;
    a.events.insert(a.events.end(), b.events.begin(), b.events.end());
    EXPECT_EQ(a.data, whole.data) << "cut at " << cut;
    EXPECT_EQ(a.events, whole.events) << "cut at " << cut;
  }
}

TEST(TelnetParser, AnOverlongSubnegotiationIsDroppedUpToItsEnd) {
  // The payload is 500 bytes too long. The parser must still skip to the closing IAC SE, or the
  // rest of the payload would show up as data before "after".
  std::string payload(TelnetParser::kMaxSubnegotiation + 500, 'x');
  Parsed p = parse(subnegotiation(kOptComPort, payload) + "after");
  EXPECT_EQ(p.data, "after");
  ASSERT_EQ(p.events.size(), 1u);
  EXPECT_EQ(p.events[0].kind, E::Malformed);

  // The longest one taken is kept whole.
  std::string longest(TelnetParser::kMaxSubnegotiation, static_cast<char>(IAC));
  // Each payload byte is an IAC and takes two bytes on the wire, so the payload is kept whole only
  // because the limit counts unescaped bytes.
  Parsed q = parse(subnegotiation(kOptComPort, longest));
  ASSERT_EQ(q.events.size(), 1u);
  EXPECT_EQ(q.events[0].payload, longest);
}

TEST(TelnetParser, ResetStartsANewStream) {
  TelnetParser p;
  // Leaves the parser inside an open subnegotiation; without reset() the "OK" would be taken as
  // its payload.
  parse(bytes({IAC, SB, 44, 1}), p);
  p.reset();
  EXPECT_EQ(parse("OK", p).data, "OK");
}

TEST(Rfc2217, RequestsAreFramedAndEscaped) {
  // The rate is sent as four bytes, highest first: 1200 is 0x04B0, hence 0, 0, 4, 0xB0 between the
  // command byte 1 and the closing IAC SE.
  EXPECT_EQ(rfc2217::setBaudRate(1200), bytes({IAC, SB, 44, 1, 0, 0, 4, 0xB0, IAC, SE}));
  // 0xFF in a value is doubled.
  EXPECT_EQ(rfc2217::setBaudRate(0xFF), bytes({IAC, SB, 44, 1, 0, 0, 0, IAC, IAC, IAC, SE}));
  EXPECT_EQ(rfc2217::setByte(rfc2217::cpSetParity, rfc2217::kParityOdd),
            bytes({IAC, SB, 44, 3, 2, IAC, SE}));
  // baudValue() turns the four bytes back into the number; "abc" has only three and gives 0.
  EXPECT_EQ(rfc2217::baudValue(rfc2217::baudBytes(38400)), 38400u);
  EXPECT_EQ(rfc2217::baudValue("abc"), 0u);
  EXPECT_EQ(escapeData(bytes({1, IAC, 2})), bytes({1, IAC, IAC, 2}));
}

TEST(Rfc2217, LineStateBitsBecomeLineErrors) {
  EXPECT_EQ(rfc2217::lineErrorsOf(0x00), 0u);
  // These bits report normal states of the line, so they must not count as errors.
  EXPECT_EQ(rfc2217::lineErrorsOf(0x01 | 0x20 | 0x40), 0u);  // data ready, registers empty
  EXPECT_EQ(rfc2217::lineErrorsOf(rfc2217::kLsParity), unsigned{leParity});
  // Bits set together are translated one by one and combined, so no error hides another.
  EXPECT_EQ(rfc2217::lineErrorsOf(rfc2217::kLsFraming | rfc2217::kLsBreak),
            unsigned{leFraming | leBreak});
  EXPECT_EQ(rfc2217::lineErrorsOf(rfc2217::kLsOverrun), unsigned{leOverrun});
}

}  // namespace
}  // namespace z70
