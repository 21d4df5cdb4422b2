// The marking a terminal does for line errors cannot be produced on a pseudo-terminal, so the
// decoding is checked here on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SerialDevice.h"
#include "platform/posix/ParmrkDecoder.h"

namespace z70 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The name also becomes part of the test's name, so names must still differ once their punctuation
// has turned into underscores.
struct Case {
  const char* name;
  Bytes in;
  Bytes out;
  unsigned errors;
};

// The terminal's mark does not say whether parity or framing failed, so the decoder has to be told
// which flags a marked byte stands for.
constexpr unsigned kMarked = leParity | leFraming;

// With PARMRK, FF 00 X is a byte X received with an error, FF 00 00 is a break and FF FF is a real
// FF. In the mixed case 11 bytes shrink to 6, and the result holds the flags of both the marked B
// and the break.
const Case kCases[] = {
    {"plain", {'O', 'K', 0x0D, 0x0A}, {'O', 'K', 0x0D, 0x0A}, 0},
    {"empty", {}, {}, 0},
    {"literal 0xFF", {0xFF, 0xFF}, {0xFF}, 0},
    {"two literal 0xFF", {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF}, 0},
    {"marked byte", {0xFF, 0x00, 'A'}, {'A'}, kMarked},
    {"marked 0xFF", {0xFF, 0x00, 0xFF}, {0xFF}, kMarked},
    {"break", {0xFF, 0x00, 0x00}, {0x00}, leBreak},
    {"plain NUL stays", {0x00, 'A', 0x00}, {0x00, 'A', 0x00}, 0},
    {"mixed",
     {'A', 0xFF, 0x00, 'B', 'C', 0xFF, 0xFF, 'D', 0xFF, 0x00, 0x00},
     {'A', 'B', 'C', 0xFF, 'D', 0x00},
     kMarked | leBreak},
    {"unknown marker keeps both bytes", {0xFF, 0x01, 'x'}, {0xFF, 0x01, 'x'}, 0},
};

class ParmrkDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParmrkDecoderTest, DecodesInOneRead) {
  const Case& c = GetParam();
  ParmrkDecoder d;
  d.setMarkedError(kMarked);
  Bytes out;
  EXPECT_EQ(d.decode(c.in.data(), c.in.size(), out), c.errors);
  EXPECT_EQ(out, c.out);
}

// A read may end inside a marker, so the decoder must carry its state into the next call. For FF
// 00 41, splits 1 and 2 cut the marker, while splits 0 and 3 make one of the two reads empty.
TEST_P(ParmrkDecoderTest, DecodesTheSameWhateverTheReadsAre) {
  const Case& c = GetParam();
  // Every split into two reads, and one byte per read.
  for (std::size_t split = 0; split <= c.in.size(); ++split) {
    ParmrkDecoder d;
    d.setMarkedError(kMarked);
    Bytes out;
    unsigned errors = d.decode(c.in.data(), split, out);
    // Either call may report an error, so the flags are combined; out collects the bytes of both.
    errors |= d.decode(c.in.data() + split, c.in.size() - split, out);
    EXPECT_EQ(out, c.out) << "split at " << split;
    EXPECT_EQ(errors, c.errors) << "split at " << split;
  }
  ParmrkDecoder d;
  d.setMarkedError(kMarked);
  Bytes out;
  unsigned errors = 0;
  for (std::uint8_t b : c.in) errors |= d.decode(&b, 1, out);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParmrkDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p) {
                             // GoogleTest accepts only letters, digits and underscores here:
                             // "literal 0xFF" becomes literal_0xFF. The cast matters because
                             // isalnum is undefined for negative char values.
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return n;
                         });

TEST(ParmrkDecoder, ReportsAMarkedByteAsConfigured) {
  ParmrkDecoder d;
  d.setMarkedError(leFraming);
  Bytes in{0xFF, 0x00, 'Z'};
  Bytes out;
  EXPECT_EQ(d.decode(in.data(), in.size(), out), unsigned{leFraming});
  EXPECT_EQ(out, Bytes{'Z'});
}

TEST(ParmrkDecoder, ResetForgetsAHalfMarker) {
  ParmrkDecoder d;
  d.setMarkedError(kMarked);
  Bytes head{0xFF, 0x00};
  Bytes tail{'A'};
  Bytes out;
  // An unfinished marker yields neither a byte nor an error yet.
  EXPECT_EQ(d.decode(head.data(), head.size(), out), 0u);
  // Without the reset, the A would complete FF 00 41 and come back flagged with kMarked.
  d.reset();
  EXPECT_EQ(d.decode(tail.data(), tail.size(), out), 0u);
  EXPECT_EQ(out, Bytes{'A'});
}

}  // namespace
}  // namespace z70
