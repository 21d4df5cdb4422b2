// TradioSettings: a radio's settings as a value, what a write sends from it, its checks and
// the difference of two values.

#include <gtest/gtest.h>

#include "radio/ParmNumbers.h"
#include "radio/RadioSettings.h"

namespace z70 {
namespace {

// A complete set of values that problems() accepts. Tests change one value of it, so whatever they
// then see comes from that one change.
TradioSettings slave() {
  TradioSettings s;
  s.radioType = rtV2;
  s.set(pnGroupID, "12");
  s.set(pnRadioID, "7");
  s.set(pnRadioMode, "S");
  s.set(pnMasterID, "3");
  s.set(pnFlushTime, "12000");
  s.set(pnHandShaking, "H");
  s.set(pnBufferMode, "C");
  s.set(pnBaudRate, "9600");
  return s;
}

TEST(RadioSettings, WriteTextIsTheHeldTextExceptATypeTwoRadiosOwnCodes) {
  const TradioSettings s = slave();
  struct Case {
    int32_t parmNo;
    bool isV1;
    const char* expected;
  };
  // The flag matters for the coded parameters: a held "H" is written as "1" and a held "C" as "0"
  // when isV1 is true, while "S" goes out unchanged. pnV1Register4 is not set in slave() either,
  // yet it yields "N" and not the "No Radio" of pnSecurityID.
  const Case cases[] = {
      {pnGroupID, false, "12"},          {pnGroupID, true, "12"},
      {pnHandShaking, false, "H"},       {pnHandShaking, true, "1"},
      {pnBufferMode, false, "C"},        {pnBufferMode, true, "0"},
      {pnRadioMode, true, "S"},          {pnV1Register4, true, "N"},
      {pnSecurityID, false, "No Radio"},  // not held: no radio takes it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parmNo);
    EXPECT_EQ(s.writeText(c.parmNo, c.isV1), c.expected);
  }
}

TEST(RadioSettings, IsMasterOnlyForTheMasterMode) {
  TradioSettings s = slave();
  EXPECT_FALSE(s.isMaster());
  s.set(pnRadioMode, "M");
  EXPECT_TRUE(s.isMaster());
  // Without any radio mode held the answer is no, not an error.
  EXPECT_FALSE(TradioSettings{}.isMaster());
}

TEST(RadioSettings, EqualityAndDiffCoverEveryHeldParameter) {
  const TradioSettings a = slave();
  TradioSettings b = a;
  EXPECT_EQ(a, b);
  EXPECT_TRUE(diff(a, b).empty());

  b.set(pnMasterID, "4");      // changed
  b.set(pnSecurityID, "100");  // held by b only
  TradioSettings c = a;
  c.radioType = rtIoExpansion;  // the type is no parameter
  EXPECT_NE(a, b);
  // A parameter held on one side only counts as a difference. The result does not follow the order
  // of the set calls, since pnMasterID was changed first and is listed second, and swapping the
  // operands gives the same list.
  EXPECT_EQ(diff(a, b), (std::vector<int32_t>{pnSecurityID, pnMasterID}));
  EXPECT_EQ(diff(b, a), (std::vector<int32_t>{pnSecurityID, pnMasterID}));
  EXPECT_NE(a, c);
  // An empty diff is therefore no proof of equality: values that differ in radioType alone compare
  // unequal.
  EXPECT_TRUE(diff(a, c).empty());
}

TEST(RadioSettings, ProblemsNameEachValueARadioMustNotGet) {
  EXPECT_TRUE(slave().problems().empty());
  struct Case {
    int32_t parmNo;
    const char* text;
    const char* problem;  // empty: none
  };
  const Case cases[] = {
      {pnRadioID, "255", "Radio ID: \"255\" is not a number from 0 to 254"},
      {pnRadioID, "254", ""},
      {pnRadioID, "", "Radio ID: \"\" is not a number from 0 to 254"},
      {pnGroupID, "64", "Group ID: \"64\" is not a number from 1 to 63"},
      {pnGroupID, "1", ""},
      {pnFlushTime, "65530", ""},  // tenths of a second
      {pnFlushTime, "65540", "Flush Time: \"65540\" is not a number from 0 to 65530"},
      {pnRetries, "x", "Retries: \"x\" is not a number from 0 to 255"},
      {pnRadioMode, "X", "Radio Mode: \"X\" names no entry"},
      {pnRadioMode, "R", ""},
      {pnParity, "EO", "Parity: \"EO\" names no entry"},
      {pnBaudRate, "", "Baud rate: no value"},
      {pnAttachedMaster, "999", ""},  // written as it stands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Built anew for each row, so a bad value from one row cannot add a second problem to the
    // next.
    TradioSettings s = slave();
    s.set(c.parmNo, c.text);
    const auto problems = s.problems();
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(problems.empty());
    } else {
      EXPECT_EQ(problems, (std::vector<std::string>{c.problem}));
    }
  }
}

TEST(RadioSettings, ParmNumbersCoverEveryWrittenRegisterOnce) {
  const auto& n = TradioSettings::parmNumbers();
  EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
  // adjacent_find sees only neighbouring duplicates, so this proves uniqueness only together with
  // the sort check before it.
  EXPECT_EQ(std::adjacent_find(n.begin(), n.end()), n.end());
  for (int32_t p :
       {pnGroupID, pnRadioID, pnMasterID, pnAttachedMaster, pnRetries, pnV1Register4, pnFlushTime,
        pnBufferMode, pnBlockedFirst, pnBlockedLast, pnEmulationMode, pnOffTimer})
    EXPECT_NE(std::find(n.begin(), n.end(), p), n.end()) << p;
  // These numbers must stay out of the list, in contrast to the ones looked up above.
  for (int32_t p : {pnIdentification, pnRssi, pnSupplyVoltage, pnTemperature})
    EXPECT_EQ(std::find(n.begin(), n.end(), p), n.end()) << p;
}

}  // namespace
}  // namespace z70
