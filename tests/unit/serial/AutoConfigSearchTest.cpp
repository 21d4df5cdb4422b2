// The auto-configure search on its own, without a window: a scripted port stands where the
// COM port window would.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "serial/AutoConfig.h"
#include "serial/SettingsIndex.h"

using namespace z70;

namespace {

// A port whose radio answers as the test says. Every settings change and every line written
// is recorded.
class ScriptedPort : public AutoConfigPort {
 public:
  // What one probe brings in: the lines to queue and whether a line error is seen along with them.
  struct Answer {
    std::vector<std::string> lines;
    bool lineError = false;
  };
  int inForce = 13;  // 4800 baud, even parity, 8 data bits
  // Holds the settings put back at the end as well as the probed ones, unlike probedAt, which
  // grows only with an accepted write.
  std::vector<int> applied;
  std::vector<std::string> sent;
  std::vector<int> probedAt;  // the index in force at each probe
  // The radio's answer to a probe under an index; no entry: silence.
  std::map<int, Answer> answers;
  // Writes refused from this probe on (counted from 1); 0: none refused.
  int refuseFromProbe = 0;
  int flushes = 0;

  int settingsIndex() override { return inForce; }
  void applySettings(int index) override {
    applied.push_back(index);
    inForce = index;
  }
  // Drops the error flag together with the lines, so neither a late reply nor an old error can be
  // charged to the next probe.
  void flushReceived() override {
    ++flushes;
    queued_.clear();
    lineError_ = false;
  }
  int receivedLineCount() override { return static_cast<int>(queued_.size()); }
  bool takeReceivedLine(std::string& line) override {
    if (queued_.empty()) return false;
    line = queued_.front();
    queued_.pop_front();
    return true;
  }
  bool lineErrorSeen() override { return lineError_; }
  bool sendLine(const std::string& text) override {
    // The probe now being asked for has the number sent.size() + 1. A refused one returns before
    // it is recorded: with refuseFromProbe = 10, sent stops at nine entries.
    if (refuseFromProbe > 0 && static_cast<int>(sent.size()) + 1 >= refuseFromProbe) return false;
    sent.push_back(text);
    probedAt.push_back(inForce);
    auto it = answers.find(inForce);
    if (it != answers.end()) {
      // The reply is queued within the write itself, so the very next tick can find it.
      queued_.insert(queued_.end(), it->second.lines.begin(), it->second.lines.end());
      // Once set, the flag holds until the next flush, as an error would on a real port.
      lineError_ = lineError_ || it->second.lineError;
    }
    return true;
  }

 private:
  std::deque<std::string> queued_;
  bool lineError_ = false;
};

// Ticks until the search ends; returns how it ended and counts the ticks.
TautoConfigEnd runToEnd(TautoConfigSearch& search, int& ticks, int limit = 48 * 30) {
  ticks = 0;
  // The default limit of 1440 ticks lies above the 48 * 26 = 1248 of a full search, so a search
  // that never ends returns None here instead of hanging the test.
  while (ticks < limit) {
    ++ticks;
    TautoConfigEnd end = search.tick();
    if (end != TautoConfigEnd::None) return end;
  }
  return TautoConfigEnd::None;
}

// The 48 indexes in search order: 24 with 8 data bits, then 24 with 7. Indexes 24 to 31 are left
// out.
std::vector<int> searchOrder() {
  std::vector<int> order;
  for (int i = 0; i <= 23; ++i) order.push_back(i);
  for (int i = 32; i <= 55; ++i) order.push_back(i);
  return order;
}

// ---- The index sequence

TEST(SettingsIndexSequence, StepsThroughTheParitiesThenSevenDataBitsThenEnds) {
  struct Step {
    int from, to;
  };
  // The pairs sit at the edges of the blocks of eight. After 23 comes 32, skipping 24 to 31, and
  // 55 leads to 64, which the check below takes as the end.
  const Step steps[] = {{0, 1},   {7, 8},   {15, 16}, {22, 23}, {23, 32},
                        {39, 40}, {47, 48}, {54, 55}, {55, 64}};
  for (const auto& s : steps) {
    EXPECT_EQ(settingsindex::next(s.from), s.to) << s.from;
    EXPECT_FALSE(settingsindex::pastTheLast(s.from)) << s.from;
  }
  EXPECT_TRUE(settingsindex::pastTheLast(64));
}

TEST(SettingsIndexSequence, DecodesEachField) {
  struct Case {
    int index;
    int baud, parity, dataBits, stopBits;
  };
  // The rate's position counts in ones, the parity in eights, and 7 data bits add 32. So 18 = 2 *
  // 8 + 2 is parity item 2 at 38400, and 55 = 32 + 2 * 8 + 7 is parity item 2 at 300 with 7 data
  // bits.
  const Case cases[] = {{0, 9600, 0, 8, 1},   {1, 19200, 0, 8, 1}, {2, 38400, 0, 8, 1},
                        {3, 4800, 0, 8, 1},   {4, 2400, 0, 8, 1},  {5, 1200, 0, 8, 1},
                        {6, 600, 0, 8, 1},    {7, 300, 0, 8, 1},   {13, 1200, 1, 8, 1},
                        {18, 38400, 2, 8, 1}, {55, 300, 2, 7, 1},  {64, 9600, 0, 8, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(settingsindex::baudRate(c.index), c.baud) << c.index;
    EXPECT_EQ(settingsindex::parityItem(c.index), c.parity) << c.index;
    EXPECT_EQ(settingsindex::dataBits(c.index), c.dataBits) << c.index;
    EXPECT_EQ(settingsindex::stopBits(c.index), c.stopBits) << c.index;
    // Builds the index again from the four fields, so make() and the decoders have to agree.
    EXPECT_EQ(settingsindex::make(c.baud, c.parity, c.dataBits, c.stopBits), c.index);
  }
  // A rate outside the search order takes the first position.
  EXPECT_EQ(settingsindex::make(115200, 1, 8, 1), 8);
}

TEST(AutoConfigSearch, TriesAll48CombinationsInOrderThenPutsTheStartSettingsBack) {
  ScriptedPort port;
  TautoConfigSearch search(port);
  ASSERT_EQ(search.start(), TautoConfigEnd::None);
  EXPECT_TRUE(search.running());
  EXPECT_EQ(search.savedAutoConfig(), 13);
  int ticks = 0;
  EXPECT_EQ(runToEnd(search, ticks), TautoConfigEnd::NotFound);
  EXPECT_FALSE(search.running());
  // Each probe times out on its 26th tick.
  EXPECT_EQ(ticks, 48 * 26);
  EXPECT_EQ(port.probedAt, searchOrder());
  EXPECT_EQ(port.sent, std::vector<std::string>(48, "+++"));
  std::vector<int> applied = searchOrder();
  applied.push_back(13);  // the settings of the start
  EXPECT_EQ(port.applied, applied);
  EXPECT_EQ(port.inForce, 13);
  EXPECT_EQ(search.autoConfig(), 13);
  // Nothing more happens after the end.
  EXPECT_EQ(search.tick(), TautoConfigEnd::None);
  EXPECT_EQ(port.sent.size(), 48u);
}

TEST(AutoConfigSearch, TheProbeTimeIsTheTimingsNotAFixedCount) {
  struct Case {
    int tickMs, probeMs;
    int ticksPerProbe;
  };
  // The tick count is the probe time divided by the tick, rounded down, plus one: 2500 / 100 + 1 =
  // 26, 50 / 10 + 1 = 6. With 50 / 100 the quotient is 0, so the first tick already moves on.
  const Case cases[] = {{100, 2500, 26}, {10, 50, 6}, {20, 500, 26}, {100, 50, 1}};
  for (const auto& c : cases) {
    ScriptedPort port;
    TautoConfigSearch search(
        port, {std::chrono::milliseconds(c.tickMs), std::chrono::milliseconds(c.probeMs)});
    search.start();
    // Stops one tick short of the timeout to show that the second probe is not sent early; for the
    // one-tick case the loop does not run.
    for (int t = 1; t < c.ticksPerProbe; ++t) search.tick();
    EXPECT_EQ(port.sent.size(), 1u) << c.tickMs << "/" << c.probeMs;
    search.tick();
    EXPECT_EQ(port.sent.size(), 2u) << c.tickMs << "/" << c.probeMs;
    EXPECT_EQ(port.probedAt.back(), 1);
  }
}

// ---- Replies

struct ReplyCase {
  const char* name;
  std::vector<std::string> lines;
  bool lineError;
  bool found;
};

// Taken together, the cases say that the first line alone is judged, that it must contain OK or
// ERROR in capitals, and that a line error overrules either. ERROR counts because it, too, is a
// readable reply from the radio.
const ReplyCase kReplies[] = {
    {"Ok", {"OK"}, false, true},
    {"ErrorCountsAsSuccess", {"ERROR"}, false, true},
    {"OkInsideALine", {"+++OK"}, false, true},
    {"OnlyTheFirstLineDecides", {"NO CARRIER", "OK"}, false, false},
    {"LowerCaseIsNoAnswer", {"ok"}, false, false},
    {"OtherTextIsNoAnswer", {"CONNECT"}, false, false},
    {"EmptyLineIsNoAnswer", {""}, false, false},
    {"OkWithALineErrorIsRejected", {"OK"}, true, false},
    {"ErrorWithALineErrorIsRejected", {"ERROR"}, true, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReplyCase; failures then show the case's name instead of raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) {
  *os << c.name;
}

class Reply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, DecidesAtTheFirstTickAfterIt) {
  const auto& c = GetParam();
  ScriptedPort port;
  // Only index 0 has an answer. If it is turned down, the probe at index 1 meets silence and the
  // search stays running.
  port.answers[0] = {c.lines, c.lineError};
  TautoConfigSearch search(port);
  search.start();
  const TautoConfigEnd end = search.tick();
  if (c.found) {
    EXPECT_EQ(end, TautoConfigEnd::Found);
    EXPECT_FALSE(search.running());
    // The settings of the answered probe stay.
    EXPECT_EQ(port.applied, std::vector<int>{0});
    EXPECT_EQ(port.inForce, 0);
    EXPECT_EQ(search.autoConfig(), 0);
  } else {
    // On to the next combination at once, without waiting out the probe time.
    EXPECT_EQ(end, TautoConfigEnd::None);
    EXPECT_TRUE(search.running());
    EXPECT_EQ(port.probedAt, (std::vector<int>{0, 1}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Reply, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoConfigSearch, FindsTheRadioAtTheFirstIndexItAnswers) {
  // Takes both ends of the 8 data bit block (0 and 23) and of the 7 data bit block (32 and 55),
  // with 5 from the middle.
  for (int at : {0, 5, 23, 32, 55}) {
    ScriptedPort port;
    port.answers[at] = {{"ERROR"}, false};
    TautoConfigSearch search(port);
    search.start();
    int ticks = 0;
    EXPECT_EQ(runToEnd(search, ticks), TautoConfigEnd::Found) << at;
    EXPECT_EQ(port.inForce, at);
    EXPECT_EQ(port.probedAt.back(), at);
    EXPECT_EQ(search.autoConfig(), at);
  }
}

TEST(AutoConfigSearch, EachProbeStartsFromAnEmptyQueue) {
  ScriptedPort port;
  TautoConfigSearch search(port);
  search.start();
  EXPECT_EQ(port.flushes, 1);
  for (int t = 0; t < 26; ++t) search.tick();
  // The second flush belongs to the probe that the 26th tick sends after the timeout.
  EXPECT_EQ(port.flushes, 2);
}

// ---- Cancel and failures

TEST(AutoConfigSearch, CancelPutsTheStartSettingsBack) {
  for (int start : {8, 16, 13, 50}) {
    ScriptedPort port;
    port.inForce = start;
    TautoConfigSearch search(port);
    search.start();
    // Three timeouts use up indexes 0, 1 and 2, so index 3 is in force with its probe, the fourth,
    // already sent. The tick after the cancel must not add a fifth.
    for (int t = 0; t < 3 * 26; ++t) search.tick();
    ASSERT_EQ(port.inForce, 3);
    EXPECT_EQ(search.cancel(), TautoConfigEnd::Cancelled);
    EXPECT_FALSE(search.running());
    EXPECT_EQ(port.inForce, start);
    EXPECT_EQ(port.applied.back(), start);
    EXPECT_EQ(search.autoConfig(), start);
    EXPECT_EQ(search.tick(), TautoConfigEnd::None);
    EXPECT_EQ(port.sent.size(), 4u);
  }
}

TEST(AutoConfigSearch, CancelWithoutASearchDoesNothing) {
  ScriptedPort port;
  TautoConfigSearch search(port);
  // None rather than Cancelled tells the caller that there was nothing to stop; no settings are
  // touched.
  EXPECT_EQ(search.cancel(), TautoConfigEnd::None);
  EXPECT_TRUE(port.applied.empty());
}

TEST(AutoConfigSearch, AProbeThePortRefusesEndsTheSearchWithTheStartSettings) {
  struct Case {
    int refuseFrom;  // probe number, from 1
    int ticks;       // ticks until the search ends
  };
  // Probe n is sent after (n - 1) * 26 ticks, so the tenth is refused at tick 234. The first is
  // sent by start() itself, which then returns the end directly, with no tick needed.
  const Case cases[] = {{1, 0}, {2, 26}, {10, 9 * 26}};
  for (const auto& c : cases) {
    ScriptedPort port;
    port.refuseFromProbe = c.refuseFrom;
    TautoConfigSearch search(port);
    TautoConfigEnd end = search.start();
    int ticks = 0;
    if (end == TautoConfigEnd::None) end = runToEnd(search, ticks);
    EXPECT_EQ(end, TautoConfigEnd::NotFound) << c.refuseFrom;
    EXPECT_EQ(ticks, c.ticks) << c.refuseFrom;
    EXPECT_FALSE(search.running());
    // A refused probe ends the search like an exhausted one: the settings from before the start
    // are back in force.
    EXPECT_EQ(port.inForce, 13);
    EXPECT_EQ(port.sent.size(), static_cast<size_t>(c.refuseFrom - 1));
  }
}

TEST(AutoConfigSearch, StartingWhileASearchRunsDoesNothing) {
  ScriptedPort port;
  TautoConfigSearch search(port);
  search.start();
  for (int t = 0; t < 26; ++t) search.tick();
  ASSERT_EQ(port.probedAt.back(), 1);
  EXPECT_EQ(search.start(), TautoConfigEnd::None);
  EXPECT_EQ(port.sent.size(), 2u);
  // Had the second start taken effect, it would have saved index 1, the one in force now, and the
  // user's own settings could not be put back.
  EXPECT_EQ(search.savedAutoConfig(), 13);
  EXPECT_EQ(search.autoConfig(), 1);
}

TEST(AutoConfigSearch, TheStoredIndexIsSetOnlyOutsideASearch) {
  ScriptedPort port;
  TautoConfigSearch search(port);
  search.setAutoConfig(40);
  EXPECT_EQ(search.autoConfig(), 40);
  search.start();
  // Starting overwrites the stored 40 with the index being probed. From then on the search owns
  // the value, so the second setAutoConfig has no effect.
  EXPECT_EQ(search.autoConfig(), 0);
  search.setAutoConfig(40);
  EXPECT_EQ(search.autoConfig(), 0);
}

}  // namespace
