// The write exclusions, over the real register tables and the panel's own texts.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "radio/RegisterTables.h"
#include "radio/WriteExclusions.h"

namespace z70::test {
namespace {

struct Case {
  std::string name;
  TradioType type;
  int radioMode;  // 0 Master, 1 Slave, 2 Repeater
  int roaming;    // 0 Allowed, 1 Master ID
  std::vector<int32_t> excluded;
};

const Case kCases[] = {
    {"v2Master", rtV2, 0, 1, {8}},
    {"v2Slave", rtV2, 1, 1, {}},
    {"v2SlaveRoaming", rtV2, 1, 0, {}},
    {"ioMaster", rtIoExpansion, 0, 0, {8}},
    {"ioRepeater", rtIoExpansion, 2, 1, {}},
    {"v1Master", rtV1, 0, 1, {8, 12}},
    {"v1MasterRoaming", rtV1, 0, 0, {8, 12}},
    {"v1SlaveRoaming", rtV1, 1, 0, {12}},
    {"v1SlaveBound", rtV1, 1, 1, {}},
    {"v1RepeaterRoaming", rtV1, 2, 0, {12}},
};

class WriteExclusions : public ::testing::TestWithParam<Case> {};

TEST_P(WriteExclusions, LeaveOutTheMasterIDRegisters) {
  const Case& c = GetParam();
  Panel p;
  p.form.radioMode.setItemIndex(c.radioMode);
  p.form.roaming.setItemIndex(c.roaming);
  const bool isV1 = c.type == rtV1;
  TwriteExclusions ex;
  ex.begin(p.editor.getRadioMode() == 0, isV1);
  std::vector<int32_t> excluded;
  int written = 0;
  for (const TsRegEntry& e : pregs[c.type]) {
    if (e.regNo < 0 || e.xferClass == xcStatus) continue;
    const std::string text = p.values.getFormValue(1, e.parmNo, isV1);
    if (ex.allows(e.regNo, e.parmNo, text))
      ++written;
    else
      excluded.push_back(e.regNo);
  }
  EXPECT_EQ(excluded, c.excluded);
  const int transferred = c.type == rtIoExpansion ? 38 : c.type == rtV2 ? 30 : 31;
  EXPECT_EQ(written + static_cast<int>(excluded.size()), transferred);
}

INSTANTIATE_TEST_SUITE_P(Types, WriteExclusions, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// Each write starts afresh: a roaming value remembered by one write does not carry over.
TEST(WriteExclusionsState, BeginForgetsTheRoamingValue) {
  TwriteExclusions ex;
  ex.begin(false, true);
  EXPECT_TRUE(ex.allows(8, 7, "Y"));
  EXPECT_FALSE(ex.allows(12, 12, "5"));
  ex.begin(false, true);
  EXPECT_TRUE(ex.allows(12, 12, "5"));
  // Only a type 2 transfer knows register 12 as its master ID.
  ex.begin(true, false);
  EXPECT_FALSE(ex.allows(8, 8, "0"));
  EXPECT_TRUE(ex.allows(7, 7, "Y"));
  EXPECT_TRUE(ex.allows(12, 12, "5"));
}

}  // namespace
}  // namespace z70::test
