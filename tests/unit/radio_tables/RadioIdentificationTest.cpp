/*
 * Feeds identification lines to identifyRadioType, each with a monitoring flag, and checks the
 * type that comes back or that none does. The rows stand in the instantiation at the end and pass
 * one by one through a single parameterized test.
 */
#include <gtest/gtest.h>

#include "radio/RadioIdentification.h"

namespace z70 {
namespace {

struct IdentCase {
  const char* line;
  bool monitoring;
  int32_t expected;  // -1: rejected
};

class IdentifyRadioType : public ::testing::TestWithParam<IdentCase> {};

TEST_P(IdentifyRadioType, FirstTokenInOrderDecides) {
  const auto& c = GetParam();
  const auto type = identifyRadioType(c.line, c.monitoring);
  if (c.expected < 0) {
    EXPECT_FALSE(type.has_value()) << c.line;
  } else {
    // Fatal, because the next line dereferences the optional and must not run on an empty one.
    ASSERT_TRUE(type.has_value()) << c.line;
    EXPECT_EQ(*type, c.expected) << c.line;
  }
}

// Two rows differ only in the flag: "QV Z70 Ver 1.23" gives rtV1 while monitoring is off and is
// rejected while it is on.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentifyRadioType,
    ::testing::Values(IdentCase{"QVE Z70 2.10", false, rtIoExpansion},
                      IdentCase{"QVE Z70 2.10", true, rtIoExpansion},
                      IdentCase{"QVE-Z70 V2.04", false, rtIoExpansion},  // both tokens
                      IdentCase{"QVE-Z70 V2.04", true, rtIoExpansion},
                      IdentCase{"QV Z70 V2.01", false, rtV2},
                      IdentCase{"QVD Z70 V2.1", true, rtV2},  // "V2.1" also holds "1."
                      IdentCase{"1.xx", false, rtV1}, IdentCase{"1.xx", true, -1},
                      IdentCase{"QV Z70 Ver 1.23", false, rtV1},
                      IdentCase{"QV Z70 Ver 1.23", true, -1},
                      IdentCase{"QV Z70 V2", false, -1},     // no "." after V2, no "1."
                      IdentCase{"qve z70 v2.0", false, -1},  // tokens are upper case
                      IdentCase{"OK", false, -1}, IdentCase{"ERROR", true, -1},
                      IdentCase{"", false, -1}, IdentCase{"", true, -1}));

}  // namespace
}  // namespace z70
