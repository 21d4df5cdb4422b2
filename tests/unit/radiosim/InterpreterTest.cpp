/*
 * Holds scripted conversations with simulated radios and compares the reply bytes, delays and log
 * lines with fixed expectations. Most tests share a fixture whose simulator starts in data mode:
 * "+++" opens command mode, "ATD" plus an ID passes later commands on to a remote radio, and
 * "ATD", "ATH", an escape or a remote reset ends that. Each step therefore depends on the steps
 * before it. Settings with no command, such as faults, dropouts and jitter, are changed through
 * withNetwork() or in the Network before the simulator takes it. Tests that loop over independent
 * cases build a new simulator for each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/radiosim/RadioSim.h"

namespace z70::radiosim {
namespace {

// Baud rate and stop bits of the test's port. They must equal those the demo's local radio runs
// with, or the radio gives no answer.
const SerialSettings k9600{9600, 1};

// The demo network driven with strings, its log kept.
class Interpreter : public ::testing::Test {
 protected:
  // Both parameters need defaults because TEST_F creates the fixture without arguments.
  explicit Interpreter(Network n = Network::demo(), RadioSim::Options o = {})
      : sim_(std::move(n), o) {
    // Set in the constructor body, where log_ already exists; it is declared after sim_ and so is
    // constructed later.
    sim_.setLog([this](const std::string& l) { log_.push_back(l); });
  }
  // Returns just the bytes, with an empty string for no answer. Tests that need the delay or the
  // separate lines call sim_.command() themselves.
  std::string wire(const std::string& cmd, SerialSettings port = k9600) {
    return sim_.command(cmd, port).wire;
  }
  // Works from data mode or from a remote context. With the local radio already in command mode
  // the escape answers ERROR and this fails. The ASSERT leaves only this helper, so the calling
  // test still runs on.
  void logOn() { ASSERT_EQ(wire("+++"), "OK\r\n"); }
  void faultOn(int slot, Fault f) {
    sim_.withNetwork([&](Network& n) { n.bySlot(slot)->fault = f; });
  }

  RadioSim sim_;
  std::vector<std::string> log_;
};

// One exchange; an empty reply means that the radio stays silent, which differs from answering
// ERROR.
struct Step {
  const char* command;
  const char* reply;  // wire bytes
};

// Runs the steps in order on one simulator without resetting it. A mismatch does not stop the run,
// so one wrong step can make later ones fail too; look at the first failure. The simulator is a
// parameter because sim_ is protected and a free function cannot reach it.
void runDialogue(Interpreter* t, RadioSim& sim, const std::vector<Step>& steps) {
  (void)t;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    EXPECT_EQ(sim.command(s.command, k9600).wire, s.reply);
  }
}

// The order matters, since the register writes carry over. S0 goes from 12 to 5, the refused "70"
// and the empty value leave it at 5, and it is still 5 after "ATH" and a new escape. In data mode
// even a well-formed command gets silence, while in command mode anything not understood gets
// ERROR.
TEST_F(Interpreter, LocalCommandSet) {
  runDialogue(this, sim_,
              {
                  {"ATI", ""},  // data mode: text for the air, no answer
                  {"ATS3?", ""},
                  {"++", ""},
                  {"+++", "OK\r\n"},     // the escape, no guard time
                  {"+++", "ERROR\r\n"},  // already in command mode
                  {"ATI", "QVE Z70 V2.14\r\nOK\r\n"},
                  {"ati", "QVE Z70 V2.14\r\nOK\r\n"},
                  {"ATS3?", "MSTR\r\nOK\r\n"},
                  {"ATS1?", "0\r\nOK\r\n"},
                  {"ATS0?", "12\r\nOK\r\n"},
                  {"ATS10?", "-151\r\nOK\r\n"},  // a master hears no one
                  {"ATS20?", "9600\r\nOK\r\n"},
                  {"ATS15?", "12000\r\nOK\r\n"},
                  {"ATS30?", "9027\r\nOK\r\n"},
                  {"ATS32?", "0\r\nOK\r\n"},
                  {"ATS102?", "232\r\nOK\r\n"},
                  {"ATS112?", "06:00\r\nOK\r\n"},
                  {"ATS9?", "ERROR\r\n"},
                  {"ATS14?", "ERROR\r\n"},
                  {"ATS99?", "ERROR\r\n"},
                  {"ATSX?", "ERROR\r\n"},
                  {"ATS3", "ERROR\r\n"},
                  {"ATS3?x", "ERROR\r\n"},
                  {"ATS0=5", "OK\r\n"},
                  {"ATS0?", "5\r\nOK\r\n"},
                  {"ATS0=70", "ERROR\r\n"},
                  {"ATS0=", "ERROR\r\n"},
                  {"ATS0?", "5\r\nOK\r\n"},
                  {"ATS10=1", "ERROR\r\n"},  // status registers are read-only
                  {"ATS12=3", "ERROR\r\n"},
                  {"ATS16=1", "ERROR\r\n"},
                  {"ATS99=1", "ERROR\r\n"},
                  {"AT&W", "OK\r\n"},
                  {"AT", "ERROR\r\n"},
                  {"ATZ", "ERROR\r\n"},
                  {"", "ERROR\r\n"},
                  {"ATH", ""},
                  {"ATI", ""},  // data mode again
                  {"+++", "OK\r\n"},
                  {"ATS0?", "5\r\nOK\r\n"},
              });
}

// One write to a register of a radio of the given type, and the text a later read must give.
struct WordCase {
  int type;
  int reg;
  const char* written;
  const char* reported;  // nullptr: the radio answers ERROR
};

// The same register can take different input by type. Type 0 accepts "H" for S24 and refuses "1",
// while type 2 accepts "1" and refuses "H", yet both report HARD. S7 is a yes/no word on type 0
// and a number on type 2. Numbers are reported in plain form, so "063" reads back as "63".
TEST_F(Interpreter, StoresTheWordsItReports) {
  const WordCase cases[] = {
      {0, 3, "M", "MSTR"},        {0, 3, "S", "SLAV"},        {0, 3, "R", "RPTR"},
      {0, 3, "X", nullptr},       {0, 3, "m", nullptr},       {0, 4, "Y", "YES"},
      {0, 4, "N", "NO"},          {0, 5, "N", "NO"},          {0, 7, "N", "NO"},
      {0, 7, "Y", "YES"},         {0, 7, "YES", "YES"},       {0, 4, "1", nullptr},
      {0, 23, "N", "NONE"},       {0, 23, "E", "EVEN"},       {0, 23, "O", "ODD"},
      {0, 23, "X", nullptr},      {0, 24, "N", "NONE"},       {0, 24, "H", "HARD"},
      {0, 24, "1", nullptr},      {0, 26, "C", "CHAR"},       {0, 26, "P", "PACK"},
      {0, 26, "0", nullptr},      {0, 25, "2", "2"},          {0, 25, "3", nullptr},
      {0, 20, "19200", "19200"},  {0, 20, "1234", nullptr},   {0, 21, "7", "7"},
      {0, 21, "9", nullptr},      {0, 22, "2", "2"},          {0, 6, "4", "4"},
      {0, 6, "7", nullptr},       {0, 0, "063", "63"},        {0, 0, "0", nullptr},
      {0, 1, "254", "254"},       {0, 1, "255", nullptr},     {0, 2, "65534", "65534"},
      {0, 2, "-1", nullptr},      {0, 8, "255", "255"},       {0, 13, "0", "0"},
      {0, 15, "65530", "65530"},  {0, 15, "120.0", nullptr},  {0, 30, "9027", "9027"},
      {0, 30, "0", "0"},          {0, 30, "899", nullptr},    {0, 41, "9280", "9280"},
      {0, 100, "3", "3"},         {0, 100, "ERROR", nullptr}, {0, 101, "17", "17"},
      {0, 102, "485", "485"},     {0, 102, "233", nullptr},   {0, 110, "2", "2"},
      {0, 111, "23:59", "23:59"}, {0, 111, "24:00", nullptr}, {0, 112, "  :  ", nullptr},
      {0, 113, "255", "255"},     {0, 114, "65535", "65535"}, {1, 3, "R", "RPTR"},
      {1, 24, "H", "HARD"},       {1, 26, "P", "PACK"},       {1, 100, "0", nullptr},
      {1, 12, "0", nullptr},      {2, 24, "0", "NONE"},       {2, 24, "1", "HARD"},
      {2, 24, "H", nullptr},      {2, 26, "0", "CHAR"},       {2, 26, "1", "PACK"},
      {2, 26, "P", nullptr},      {2, 4, "N", "NO"},          {2, 5, "Y", "YES"},
      {2, 6, "N", "NO"},          {2, 7, "3", "3"},           {2, 7, "Y", nullptr},
      {2, 8, "Y", "YES"},         {2, 12, "17", "17"},        {2, 16, "1", nullptr},
      {2, 100, "0", nullptr},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " S" + std::to_string(c.reg) + "=" + c.written);
    // A new network for each case, so that no earlier write can influence the result.
    Network n;
    // The factory role is SLAV, so presetting master makes the "S" and "R" writes visible as
    // changes.
    n.add(0, c.type).preset(3, "M");
    RadioSim sim(std::move(n));
    ASSERT_EQ(sim.command("+++", k9600).wire, "OK\r\n");
    // Read first so that a refused write can be shown to change nothing. For a register the type
    // does not have, such as S100 on type 1, both reads answer ERROR and still compare equal.
    std::string before = sim.command("ATS" + std::to_string(c.reg) + "?", k9600).wire;
    std::string reply = sim.command("ATS" + std::to_string(c.reg) + "=" + c.written, k9600).wire;
    std::string after = sim.command("ATS" + std::to_string(c.reg) + "?", k9600).wire;
    if (c.reported) {
      EXPECT_EQ(reply, "OK\r\n");
      EXPECT_EQ(after, std::string(c.reported) + "\r\nOK\r\n");
    } else {
      EXPECT_EQ(reply, "ERROR\r\n");
      EXPECT_EQ(after, before);
    }
  }
}

TEST_F(Interpreter, FactoryRegistersPerType) {
  // The registers shared by the three types, in ascending order. The comparison below is by
  // position, so the order has to match the one in which values() is walked.
  const std::vector<int> common = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 12, 13, 15, 20, 21, 22,
                                   23, 24, 25, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
  std::vector<int> v2 = common;
  // Position 13 holds register 20, so 16 and 17 land between 15 and 20 and the list stays
  // ascending.
  v2.insert(v2.begin() + 13, {16, 17});  // after 15
  std::vector<int> qve = v2;
  qve.insert(qve.end(), {100, 101, 102, 110, 111, 112, 113, 114});
  // Indexed by radio type: type 0 has the longest list, type 2 just the common one.
  const std::vector<int>* expected[] = {&qve, &v2, &common};
  for (int type = 0; type <= 2; ++type) {
    SCOPED_TRACE(type);
    SimRadio r(7, type);
    std::vector<int> regs;
    for (const auto& [reg, value] : r.values()) regs.push_back(reg);
    EXPECT_EQ(regs, *expected[type]);
    EXPECT_EQ(r.value(1), "7");  // the radio ID is its slot
    EXPECT_EQ(r.value(3), "SLAV");
    EXPECT_EQ(r.value(20), "9600");
    EXPECT_EQ(r.value(23), "NONE");
    EXPECT_EQ(r.value(26), "CHAR");
    EXPECT_EQ(r.serial(), (SerialSettings{9600, 1}));
  }
  EXPECT_EQ(SimRadio(1, 0).ident(), "QVE Z70 V2.14");
  EXPECT_EQ(SimRadio(1, 1).ident(), "QV Z70 V2.10");
  EXPECT_EQ(SimRadio(1, 2).ident(), "QV Z70 1.32");
}

// The first round writes 77 without "AT&W", and the reset brings back 10; the second stores it,
// and 77 survives. "AT&R" gives no reply and leaves the radio in data mode, so each round has to
// log on again before it can read.
TEST_F(Interpreter, StoreSurvivesResetUnsavedChangesDoNot) {
  logOn();
  EXPECT_EQ(wire("ATS13=77"), "OK\r\n");
  EXPECT_EQ(wire("ATS13?"), "77\r\nOK\r\n");
  EXPECT_EQ(wire("AT&R"), "");
  EXPECT_TRUE(sim_.inDataMode());
  EXPECT_EQ(wire("ATS13?"), "");
  logOn();
  EXPECT_EQ(wire("ATS13?"), "10\r\nOK\r\n");
  EXPECT_EQ(wire("ATS13=77"), "OK\r\n");
  EXPECT_EQ(wire("AT&W"), "OK\r\n");
  EXPECT_EQ(wire("AT&R"), "");
  logOn();
  EXPECT_EQ(wire("ATS13?"), "77\r\nOK\r\n");
}

// The register and the line settings in use are separate until the restart: S20 reports 19200
// while the conversation goes on at 9600. "AT&W" has to come before "AT&R", as a reset drops
// unsaved values. Afterwards the old port settings get silence and only the new ones an answer.
TEST_F(Interpreter, NewSerialSettingsTakeEffectAfterStoreAndReset) {
  const SerialSettings fast{19200, 2};
  logOn();
  EXPECT_EQ(wire("ATS20=19200"), "OK\r\n");
  EXPECT_EQ(wire("ATS22=2"), "OK\r\n");
  EXPECT_EQ(wire("ATS20?"), "19200\r\nOK\r\n");  // still listening at 9600
  EXPECT_EQ(wire("AT&W"), "OK\r\n");
  EXPECT_EQ(wire("AT&R"), "");
  EXPECT_EQ(wire("+++"), "");
  EXPECT_EQ(wire("+++", fast), "OK\r\n");
  EXPECT_EQ(wire("ATS20?", fast), "19200\r\nOK\r\n");
}

// After a dial the master still handles "ATD" itself, while "ATI" and the register commands go to
// the remote radio. OK to a dial therefore says only that the master took the ID; whether a radio
// is there shows at the next command, as with 6 and 77.
TEST_F(Interpreter, RemoteRadiosThroughTheMaster) {
  logOn();
  runDialogue(this, sim_,
              {
                  {"ATD2", "OK\r\n"},
                  {"ATI", "QV Z70 V2.10\r\nOK\r\n"},
                  {"ATS1?", "2\r\nOK\r\n"},
                  {"ATS3?", "SLAV\r\nOK\r\n"},
                  {"ATS26?", "PACK\r\nOK\r\n"},
                  {"ATS100?", "ERROR\r\n"},
                  {"ATD3", "OK\r\n"},  // the next radio follows without a hang-up
                  {"ATI", "QV Z70 1.32\r\nOK\r\n"},
                  {"ATS12?", "0\r\nOK\r\n"},
                  {"ATS16?", "ERROR\r\n"},
                  {"ATS24=1", "OK\r\n"},
                  {"ATS24?", "HARD\r\nOK\r\n"},
                  {"ATD4", "OK\r\n"},
                  {"ATS3?", "RPTR\r\nOK\r\n"},
                  {"ATD5", "OK\r\n"},
                  {"ATS12?", "4\r\nOK\r\n"},  // behind the repeater
                  {"ATD6", "OK\r\n"},         // out of reach: the master still accepts
                  {"ATI", ""},
                  {"ATS1?", ""},
                  {"ATD77", "OK\r\n"},  // no such radio
                  {"ATI", ""},
                  {"ATD-1", "ERROR\r\n"},
                  {"ATD256", "ERROR\r\n"},
                  {"ATDX", "ERROR\r\n"},
                  {"ATD 2 ", "ERROR\r\n"},  // blanks only before the ID
                  {"ATD  1", "OK\r\n"},     // typed by hand with blanks
                  {"ATS100?", "2\r\nOK\r\n"},
                  {"ATD1", "OK\r\n"},
                  {"ATS100?", "2\r\nOK\r\n"},
                  {"ATD0", "OK\r\n"},  // its own ID: the master answers as a remote radio
                  {"ATI", "QVE Z70 V2.14\r\nOK\r\n"},
                  {"ATS3?", "MSTR\r\nOK\r\n"},
                  {"ATD", "OK\r\n"},  // back to the local radio
                  {"ATI", "QVE Z70 V2.14\r\nOK\r\n"},
                  {"ATS1?", "0\r\nOK\r\n"},
              });
  // The write to S24 must have reached radio 3 and not the master, whose own S24 keeps its factory
  // value.
  EXPECT_FALSE(sim_.remoteId());
  EXPECT_EQ(sim_.registerValue(3, 24), "HARD");
  EXPECT_EQ(sim_.registerValue(0, 24), "NONE");
}

// The three ways out leave different states: "ATH" ends in data mode, whereas the escape and a
// remote "AT&R" leave the local radio in command mode. The reset also drops the unsaved S13=5, so
// radio 2 reports 50 when dialled again.
TEST_F(Interpreter, RemoteContextEndsWithHangUpEscapeOrRemoteReset) {
  logOn();
  ASSERT_EQ(wire("ATD2"), "OK\r\n");
  EXPECT_EQ(sim_.remoteId(), 2);
  EXPECT_EQ(wire("ATH"), "");
  EXPECT_TRUE(sim_.inDataMode());
  EXPECT_FALSE(sim_.remoteId());

  logOn();
  ASSERT_EQ(wire("ATD2"), "OK\r\n");
  EXPECT_EQ(wire("+++"), "OK\r\n");  // the local radio takes the escape
  EXPECT_FALSE(sim_.remoteId());
  EXPECT_EQ(wire("ATI"), "QVE Z70 V2.14\r\nOK\r\n");

  ASSERT_EQ(wire("ATD2"), "OK\r\n");
  EXPECT_EQ(wire("ATS13=5"), "OK\r\n");
  EXPECT_EQ(wire("AT&R"), "");  // the remote restarts, the link drops
  EXPECT_FALSE(sim_.inDataMode());
  EXPECT_FALSE(sim_.remoteId());
  EXPECT_EQ(wire("ATD"), "OK\r\n");
  ASSERT_EQ(wire("ATD2"), "OK\r\n");
  EXPECT_EQ(wire("ATS13?"), "50\r\nOK\r\n");
}

// A radio given a new ID keeps answering under the old one until it restarts, as a link that
// writes the new ID and then the rest of the settings needs; after "AT&W" and "AT&R" only the
// new ID reaches it, and without "AT&W" the restart brings the old one back.
TEST_F(Interpreter, ANewRadioIdIsHeardOverTheAirOnlyAfterTheRadioRestarts) {
  logOn();
  // Two rounds, the first without "AT&W" and the second with it. The plain "ATD" after each "AT&R"
  // works without a new escape, because only the remote radio restarted and the master is still in
  // command mode.
  runDialogue(this, sim_,
              {
                  {"ATD2", "OK\r\n"},
                  {"ATS1=99", "OK\r\n"},
                  {"ATS1?", "99\r\nOK\r\n"},  // reported at once
                  {"ATS13=5", "OK\r\n"},        // still the same radio on the line
                  {"ATD99", "OK\r\n"},
                  {"ATI", ""},  // nobody under the new ID yet
                  {"ATD2", "OK\r\n"},
                  {"ATS13?", "5\r\nOK\r\n"},
                  {"AT&R", ""},  // restarted without storing: the old ID and values again
                  {"ATD", "OK\r\n"},
                  {"ATD2", "OK\r\n"},
                  {"ATS1?", "2\r\nOK\r\n"},
                  {"ATS1=99", "OK\r\n"},
                  {"AT&W", "OK\r\n"},
                  {"AT&R", ""},
                  {"ATD", "OK\r\n"},
                  {"ATD2", "OK\r\n"},
                  {"ATI", ""},
                  {"ATD99", "OK\r\n"},
                  {"ATS1?", "99\r\nOK\r\n"},
              });
}

// A radio hears the master only while it, and every repeater on its path, runs with the
// master's Group ID, Security ID and RF band; written values count from the radio's restart.
TEST_F(Interpreter, ARemoteInAnotherGroupFallsSilentOnlyAfterItRestarts) {
  logOn();
  // Three stages for radio 1: S0=13 is written and it still answers, a reset without storing
  // returns it to 12, and storing before the reset makes it silent. Radio 2 is dialled last to
  // show that the master itself still works.
  runDialogue(this, sim_,
              {
                  {"ATD1", "OK\r\n"},
                  {"ATS0=13", "OK\r\n"},
                  {"ATS0?", "13\r\nOK\r\n"},  // written, not yet in effect over the air
                  {"ATD1", "OK\r\n"},
                  {"ATS0?", "13\r\nOK\r\n"},
                  {"AT&R", ""},  // restarted without storing: still the master's group
                  {"ATD1", "OK\r\n"},
                  {"ATS0?", "12\r\nOK\r\n"},
                  {"ATS0=13", "OK\r\n"},
                  {"AT&W", "OK\r\n"},
                  {"AT&R", ""},
                  {"ATD1", "OK\r\n"},
                  {"ATI", ""},  // its group is no longer the master's
                  {"ATD2", "OK\r\n"},
                  {"ATS0?", "12\r\nOK\r\n"},
              });
  // Silence looks the same on the wire whatever its cause; the log line tells a foreign group from
  // a radio out of reach. Only its presence is checked, not its place in the log.
  EXPECT_NE(
      std::find(log_.begin(), log_.end(), "! remote 1 does not answer: not in the master's group"),
      log_.end());
}

// Network files that do not ask for groups keep what they always did: a radio of another group,
// such as a factory-fresh one, still answers.
TEST_F(Interpreter, WithoutGroupsEveryRadioHearsTheMasterWhateverItsGroup) {
  // All three calls are needed: a write without save() would be lost in reset(), and without
  // reset() the new group would not be in effect, so the test would prove nothing about groups.
  sim_.withNetwork([](Network& n) {
    n.groupsApart = false;
    SimRadio* r = n.bySlot(1);
    ASSERT_TRUE(r->write(0, "13"));
    r->save();
    r->reset();
  });
  logOn();
  runDialogue(this, sim_, {{"ATD1", "OK\r\n"}, {"ATS0?", "13\r\nOK\r\n"}});
}

// A set of stored changes and the radios they cut off. Every slot in "silent" has to be among
// those the test dials, or it is never checked. Slot 0 may appear in "restarted", which moves the
// master instead of a remote.
struct GroupCase {
  const char* name;
  std::vector<std::pair<int, std::string>> restarted;  // (slot, "ATSn=v") stored and reset
  std::set<int> silent;                                // slots that no longer answer
};

// Takes the parameter interface alone and not TestWithParam, since Interpreter already derives
// from ::testing::Test and a second copy of that base would be ambiguous.
class GroupReach : public Interpreter, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupReach, OnlyRadiosWhosePathSharesTheMastersGroupAnswer) {
  const GroupCase& c = GetParam();
  // The changes go to the register files as the radios would store and restart with them.
  sim_.withNetwork([&](Network& n) {
    // Made directly in the network before the first dial, so a radio can be changed even if the
    // case also cuts off its path.
    for (const auto& [slot, write] : c.restarted) {
      SimRadio* r = n.bySlot(slot);
      const auto eq = write.find('=');
      // Skips the three letters "ATS" and splits at the equals sign. For "ATS2=99" it is at
      // position 4, which gives register 2 and value "99".
      ASSERT_TRUE(r->write(std::stoi(write.substr(3, eq - 3)), write.substr(eq + 1))) << write;
      r->save();
      r->reset();
    }
  });
  logOn();
  // The demo's remote radios except 6, which is out of reach in any case. Each is dialled once, so
  // the dropout of radio 7, due on its 3rd dial, does not interfere.
  for (int slot : {1, 2, 3, 4, 5, 7, 9, 21}) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(wire("ATD" + std::to_string(slot)), "OK\r\n");
    // Checks both directions: a listed slot must be silent, and a slot not listed must answer.
    EXPECT_EQ(wire("ATS1?").empty(), c.silent.count(slot) == 1);
  }
}

// The last lambda turns each case's name into part of the test name, so names have to be unique
// and made of letters and digits. In "PathAndMaster" slots 0, 4, 5 and 7 move to group 13 together
// and still hear each other, while 1, 2, 3, 9 and 21 stay in 12 and fall silent.
INSTANTIATE_TEST_SUITE_P(
    Demo, GroupReach,
    ::testing::Values(
        GroupCase{"Unchanged", {}, {}}, GroupCase{"SlaveSecurityId", {{1, "ATS2=99"}}, {1}},
        GroupCase{"SlaveRfBand", {{2, "ATS6=3"}}, {2}},
        // A first generation radio keeps its band in register 7.
        GroupCase{"FirstGenerationBand", {{3, "ATS7=3"}}, {3}},
        GroupCase{"FirstGenerationRegister6IsNoBand", {{3, "ATS6=NO"}}, {}},
        // A repeater in another group cuts off the radios behind it as well.
        GroupCase{"Repeater", {{4, "ATS0=13"}}, {4, 5, 7}},
        GroupCase{"BehindTheRepeaterFirst", {{5, "ATS0=13"}, {7, "ATS0=13"}}, {5, 7}},
        GroupCase{
            "RepeaterAndItsRadios", {{5, "ATS0=13"}, {7, "ATS0=13"}, {4, "ATS0=13"}}, {4, 5, 7}},
        // The master changed last: those changed with it answer again, the others fall silent.
        GroupCase{"PathAndMaster",
                  {{5, "ATS0=13"}, {7, "ATS0=13"}, {4, "ATS0=13"}, {0, "ATS0=13"}},
                  {1, 2, 3, 9, 21}}),
    [](const auto& info) { return std::string(info.param.name); });

// The role counts as soon as it is written, with no store or restart, unlike the serial settings
// and the radio ID. Even the plain "ATD" is refused, but other commands still work.
TEST_F(Interpreter, OnlyAMasterDials) {
  logOn();
  ASSERT_EQ(wire("ATS3=S"), "OK\r\n");
  EXPECT_EQ(wire("ATD2"), "ERROR\r\n");
  EXPECT_EQ(wire("ATD"), "ERROR\r\n");
  EXPECT_EQ(wire("ATI"), "QVE Z70 V2.14\r\nOK\r\n");
}

// The prefixes are "<" for a command, ">" for each line of a reply, "=" for a change of context
// and "!" for an event. A context line comes before the OK of the command that caused it. The
// whole log is compared, so one extra line breaks the test. The last command arrives in data mode
// and is logged without a reply.
TEST_F(Interpreter, LogsCommandsRepliesAndContext) {
  wire("+++");
  wire("ATD2");
  wire("ATI");
  wire("ATD6");
  wire("ATI");
  wire("ATD");
  wire("ATS3?");
  wire("ATH");
  wire("ATS3?");
  const std::vector<std::string> expected = {"< +++",      "= local",
                                             "> OK",       "< ATD2",
                                             "= remote 2", "> OK",
                                             "< ATI",      "> QV Z70 V2.10",
                                             "> OK",       "< ATD6",
                                             "= remote 6", "> OK",
                                             "< ATI",      "! remote 6 does not answer",
                                             "< ATD",      "= local",
                                             "> OK",       "< ATS3?",
                                             "> MSTR",     "> OK",
                                             "< ATH",      "= data mode",
                                             "< ATS3?"};
  EXPECT_EQ(log_, expected);
}

// Radio 7 of the demo network drops out on its 3rd and 4th dial; by its alias radio 21's dials
// count the same way.
TEST_F(Interpreter, ARadioDropsOutForSomeDialsThenAnswersAgain) {
  // Silent from the 2nd dial, for one dial.
  sim_.withNetwork([](Network& n) { n.bySlot(21)->dropout = {2, 1}; });
  logOn();
  // Radio 7 is silent on its 3rd and 4th dials; the dial to radio 2 between them does not count
  // for it. Radio 21 is dialled as 21, 11, 21, and the middle one fails because both IDs add to
  // one count.
  struct Dial {
    const char* id;
    bool answers;
  } dials[] = {{"7", true}, {"7", true}, {"7", false}, {"2", true},   {"7", false},
               {"7", true}, {"7", true}, {"21", true}, {"11", false}, {"21", true}};
  for (const Dial& d : dials) {
    SCOPED_TRACE(d.id);
    ASSERT_EQ(wire(std::string("ATD") + d.id), "OK\r\n");
    EXPECT_EQ(wire("ATI").empty(), !d.answers);
  }
  std::vector<std::string> events;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // keeps the event lines.
  for (const std::string& l : log_)
    if (l.rfind("! ", 0) == 0) events.push_back(l);
  // Dropping out and coming back are each logged once, whereas "does not answer" comes with every
  // unanswered command. The lines carry the ID as dialled, so radio 21 drops out as 11 and returns
  // as 21.
  const std::vector<std::string> expected = {
      "! remote 7 drops out", "! remote 7 does not answer", "! remote 7 does not answer",
      "! remote 7 is back",   "! remote 11 drops out",      "! remote 11 does not answer",
      "! remote 21 is back"};
  EXPECT_EQ(events, expected);
}

// The fixed delay and the jitter add up: 100 + 200 = 300 ms at least and 100 + 2000 = 2100 ms at
// most.
TEST_F(Interpreter, AJitteringRadioTakesADifferentTimeForEachReplyWithinItsRange) {
  sim_.withNetwork([](Network& n) {
    n.bySlot(7)->delayMs = 100;
    n.bySlot(7)->jitter = {200, 2000};
  });
  logOn();
  ASSERT_EQ(wire("ATD7"), "OK\r\n");
  std::set<int> delays;
  for (int i = 0; i < 40; ++i) {
    const Reply r = sim_.command("ATS17?", k9600);
    ASSERT_FALSE(r.empty());
    EXPECT_GE(r.delayMs, 300);
    EXPECT_LE(r.delayMs, 2100);
    delays.insert(r.delayMs);
  }
  EXPECT_GT(delays.size(), 10u);  // drawn anew, not one fixed delay
}

// Baud rate and stop bits both have to match; {9600, 2} is wrong in the stop bits alone and still
// gets nothing.
TEST_F(Interpreter, WrongSerialSettingsGetNoAnswer) {
  const SerialSettings cases[] = {{1200, 1}, {19200, 1}, {9600, 2}, {38400, 2}};
  for (const SerialSettings& port : cases) {
    SCOPED_TRACE(port.baud);
    EXPECT_EQ(wire("+++", port), "");
    EXPECT_TRUE(sim_.inDataMode());
  }
  // The second log entry, which belongs to the first case, 1200 baud with one stop bit.
  EXPECT_EQ(log_[1], "! serial settings mismatch: port 1200/1, radio 9600/1");
  logOn();
  EXPECT_EQ(wire("ATS3=S", {9600, 2}), "");
  EXPECT_EQ(wire("ATS3?"), "MSTR\r\nOK\r\n");  // the command did not take effect
}

// The bytes themselves are not fixed, so only their form is checked: there are some, and no line
// end among them.
bool isGarbage(const std::string& bytes) {
  return !bytes.empty() && bytes.find('\r') == std::string::npos &&
         bytes.find('\n') == std::string::npos;
}

// The garbled escape must not have opened command mode; only the one sent with the right settings
// does.
TEST_F(Interpreter, WrongSerialSettingsGiveGarbageWhenTheRadioSaysSo) {
  sim_.withNetwork([](Network& n) { n.local()->mismatch = Mismatch::Garbage; });
  EXPECT_TRUE(isGarbage(wire("+++", {2400, 1})));
  EXPECT_TRUE(sim_.inDataMode());
  EXPECT_EQ(wire("+++"), "OK\r\n");
}

// What a faulty local radio answers to an escape and then to "ATI". The remote test uses only the
// fault and the delay.
struct FaultCase {
  Fault fault;
  const char* escape;  // reply to "+++" in data mode; "*" for garbage
  const char* ati;     // reply to "ATI" afterwards
  int delayMs;
};

// NoTerm sends the usual text without its line ends, so "QVE Z70 V2.14" and "OK" run together. For
// Error the "ati" text is not compared; the test checks the mode instead.
const FaultCase kFaults[] = {
    {Fault::None, "OK\r\n", "QVE Z70 V2.14\r\nOK\r\n", 0},
    {Fault::Silent, "", "", 0},
    {Fault::Garbage, "*", "", 0},
    {Fault::Error, "ERROR\r\n", "", 0},
    {Fault::NoTerm, "OK", "QVE Z70 V2.14OK", 0},
    {Fault::Slow, "OK\r\n", "QVE Z70 V2.14\r\nOK\r\n", 3000},
};

// The fault is in place before the first command, so it also affects the escape. A radio whose
// escape came out garbled then gives no answer to "ATI".
TEST(InterpreterFaults, LocalRadio) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(faultName(c.fault));
    Network n = Network::demo();
    n.local()->fault = c.fault;
    RadioSim sim(std::move(n));
    Reply escape = sim.command("+++", k9600);
    if (std::string(c.escape) == "*") {
      EXPECT_TRUE(isGarbage(escape.wire));
    } else {
      EXPECT_EQ(escape.wire, c.escape);
    }
    EXPECT_EQ(escape.delayMs, c.delayMs);
    Reply ati = sim.command("ATI", k9600);
    if (c.fault == Fault::Error) {
      // "ERROR" to everything: the escape did not open command mode.
      EXPECT_TRUE(sim.inDataMode());
    } else {
      EXPECT_EQ(ati.wire, c.ati);
    }
  }
}

TEST(InterpreterFaults, ErrorFaultAnswersErrorToEveryCommand) {
  Network n = Network::demo();
  RadioSim sim(std::move(n));
  ASSERT_EQ(sim.command("+++", k9600).wire, "OK\r\n");
  // Switched on only after the escape has worked, so that the commands meet the fault in command
  // mode.
  sim.withNetwork([](Network& net) { net.local()->fault = Fault::Error; });
  for (const char* cmd : {"+++", "ATI", "ATS3?", "ATS3=S", "AT&W", "ATD2", "ATH"}) {
    SCOPED_TRACE(cmd);
    EXPECT_EQ(sim.command(cmd, k9600).wire, "ERROR\r\n");
  }
  // Read from the network itself, since "ATS3?" would answer ERROR as well. It shows that "ATS3=S"
  // was refused and not carried out behind the error.
  EXPECT_EQ(sim.registerValue(0, 3), "MSTR");
}

// The fault sits on radio 2 alone, so the escape and the dial, both answered by the master, must
// work as usual. Only "ATI" meets the fault, and a plain "ATD" must lead back to a working master.
TEST(InterpreterFaults, RemoteRadio) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(faultName(c.fault));
    Network n = Network::demo();
    n.bySlot(2)->fault = c.fault;
    RadioSim sim(std::move(n));
    ASSERT_EQ(sim.command("+++", k9600).wire, "OK\r\n");
    ASSERT_EQ(sim.command("ATD2", k9600).wire, "OK\r\n");
    Reply ati = sim.command("ATI", k9600);
    switch (c.fault) {
      case Fault::None:
      case Fault::Slow:
        EXPECT_EQ(ati.wire, "QV Z70 V2.10\r\nOK\r\n");
        break;
      case Fault::Silent:
        EXPECT_EQ(ati.wire, "");
        break;
      case Fault::Garbage:
        EXPECT_TRUE(isGarbage(ati.wire));
        break;
      case Fault::Error:
        EXPECT_EQ(ati.wire, "ERROR\r\n");
        break;
      case Fault::NoTerm:
        EXPECT_EQ(ati.wire, "QV Z70 V2.10OK");
        break;
    }
    EXPECT_EQ(ati.delayMs, c.delayMs);
    // The master itself is unaffected.
    EXPECT_EQ(sim.command("ATD", k9600).wire, "OK\r\n");
    EXPECT_EQ(sim.command("ATS3?", k9600).wire, "MSTR\r\nOK\r\n");
  }
}

// The general delay and the local radio's give 50 + 20 = 70 ms. "ATD2" is still answered by the
// master and costs the same; only the "ATI" after it adds the remote's 300 ms, which makes 370.
TEST(InterpreterTiming, DelaysAddUp) {
  Network n = Network::demo();
  n.local()->delayMs = 20;
  n.bySlot(2)->delayMs = 300;
  RadioSim::Options o;
  o.replyDelayMs = 50;
  RadioSim sim(std::move(n), o);
  EXPECT_EQ(sim.command("+++", k9600).delayMs, 70);
  EXPECT_EQ(sim.command("ATD2", k9600).delayMs, 70);
  EXPECT_EQ(sim.command("ATI", k9600).delayMs, 370);
}

TEST(InterpreterStatus, StatusRegistersVaryAroundTheirBase) {
  // Builds a simulator of its own for each call and always sends the same commands, so two calls
  // with one seed can be compared reading by reading. It dials radio 2 because a master hears no
  // one and reports a fixed -151 in S10.
  auto readMany = [](unsigned seed, int reg) {
    RadioSim::Options o;
    o.seed = seed;
    RadioSim sim(Network::demo(), o);
    sim.command("+++", k9600);
    sim.command("ATD2", k9600);
    std::vector<std::string> values;
    for (int i = 0; i < 40; ++i) {
      Reply r = sim.command("ATS" + std::to_string(reg) + "?", k9600);
      EXPECT_EQ(r.lines.size(), 2u);
      values.push_back(r.lines.front());
    }
    return values;
  };
  // Allowed distance from the base value. With one decimal in S16, readings from 12.7 to 13.1 pass
  // and 13.2 does not.
  struct Case {
    int reg;
    double base;
    double spread;
  } cases[] = {{10, -74, 2}, {16, 12.9, 0.21}, {17, 31, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reg);
    auto values = readMany(7, c.reg);
    std::set<std::string> distinct(values.begin(), values.end());
    EXPECT_GT(distinct.size(), 1u);
    for (const std::string& v : values) {
      EXPECT_NEAR(std::stod(v), c.base, c.spread) << v;
      if (c.reg == 16) {
        EXPECT_EQ(v.size(), 4u) << v;  // "12.9"
      }
    }
    EXPECT_EQ(values, readMany(7, c.reg));  // the same seed gives the same readings
  }
}

// Input may be cut anywhere: "+" and "++" form one escape, and the "AT" left over from one call is
// completed by "S3?" in the next. Only a CR runs a command, and commands without an answer add no
// entry to the returned list.
TEST(InterpreterBytes, CommandsEndWithCrAndLineFeedsAreIgnored) {
  RadioSim sim(Network::demo());
  EXPECT_TRUE(sim.receive("+", k9600).empty());
  auto replies = sim.receive("++\r\n", k9600);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].wire, "OK\r\n");
  replies = sim.receive("\nATI\r\nAT", k9600);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].lines, (std::vector<std::string>{"QVE Z70 V2.14", "OK"}));
  replies = sim.receive("S3?\rATH\rATI\r", k9600);
  ASSERT_EQ(replies.size(), 1u);  // ATH and the data-mode ATI get no answer
  EXPECT_EQ(replies[0].wire, "MSTR\r\nOK\r\n");
}

}  // namespace
}  // namespace z70::radiosim
