/*
 * Checks how a trace line is built from class name, method and text, and that an installed sink
 * receives what is written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Trace.h"

using namespace z70;

TEST(Trace, PadsClassNameTo14) {
  EXPECT_EQ(Trace::formatLine("TMonThread", "issuePollCmd", "waiting on lock"),
            "TMonThread    .issuePollCmd -> waiting on lock");
  // A name longer than 14 characters is kept whole and gets no padding.
  EXPECT_EQ(Trace::formatLine("TblockedFrequencies", "x", "y"), "TblockedFrequencies.x -> y");
}

TEST(Trace, SinkCapturesLines) {
  std::vector<std::string> lines;
  Trace::setSink([&](const std::string& l) { lines.push_back(l); });
  Trace::write("TPort", "Serial1RxData", "OK");
  // The sink refers to the local vector, so it is removed before the vector goes out of scope.
  Trace::setSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "TPort         .Serial1RxData -> OK");
}
