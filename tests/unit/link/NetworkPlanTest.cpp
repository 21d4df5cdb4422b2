#include <gtest/gtest.h>

#include "link/NetworkPlan.h"

namespace z70 {
namespace {

TplanRadio slave(int32_t id, std::optional<int32_t> parent) {
  return TplanRadio{id, false, false, true, parent};
}
TplanRadio repeater(int32_t id, std::optional<int32_t> parent) {
  return TplanRadio{id, true, false, true, parent};
}
TplanRadio roamer(int32_t id, std::optional<int32_t> parent) {
  return TplanRadio{id, false, true, true, parent};
}
TplanRadio silent(int32_t id) {
  return TplanRadio{id, false, false, false, std::nullopt};
}

struct PlanCase {
  const char* name;
  std::vector<TplanRadio> radios;  // master 0 unless listed otherwise
  TnetworkPlan plan;
};

class Plan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plan, ChangesNoRadioAfterTheRadiosItsPathRunsThrough) {
  const PlanCase& c = GetParam();
  EXPECT_EQ(planNetworkChange(0, c.radios), c.plan);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Plan,
    ::testing::Values(
        PlanCase{"MasterOnly", {slave(0, std::nullopt)}, {{0}, {}}},
        // The master is changed last even when the project does not list it.
        PlanCase{"MasterNotInTheProject", {slave(3, 0)}, {{3, 0}, {}}},
        PlanCase{"Flat", {slave(0, 0), slave(2, 0), slave(1, 0), slave(9, 0)}, {{1, 2, 9, 0}, {}}},
        PlanCase{"OneRepeater",
                 {slave(0, 0), slave(1, 0), repeater(4, 0), slave(5, 4), slave(7, 4)},
                 {{5, 7, 1, 4, 0}, {}}},
        PlanCase{
            "TwoLevelsOfRepeaters",
            {slave(0, 0), repeater(4, 0), repeater(8, 4), slave(9, 8), slave(5, 4), slave(2, 0)},
            {{9, 5, 8, 2, 4, 0}, {}}},
        // A roaming radio may hang under any repeater by then: it goes before all of them.
        PlanCase{
            "RoamingRadio",
            {slave(0, 0), repeater(4, 0), repeater(8, 4), slave(9, 8), roamer(2, 0), roamer(6, 4)},
            {{2, 6, 9, 8, 4, 0}, {}}},
        // A roaming repeater is placed by its place in the tree: radios hang behind it.
        PlanCase{"RoamingRepeater",
                 {slave(0, 0), TplanRadio{4, true, true, true, 0}, slave(5, 4)},
                 {{5, 4, 0}, {}}},
        PlanCase{"NoKnownParent",
                 {slave(0, 0), slave(1, std::nullopt), slave(2, 255), slave(3, 0)},
                 {{3, 0}, {{1, plantext::kNoPath}, {2, plantext::kNoPath}}}},
        PlanCase{"NotAnswering",
                 {slave(0, 0), silent(6), repeater(4, 0), slave(5, 4)},
                 {{5, 4, 0}, {{6, plantext::kNoAnswer}}}},
        // Behind a repeater that did not answer or that the project does not hold, or a path
        // through a radio that passes nothing on, or one that turns in a circle.
        PlanCase{"BrokenPaths",
                 {slave(0, 0), TplanRadio{4, true, false, false, std::nullopt}, slave(5, 4),
                  slave(7, 40), slave(8, 1), slave(1, 0), repeater(10, 11), repeater(11, 10),
                  slave(12, 11)},
                 {{1, 0},
                  {{4, plantext::kNoAnswer},
                   {5, plantext::behindUnreachable(4)},
                   {7, plantext::behindUnknown(40)},
                   {8, plantext::kNoPath},
                   {10, plantext::kNoPath},
                   {11, plantext::kNoPath},
                   {12, plantext::kNoPath}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace z70
