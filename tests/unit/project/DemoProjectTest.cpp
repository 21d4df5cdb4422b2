// The demo project shipped beside the simulator's demo network: it opens as a project of the
// default brand and holds the radios the simulator's README promises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/radiosim/Network.h"
#include "unit/project/ProjectFixture.h"

namespace z70::test {
namespace {

class DemoProject : public ProjectTest {
 protected:
  // A copy: closing a project writes its group keys.
  Tproject& openDemo() {
    put(readFile(RADIOSIM_DEMO_PROJECT));
    return open();
  }
};

TEST_F(DemoProject, OpensWithTheGroupOfTheDemoNetwork) {
  Tproject& p = openDemo();
  EXPECT_TRUE(p.productMatches());
  EXPECT_EQ(window_.panel.groupID.text(), "12");
  EXPECT_EQ(window_.panel.securityID.text(), "4711");
  EXPECT_EQ(window_.panel.rfband.text(), "2");
  EXPECT_EQ(shown(window_.panel.repeaters), "Yes");
  EXPECT_TRUE(p.groupRangeProblems().empty());
  const auto blocked = p.readBlockedValues();
  // In MHz, as the program's own writes keep them; the other slots unused.
  EXPECT_EQ(blocked[0], "902.7");
  EXPECT_EQ(blocked[1], "915.2");
  for (std::size_t i = 2; i < blocked.size(); ++i) EXPECT_EQ(blocked[i], "") << i;
  EXPECT_TRUE(p.blockedValueProblems().empty());
}

TEST_F(DemoProject, ListsMostDemoRadiosOneUnnamed) {
  Tproject& p = openDemo();
  const TpollArray expected = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 1},
                               {5, 1}, {6, 0}, {7, 0}, {11, 1}};
  const TpollArray polled = p.getPollArray();
  ASSERT_EQ(polled.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].radioId);
    EXPECT_EQ(polled[i].radioId, expected[i].radioId);
    EXPECT_EQ(polled[i].radioType, expected[i].radioType);
    const std::int32_t id = expected[i].radioId;
    EXPECT_TRUE(p.radioRangeProblems(id).empty());
    EXPECT_EQ(p.radioNamed(id), id != 5);  // radio 5 is still "..."
    EXPECT_EQ(p.radio(id)->isMaster, id == 0);
  }
  EXPECT_EQ(p.radio(5)->radioName, "...");
  EXPECT_EQ(p.radio(11)->radioName, "Booster Station");
  EXPECT_EQ(p.radio(9), nullptr);
  EXPECT_EQ(p.radio(21), nullptr);
}

TEST_F(DemoProject, PollingItFindsOneRadioUnderAnIdTheProjectDoesNotHold) {
  Tproject& p = openDemo();
  radiosim::Network net = radiosim::Network::demo();
  std::vector<int> silent, elsewhere;
  for (const TpollEntry& e : p.getPollArray()) {
    SCOPED_TRACE(e.radioId);
    if (e.radioId == net.localSlot()) {
      EXPECT_TRUE(net.local()->isMaster());
      continue;
    }
    const radiosim::SimRadio* r = net.remoteById(e.radioId);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type(), e.radioType);
    if (!r->reachable) silent.push_back(e.radioId);
    if (r->id() != e.radioId) {
      elsewhere.push_back(e.radioId);
      EXPECT_EQ(r->id(), 21);  // what its register 1 reports
      EXPECT_EQ(p.radio(r->id()), nullptr);
    }
  }
  EXPECT_EQ(silent, std::vector<int>{6});
  EXPECT_EQ(elsewhere, std::vector<int>{11});
  // Radio 5, behind the repeater, answers: its name comes with the first poll.
  EXPECT_EQ(net.bySlot(5)->value(12), "4");
}

}  // namespace
}  // namespace z70::test
