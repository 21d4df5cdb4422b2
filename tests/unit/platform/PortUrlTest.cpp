// Port URLs of serial device servers: what is taken, what is refused and why.

#include <gtest/gtest.h>

#include "platform/PortUrl.h"

namespace z70 {
namespace {

using K = NetworkEndpoint::Kind;

// Each URL must parse to its endpoint and survive formatting and parsing again, including IPv6
// hosts, whose own colons must not be mixed up with the one before the port. The scheme is taken
// in either case, and 1 and 65535 are the outermost ports.
TEST(PortUrl, TakesBothSchemesWithAHostAndAPort) {
  struct Case {
    const char* text;
    NetworkEndpoint endpoint;
  };
  const Case cases[] = {
      {"rfc2217://cabinet-3.plant.example:2217", {K::Rfc2217, "cabinet-3.plant.example", 2217}},
      {"tcp://192.168.1.20:4001", {K::RawTcp, "192.168.1.20", 4001}},
      {"RFC2217://host_1:1", {K::Rfc2217, "host_1", 1}},
      {"TCP://h:65535", {K::RawTcp, "h", 65535}},
      {"tcp://[::1]:7000", {K::RawTcp, "::1", 7000}},
      {"rfc2217://[fe80::1:2]:2217", {K::Rfc2217, "fe80::1:2", 2217}},
  };
  for (const Case& c : cases) {
    auto e = parsePortUrl(c.text);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(*e, c.endpoint) << c.text;
    EXPECT_TRUE(looksLikePortUrl(c.text));
    EXPECT_EQ(parsePortUrl(formatPortUrl(*e)), e) << c.text;
  }
}

TEST(PortUrl, RefusesWhatIsNotAPortUrlAndSaysWhy) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"COM1", "must start with rfc2217:// or tcp://"},
      {"telnet://h:23", "must start with rfc2217:// or tcp://"},
      {"tcp://user:secret@h:4001", "no user name or password"},
      {"tcp://h", "needs a port"},
      {"tcp://:4001", "needs a host"},
      {"tcp://h:0", "from 1 to 65535"},
      {"tcp://h:65536", "from 1 to 65535"},
      {"tcp://h:40x1", "from 1 to 65535"},
      {"tcp://h:4001/path", "from 1 to 65535"},
      {"tcp://h:", "from 1 to 65535"},
      {"tcp://h;rm -rf:4001", "only letters, digits"},
      {"tcp://h h:4001", "only letters, digits"},
      {"tcp://[::1:4001", "no ']'"},
      {"tcp://[zz]:4001", "IPv6 address is not valid"},
      {"tcp://[::1]4001", "needs a port"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parsePortUrl(c.text, &why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
  }
  // Letters alone are valid, so only the length can refuse this host; a DNS name has at most 253
  // characters.
  EXPECT_FALSE(parsePortUrl("tcp://" + std::string(254, 'a') + ":1"));
  EXPECT_FALSE(looksLikePortUrl("COM1"));
}

}  // namespace
}  // namespace z70
