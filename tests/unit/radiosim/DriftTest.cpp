// Status readings that move over time (drift, sag), radios reached under a second ID, and the
// generated networks of up to 254 remote radios.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tools/radiosim/Network.h"
#include "tools/radiosim/NetworkGenerator.h"
#include "tools/radiosim/RadioSim.h"
#include "tools/radiosim/StatusDrift.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace z70::radiosim {
namespace {

const SerialSettings k9600{9600, 1};

// Steady time that moves only when a test moves it.
class ManualClock : public Clock {
 public:
  std::chrono::steady_clock::time_point t{};
  std::chrono::system_clock::time_point now() const override { return {}; }
  std::chrono::steady_clock::time_point steadyNow() const override { return t; }
  // Returns at once and leaves t alone, so a wait neither slows the test nor moves the simulated
  // time.
  void sleepFor(std::chrono::milliseconds) const override {}
};

// A simulator on a network, its time in the test's hands, dialled to one radio.
struct Rig {
  explicit Rig(Network n, unsigned seed = 1) : sim(std::move(n), options(seed)) {
    // Every rig starts with the escape sequence, and the helpers below rely on the simulator
    // taking AT commands after it.
    EXPECT_EQ(sim.command("+++", k9600).wire, "OK\r\n");
  }
  RadioSim::Options options(unsigned seed) {
    RadioSim::Options o;
    o.seed = seed;
    o.clock = &clock;
    return o;
  }
  // OK means that the dial was accepted, not that a radio is there: ID 255 gets it too, and only
  // the next command stays unanswered.
  void dial(int id) { ASSERT_EQ(sim.command("ATD" + std::to_string(id), k9600).wire, "OK\r\n"); }
  std::string read(int reg) {
    Reply r = sim.command("ATS" + std::to_string(reg) + "?", k9600);
    // A good answer has two lines, with the value first. Anything else comes back in parentheses,
    // so a text comparison shows the raw reply and std::stod throws on it instead of taking a
    // wrong number.
    return r.lines.size() == 2 ? r.lines.front() : "(" + r.wire + ")";
  }
  // One reading every `step` for `count` steps, time moving on after each.
  std::vector<double> readings(int reg, std::chrono::milliseconds step, int count) {
    // Reading i is taken at i times step after the start, and the clock ends count steps further
    // on. A second call therefore continues in time and does not repeat the first.
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(std::stod(read(reg)));
      clock.t += step;
    }
    return out;
  }

  // Declared before sim on purpose: members are built in this order and destroyed in reverse, so
  // the clock exists for as long as the simulator that was given its address.
  ManualClock clock;
  RadioSim sim;
};

double spread(const std::vector<double>& v) {
  // Both iterators are dereferenced next, so the list must not be empty.
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return *hi - *lo;
}

std::vector<int> walk(DriftSettings s, unsigned seed, int slot, int reg, int ticks,
                      std::chrono::seconds tick) {
  // One object serves all ticks and is asked in rising time order, beginning at zero. Register 10
  // selects the RSSI offset, any other number the temperature offset.
  StatusDrift d(s, seed, slot);
  std::vector<int> out;
  for (int i = 0; i < ticks; ++i) {
    StatusOffsets o = d.at(tick * i);
    out.push_back(reg == 10 ? o.rssiDb : o.degrees);
  }
  return out;
}

TEST(StatusDrift, WalksStayWithinTheirBoundsAndMove) {
  struct Case {
    DriftSettings settings;
    int reg;
    int bound;
    std::chrono::seconds tick;
    int minSpread;  // what 2000 steps cover at least: the whole band for the narrow ones
  } cases[] = {
      {{6, 0, 0}, 10, 6, kRssiTick, 12},         {{1, 0, 0}, 10, 1, kRssiTick, 2},
      {{40, 0, 0}, 10, 40, kRssiTick, 30},       {{0, 0, 2}, 17, 2, kTemperatureTick, 4},
      {{6, 0.1, 1}, 17, 1, kTemperatureTick, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("reg " + std::to_string(c.reg) + " bound " + std::to_string(c.bound));
    std::vector<int> offsets = walk(c.settings, 7, 3, c.reg, 2000, c.tick);
    EXPECT_EQ(offsets.front(), 0);  // the walk starts at the base value
    // The set is sorted, so its first and last elements are the lowest and highest offset seen.
    std::set<int> seen(offsets.begin(), offsets.end());
    EXPECT_GE(*seen.begin(), -c.bound);
    EXPECT_LE(*seen.rbegin(), c.bound);
    // With a bound of 6 and a minimum spread of 12, the walk must have touched both -6 and 6. The
    // bound of 40 asks for only 30 of the possible 80.
    EXPECT_GE(*seen.rbegin() - *seen.begin(), c.minSpread);
    for (std::size_t i = 1; i < offsets.size(); ++i) {
      ASSERT_LE(std::abs(offsets[i] - offsets[i - 1]), 2) << i;  // small steps only
    }
  }
}

TEST(StatusDrift, DeterminedBySeedRadioAndTimeNotByHowOftenItIsAsked) {
  const DriftSettings s{6, 0, 2};
  // Holds ticks 0 to 499, so a.back() is the offset at tick 499, which the sparse object below has
  // to reach in one call.
  const auto a = walk(s, 7, 3, 10, 500, kRssiTick);
  EXPECT_EQ(a, walk(s, 7, 3, 10, 500, kRssiTick));
  EXPECT_NE(a, walk(s, 8, 3, 10, 500, kRssiTick));  // another seed
  EXPECT_NE(a, walk(s, 7, 4, 10, 500, kRssiTick));  // another radio
  EXPECT_NE(a, walk(s, 7, 3, 17, 500, kRssiTick));  // the temperature walks apart

  StatusDrift sparse(s, 7, 3);
  EXPECT_EQ(sparse.at(kRssiTick * 499).rssiDb, a.back());  // one jump or 499 small steps
  // Asking for tick 10 after tick 499 still gives the offset of tick 499. Calls on one object must
  // therefore come in time order, and an earlier moment needs a new object.
  EXPECT_EQ(sparse.at(kRssiTick * 10).rssiDb, a.back());   // time does not run back
  // Within a tick nothing moves.
  StatusDrift d(s, 7, 3);
  EXPECT_EQ(d.at(kRssiTick * 200 + 4999ms).rssiDb, a[200]);
}

TEST(StatusDrift, SagFallsSteadilyFromTheStart) {
  struct Case {
    double rate;
    std::chrono::milliseconds elapsed;
    double volts;
  } cases[] = {{0.1, 0ms, 0},       {0.1, 60s, -0.1}, {0.1, 10min, -1.0},
               {0.05, 90min, -4.5}, {0, 10min, 0},    {2, 30s, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    // The offset is the rate times the elapsed minutes, fractions included: 2 V a minute over 30 s
    // gives -1.0, and 0.05 over 90 minutes gives -4.5. The floor of a supply shows in the
    // simulator's readings, tested further down.
    StatusDrift d({0, c.rate, 0}, 1, 5);
    EXPECT_NEAR(d.at(c.elapsed).volts, c.volts, 1e-9);
  }
}

TEST(StatusDrift, SagRatesAsTheNetworkFileGivesThem) {
  struct Case {
    const char* text;
    // Empty when the text is refused, which differs from the valid rate 0. The unit may be left
    // out, but if present it must be exactly "/min" with no blank before it. Signs and exponents
    // are refused as well.
    std::optional<double> rate;
  } cases[] = {{"0.1/min", 0.1}, {"0.1", 0.1},     {"2/min", 2.0}, {"0", 0.0},
               {"-0.1", {}},     {"0.1/h", {}},    {"fast", {}},   {"", {}},
               {"/min", {}},     {"0.1 /min", {}}, {"1e3", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseSag(c.text), c.rate);
  }
}

TEST(DriftingReadings, DemoSupplySagsToItsFloorAndStaysThereAcrossARestart) {
  Rig rig(Network::demo());
  rig.dial(5);  // 12.4 V, sagging 0.1 V a minute
  struct Step {
    std::chrono::minutes at;
    double volts;
  } steps[] = {{0min, 12.4}, {1min, 12.3}, {10min, 11.4}, {19min, 10.5}, {60min, 10.5}};
  // At 0.1 V a minute the supply loses 1.9 V in 19 minutes, from 12.4 to 10.5. The step at 60
  // minutes would be at 6.4 without the floor.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at.count());
    rig.clock.t = std::chrono::steady_clock::time_point(s.at);
    const std::string v = rig.read(16);
    EXPECT_EQ(v.size(), 4u) << v;  // "11.4"
    // Accepts two tenths either way; the extra hundredth absorbs floating-point error.
    EXPECT_NEAR(std::stod(v), s.volts, 0.21) << v;
  }
  EXPECT_EQ(rig.sim.command("AT&R", k9600).wire, "");  // the radio restarts, its supply does not
  // The restart sends no reply and ends the connection to the radio, so it is dialled again before
  // the next reading.
  rig.dial(5);
  rig.clock.t += 10min;
  EXPECT_NEAR(std::stod(rig.read(16)), 10.5, 0.21);
  // The dump keeps the base value.
  EXPECT_EQ(rig.sim.registerValue(5, 16), "12.4");
  EXPECT_NE(rig.sim.dumpText().find("[Radio 5]\r\n"), std::string::npos);
}

TEST(DriftingReadings, DemoRadiosDriftOverTimeOrOnlyWobble) {
  struct Case {
    int slot;
    int reg;
    double base;
    double bound;  // drift plus the wobble of each reading
    bool drifts;
  } cases[] = {
      {1, 10, -68, 6 + 2, true}, {1, 17, 27, 2 + 1, true},   {5, 10, -88, 6 + 2, true},
      {4, 10, -81, 3 + 2, true}, {4, 17, 22, 1 + 1, true},   {3, 10, -79, 4 + 2, true},
      {7, 10, -92, 6 + 2, true}, {21, 10, -77, 6 + 2, true}, {2, 10, -74, 2, false},
      {2, 17, 31, 1, false},     {9, 17, 25, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("radio " + std::to_string(c.slot) + " S" + std::to_string(c.reg));
    // A new rig per row puts the clock back to zero and starts from the same seed, so the rows do
    // not depend on their order.
    Rig rig(Network::demo());
    rig.dial(c.slot);
    // Two hours, a reading every 10 seconds.
    const std::vector<double> v = rig.readings(c.reg, 10s, 720);
    for (double x : v) ASSERT_NEAR(x, c.base, c.bound);
    if (c.drifts) {
      // The wobble alone reaches 2 either side for register 10 and 1 for register 17, a spread of
      // at most 4 or 2. Anything wider must come from drift, and a radio without drift must stay
      // within it.
      EXPECT_GT(spread(v), 2 * (c.reg == 10 ? 2 : 1));  // more than the wobble alone
    } else {
      EXPECT_LE(spread(v), 2 * (c.reg == 10 ? 2 : 1));
    }
    // The same seed and the same moments give the same readings.
    Rig again(Network::demo());
    again.dial(c.slot);
    // Exact comparison of doubles is right here, because both lists are parsed from what should be
    // identical text.
    EXPECT_EQ(again.readings(c.reg, 10s, 720), v);
  }
}

TEST(DriftingReadings, AnotherSeedGivesOtherReadings) {
  Rig a(Network::demo(), 1), b(Network::demo(), 2);
  a.dial(1);
  b.dial(1);
  EXPECT_NE(a.readings(10, 10s, 200), b.readings(10, 10s, 200));
}

TEST(DriftingReadings, RssiStaysBetweenWeakestAndStrongest) {
  struct Case {
    const char* base;
    int drift;
  } cases[] = {{"-41", 10}, {"-40", 40}, {"-119", 10}, {"-120", 40}, {"-80", 40}};
  // Bases near both ends with wide drift: without a limit, -40 could swing up to 0 and -120 down
  // to -160.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    Network n;
    n.add(0, 1).preset(3, "M");
    SimRadio& r = n.add(1, 1);
    ASSERT_TRUE(r.preset(10, c.base));
    r.drift.rssiDb = c.drift;
    r.save();
    Rig rig(std::move(n));
    rig.dial(1);
    const std::vector<double> v = rig.readings(10, 5s, 3000);
    for (double x : v) ASSERT_TRUE(x >= kRssiWeakest && x <= kRssiStrongest) << x;
    // More than the wobble alone can span, so a reading stuck at one of the limits fails.
    EXPECT_GT(spread(v), 4);
  }
}

TEST(DriftingReadings, DriftKeysOfTheNetworkFile) {
  // A writable array and not a pointer to a literal, since mkdtemp replaces the X characters in
  // place.
  char templ[] = "/tmp/z70-radiosim-drift-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const fs::path dir = templ;
  auto load = [&](const std::string& radio1) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before Network::load opens the file. Each call overwrites the previous content.
    std::ofstream(dir / "n.ini", std::ios::trunc)
        << "[Local]\nid=0\n[Radio 0]\nS3=MSTR\n[Radio 1]\n"
        << radio1;
    std::string error;
    auto n = Network::load(dir / "n.ini", &error);
    return std::make_pair(std::move(n), error);
  };
  auto [n, error] = load("rssi-drift=6   ; dB\nsag=0.1/min\ntemp-drift=2\nalias=11\n");
  ASSERT_TRUE(n) << error;
  // The settings come in the order RSSI drift, sag, temperature drift. The blanks and the "; dB"
  // after the 6 do not disturb the value.
  EXPECT_EQ(n->bySlot(1)->drift, (DriftSettings{6, 0.1, 2}));
  EXPECT_EQ(n->bySlot(1)->alias, 11);
  EXPECT_EQ(n->bySlot(0)->drift, DriftSettings{});  // no keys: fixed readings
  EXPECT_EQ(n->bySlot(0)->alias, std::nullopt);
  // One bad key refuses the whole network, with a reason, instead of loading the radio with fixed
  // readings or no alias.
  for (const char* bad : {"rssi-drift=-1\n", "rssi-drift=41\n", "rssi-drift=x\n", "sag=fast\n",
                          "temp-drift=21\n", "alias=255\n", "alias=-1\n", "alias=\n"}) {
    SCOPED_TRACE(bad);
    auto [none, why] = load(bad);
    EXPECT_FALSE(none);
    EXPECT_NE(why.find("is not valid"), std::string::npos) << why;
  }
  fs::remove_all(dir);
}

TEST(Alias, ARadioAnswersUnderItsAliasAndReportsItsOwnId) {
  Rig rig(Network::demo());
  // Both numbers reach the same radio, and register 1 tells which one is its own.
  for (int dialled : {11, 21}) {
    SCOPED_TRACE(dialled);
    rig.dial(dialled);
    EXPECT_EQ(rig.read(1), "21");
    EXPECT_EQ(rig.read(3), "SLAV");
  }
  rig.dial(12);  // no radio: the master takes the dial, then nothing answers
  EXPECT_EQ(rig.sim.command("ATI", k9600).wire, "");
}

// ---------------------------------------------------------------- generated networks

class GeneratedNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/z70-radiosim-gen-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Sends the generated text through a real file and Network::load, so these tests also show that
  // the loader accepts what the generator writes. The result may be empty after a failure, so
  // callers check it before use.
  std::optional<Network> load(int remotes, unsigned seed) {
    fs::path p = dir_ / ("net" + std::to_string(remotes) + ".ini");
    std::ofstream(p, std::ios::trunc) << generateNetworkText(remotes, seed);
    std::string error;
    auto n = Network::load(p, &error);
    EXPECT_TRUE(n) << error;
    return n;
  }
  fs::path dir_;
};

TEST_F(GeneratedNetwork, SizesFromOneTo254LoadWithAMasterRepeatersAndSlaves) {
  struct Case {
    int remotes;
    int repeaters;
  } cases[] = {{1, 0}, {2, 1}, {39, 1}, {80, 2}, {200, 5}, {254, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remotes);
    auto n = load(c.remotes, 1);
    ASSERT_TRUE(n);
    // The local master in slot 0 comes on top of the remotes.
    ASSERT_EQ(n->radios().size(), static_cast<std::size_t>(c.remotes + 1));
    ASSERT_NE(n->local(), nullptr);
    EXPECT_EQ(n->local()->slot(), 0);
    EXPECT_TRUE(n->local()->isMaster());
    int repeaters = 0, behind = 0, sagging = 0;
    for (const auto& r : n->radios()) {
      if (r.get() == n->local()) continue;
      SCOPED_TRACE(r->slot());
      EXPECT_EQ(r->id(), r->slot());
      EXPECT_TRUE(r->reachable);
      EXPECT_EQ(r->value(0), "12");
      EXPECT_GT(r->drift.rssiDb, 0);
      if (r->value(3) == "RPTR") ++repeaters;
      if (r->drift.sagVoltsPerMin > 0) ++sagging;
      // A "0" in register 12 is the master's own slot, so such a radio has no repeater in between
      // and is not counted.
      if (r->type() != 2 && r->value(12) != "0") {
        // Register 12 names a repeater, register 8 the master.
        const SimRadio* via = n->bySlot(std::stoi(*r->value(12)));
        ASSERT_NE(via, nullptr);
        EXPECT_EQ(via->value(3), "RPTR");
        EXPECT_EQ(r->value(8), "0");
        ++behind;
      }
    }
    EXPECT_EQ(repeaters, c.repeaters);
    // Networks of three remotes or fewer are exempt, as they may have no radio behind their
    // repeater. The sagging check below likewise applies only from 50 remotes on.
    if (c.repeaters > 0 && c.remotes > 3) {
      EXPECT_GT(behind, 0);
    }
    if (c.remotes >= 50) {
      EXPECT_GT(sagging, 0);
    }
  }
}

TEST_F(GeneratedNetwork, Every254RemoteRadiosAnswersThroughTheMaster) {
  auto n = load(254, 5);
  ASSERT_TRUE(n);
  Rig rig(std::move(*n));
  for (int id = 1; id <= 254; ++id) {
    SCOPED_TRACE(id);
    rig.dial(id);
    // Reading the radio's own ID proves that the dial reached the right one, which the OK of the
    // dial does not.
    ASSERT_EQ(rig.read(1), std::to_string(id));
  }
  ASSERT_EQ(rig.sim.command("ATD255", k9600).wire, "OK\r\n");  // no radio has ID 255
  EXPECT_EQ(rig.sim.command("ATI", k9600).wire, "");
  // 255 is still accepted as a dial and merely finds nobody, while 256 is refused at once.
  EXPECT_EQ(rig.sim.command("ATD256", k9600).wire, "ERROR\r\n");
}

TEST_F(GeneratedNetwork, SameArgumentsGiveTheSameText) {
  EXPECT_EQ(generateNetworkText(254, 3), generateNetworkText(254, 3));
  EXPECT_NE(generateNetworkText(254, 3), generateNetworkText(254, 4));
  EXPECT_EQ(generateNetworkText(300, 3), generateNetworkText(254, 3));  // at most 254
}

}  // namespace
}  // namespace z70::radiosim
