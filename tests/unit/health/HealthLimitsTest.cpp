/*
 * Pins down the health limits: when a reading crosses one and which sentence that gives, the table
 * that describes the four limits, and how they are changed and kept in the settings. One order,
 * RSSI, voltage, temperature, missed polls, runs through healthLimitFields(), the index taken by
 * withLimit() and limitValue(), and the list of problems. The settings hold whole numbers, the
 * voltage in tenths. A value out of range is clamped when it is set through withLimit() but
 * replaced by the default when it is loaded.
 */
#include <gtest/gtest.h>

#include "health/HealthLimits.h"
#include "platform/SettingsStore.h"

namespace z70 {
namespace {

// An empty optional means that the radio brought no such reading; such a reading crosses no limit.
TradioStats reading(std::optional<int32_t> rssi, std::optional<double> volts,
                    std::optional<double> celsius, int32_t missedInRow = 0) {
  TradioStats s;
  s.rssiDbm = rssi;
  s.volts = volts;
  s.celsius = celsius;
  s.missedInRow = missedInRow;
  return s;
}

// The limits differ in whether the limit itself counts. An RSSI of -95 dBm and 3 missed polls are
// problems already, while exactly 11.0 V and exactly 60 °C are not. The sentence shows a reading
// as finely as needed to see the difference, so 10.99 V is not rounded to the 11.0 V of the limit.
TEST(healthProblems, OneSentencePerLimitCrossedInTheirOrder) {
  const ThealthLimits limits;  // -95 dBm, 11.0 V, 60 °C, 3 polls
  using S = std::vector<std::string>;
  const struct {
    const char* name;
    TradioStats stats;
    S problems;
  } cases[] = {
      {"all within", reading(-80, 13.6, 27), {}},
      {"no readings at all", reading({}, {}, {}), {}},
      {"weak signal", reading(-101, 13.6, 27), {"Weak signal: RSSI -101 dBm, limit -95 dBm."}},
      {"signal at the limit is weak",
       reading(-95, 13.6, 27),
       {"Weak signal: RSSI -95 dBm, limit -95 dBm."}},
      {"signal just above the limit", reading(-94, 13.6, 27), {}},
      {"low voltage", reading(-80, 10.6, 27), {"Low supply voltage: 10.6 V, limit 11.0 V."}},
      {"voltage at the limit is not low", reading(-80, 11.0, 27), {}},
      {"voltage a hundredth below",
       reading(-80, 10.99, 27),
       {"Low supply voltage: 10.99 V, limit 11.0 V."}},
      {"high temperature", reading(-80, 13.6, 63), {"High temperature: 63 °C, limit 60 °C."}},
      {"temperature at the limit is not high", reading(-80, 13.6, 60), {}},
      {"temperature a tenth above",
       reading(-80, 13.6, 60.1),
       {"High temperature: 60.1 °C, limit 60 °C."}},
      {"missed polls below the limit", reading(-80, 13.6, 27, 2), {}},
      {"missed polls at the limit",
       reading(-80, 13.6, 27, 3),
       {"No answer to 3 polls in a row, limit 3."}},
      {"everything at once, in order",
       reading(-101, 10.6, 63, 4),
       {"Weak signal: RSSI -101 dBm, limit -95 dBm.", "Low supply voltage: 10.6 V, limit 11.0 V.",
        "High temperature: 63 °C, limit 60 °C.", "No answer to 4 polls in a row, limit 3."}},
  };
  for (const auto& c : cases) EXPECT_EQ(healthProblems(c.stats, limits), c.problems) << c.name;
}

TEST(healthProblems, OneMissedPollIsSingular) {
  ThealthLimits limits;
  // Lowered from the default of 3, so that a single missed poll is reported at all.
  limits.missedInRow = 1;
  EXPECT_EQ(healthProblems(reading({}, {}, {}, 1), limits),
            (std::vector<std::string>{"No answer to 1 poll in a row, limit 1."}));
}

TEST(healthLimitFields, DeclareCaptionUnitKeyAndRangeOfEachLimit) {
  const auto& f = healthLimitFields();
  // Must stop the test when it fails: the loop below runs to f.size() and would read past the four
  // expected entries if there were a fifth field.
  ASSERT_EQ(f.size(), 4u);
  // The range is in the unit the user sees. For the voltage that is 5.0 to 30.0, which the
  // settings hold as 50 to 300.
  const struct {
    std::string caption, unit, key;
    double min, max;
    int decimals;
  } expected[] = {
      {"Weak RSSI at or below", "dBm", "WeakRssi", -150, -30, 0},
      {"Low supply voltage below", "V", "LowVoltage", 5.0, 30.0, 1},
      {"High temperature above", "°C", "HighTemperature", 0, 100, 0},
      {"Missed polls in a row", "polls", "MissedPolls", 1, 1000, 0},
  };
  for (size_t i = 0; i < f.size(); ++i) {
    EXPECT_EQ(f[i].caption, expected[i].caption);
    EXPECT_EQ(f[i].unit, expected[i].unit);
    EXPECT_EQ(f[i].settingsName, expected[i].key);
    EXPECT_EQ(f[i].min, expected[i].min);
    EXPECT_EQ(f[i].max, expected[i].max);
    EXPECT_EQ(f[i].decimals, expected[i].decimals);
  }
}

TEST(withLimit, SetsTheFieldsLimitWithinItsRangeAndDecimals) {
  const ThealthLimits defaults;
  // withLimit() returns a changed copy, so the limits build up from call to call while defaults
  // stays usable for the checks below.
  ThealthLimits l = withLimit(defaults, 0, -100);
  l = withLimit(l, 1, 11.54);
  l = withLimit(l, 2, 70);
  l = withLimit(l, 3, 5);
  EXPECT_EQ(l.weakRssiDbm, -100);
  // The voltage field has one decimal, so 11.54 is rounded to 11.5.
  EXPECT_DOUBLE_EQ(l.lowVolts, 11.5);
  EXPECT_EQ(l.highCelsius, 70);
  EXPECT_EQ(l.missedInRow, 5);
  // Setting a limit to a value read from limitValue() changes nothing more: the value is already
  // rounded and within its range.
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(limitValue(withLimit(defaults, i, limitValue(l, i)), i), limitValue(l, i));
  // Values beyond the range move to its nearest end: -200 to -150, 40 to 30.0 and 0 missed polls
  // to 1.
  EXPECT_EQ(withLimit(defaults, 0, -200).weakRssiDbm, -150);
  EXPECT_DOUBLE_EQ(withLimit(defaults, 1, 40).lowVolts, 30.0);
  EXPECT_EQ(withLimit(defaults, 3, 0).missedInRow, 1);
  // Index 4 is the first one past the four fields; both functions throw on it instead of picking
  // some limit.
  EXPECT_THROW(withLimit(defaults, 4, 1), std::out_of_range);
  EXPECT_THROW(limitValue(defaults, 4), std::out_of_range);
}

class HealthLimitsSettings : public ::testing::Test {
 protected:
  MemorySettingsStore store;
  std::unique_ptr<SettingsKey> key = store.openUserKey("\\Software\\Test\\Health", true);
  // Reaches the stored integers directly, past the key, so a test can plant values that
  // withLimit() would not let through.
  std::map<std::string, int32_t>& stored() {
    return store.user("\\Software\\Test\\Health").integers;
  }
};

TEST_F(HealthLimitsSettings, SaveAndLoadRoundTripWithVoltsInTenths) {
  ThealthLimits limits;
  limits.weakRssiDbm = -101;
  limits.lowVolts = 11.7;
  limits.highCelsius = 55;
  limits.missedInRow = 10;
  ASSERT_TRUE(saveHealthLimits(*key, limits));
  // The whole map is compared, so a further integer written by the save would fail here. The names
  // are in alphabetical order because it is a std::map.
  EXPECT_EQ(stored(), (std::map<std::string, int32_t>{
                          {"HighTemperature", 55},
                          {"LowVoltage", 117},
                          {"MissedPolls", 10},
                          {"WeakRssi", -101},
                      }));
  // The comparison covers the voltage too, so the stored 117 has to come back as the 11.7 that was
  // saved.
  EXPECT_EQ(loadHealthLimits(*key), limits);
}

TEST_F(HealthLimitsSettings, MissingOrOutOfRangeValuesAreTheirDefaults) {
  EXPECT_EQ(loadHealthLimits(*key), ThealthLimits{});
  // Both ends of each range are kept, and the values one step outside them are not.
  const struct {
    const char* name;
    int32_t value;
    bool kept;
  } cases[] = {
      {"WeakRssi", -151, false},    {"WeakRssi", -150, true},       {"WeakRssi", -30, true},
      {"WeakRssi", -29, false},     {"LowVoltage", 49, false},      {"LowVoltage", 50, true},
      {"LowVoltage", 300, true},    {"LowVoltage", 301, false},     {"HighTemperature", -1, false},
      {"HighTemperature", 0, true}, {"HighTemperature", 100, true}, {"HighTemperature", 101, false},
      {"MissedPolls", 0, false},    {"MissedPolls", 1, true},       {"MissedPolls", 1000, true},
      {"MissedPolls", 1001, false},
  };
  const ThealthLimits defaults;
  for (const auto& c : cases) {
    stored().clear();
    stored()[c.name] = c.value;
    const ThealthLimits loaded = loadHealthLimits(*key);
    // Finds the field's index by its settings name. The loop has no end of its own, so a name in
    // the cases has to be one from healthLimitFields().
    size_t field = 0;
    while (healthLimitFields()[field].settingsName != std::string(c.name)) ++field;
    // Field 1 is the voltage, stored in tenths: a stored 50 is expected as 5.0, while the others
    // are taken as they stand.
    const double scale = field == 1 ? 10.0 : 1.0;
    const double expected = c.kept ? c.value / scale : limitValue(defaults, field);
    EXPECT_DOUBLE_EQ(limitValue(loaded, field), expected) << c.name << "=" << c.value;
    // One bad value does not spoil the rest: the other three limits keep their own defaults.
    for (size_t other = 0; other < 4; ++other) {
      if (other == field) continue;
      EXPECT_EQ(limitValue(loaded, other), limitValue(defaults, other));
    }
  }
  stored().clear();
  key->writeString("MissedPolls", "many");  // not a number
  EXPECT_EQ(loadHealthLimits(*key), ThealthLimits{});
}

TEST_F(HealthLimitsSettings, SavingToAReadOnlyKeyFails) {
  store.machine("\\Software\\Test\\Health");
  const std::unique_ptr<SettingsKey> machine = store.openMachineKey("\\Software\\Test\\Health");
  // Checked before the key is dereferenced. Saving then has to report false, not throw.
  ASSERT_NE(machine, nullptr);
  EXPECT_FALSE(saveHealthLimits(*machine, ThealthLimits{}));
}

}  // namespace
}  // namespace z70
