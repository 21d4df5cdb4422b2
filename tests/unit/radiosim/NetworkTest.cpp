/*
 * Checks how a simulated network is built from an INI file, refused when the file is wrong, and
 * written out again as a register dump. Each file test works in a temporary directory of its own,
 * writes its text there and passes the path to Network::load(), which returns either a network or
 * nothing and a reason. The demo tests pin down the built-in network and require the shipped file
 * to describe the same radios, so a change to one has to be made in the other.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/IniFile.h"
#include "tools/radiosim/Network.h"

namespace fs = std::filesystem;

namespace z70::radiosim {
namespace {

// Gives each test a new directory and removes it with its contents afterwards.
class NetworkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/z70-radiosim-net-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Each call replaces the same network.ini, so a path from an earlier call leads to the latest
  // text. The stream is a temporary that is closed at the end of its statement, so the file is
  // complete before the path is returned.
  fs::path write(const std::string& text) {
    fs::path p = dir_ / "network.ini";
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    return p;
  }
  fs::path dir_;
};

// Pairs the radios by position, so both networks must hold them in the same order. The size check
// is an ASSERT because the loop indexes both lists. A setting takes part in the comparison only if
// it has a line here.
void expectSameRadios(const Network& a, const Network& b) {
  EXPECT_EQ(a.localSlot(), b.localSlot());
  ASSERT_EQ(a.radios().size(), b.radios().size());
  for (std::size_t i = 0; i < a.radios().size(); ++i) {
    const SimRadio& x = *a.radios()[i];
    const SimRadio& y = *b.radios()[i];
    SCOPED_TRACE("radio " + std::to_string(x.slot()));
    EXPECT_EQ(x.slot(), y.slot());
    EXPECT_EQ(x.type(), y.type());
    EXPECT_EQ(x.ident(), y.ident());
    EXPECT_EQ(x.reachable, y.reachable);
    EXPECT_EQ(x.dropout, y.dropout);
    EXPECT_EQ(x.mismatch, y.mismatch);
    EXPECT_EQ(x.fault, y.fault);
    EXPECT_EQ(x.delayMs, y.delayMs);
    EXPECT_EQ(x.drift, y.drift);
    EXPECT_EQ(x.alias, y.alias);
    EXPECT_EQ(x.serial(), y.serial());
    EXPECT_EQ(x.values(), y.values());
  }
}

TEST(DemoNetwork, ShippedFileEqualsTheBuiltInNetwork) {
  std::string error;
  auto shipped = Network::load(RADIOSIM_DEMO_NETWORK, &error);
  ASSERT_TRUE(shipped) << error;
  expectSameRadios(*shipped, Network::demo());
  // Checked here for both networks because it belongs to the network and not to a radio, and
  // expectSameRadios() does not look at it.
  EXPECT_TRUE(shipped->groupsApart);
  EXPECT_TRUE(Network::demo().groupsApart);
}

// The dialogues of the interpreter tests rest on these facts, such as radio 6 being out of reach
// and 5 and 7 sitting behind repeater 4. A change to the demo network can break them as well.
TEST(DemoNetwork, RadiosAndRoles) {
  Network n = Network::demo();
  struct Expect {
    int slot;
    int type;
    const char* mode;
    bool reachable;
  } expected[] = {{0, 0, "MSTR", true},  {1, 0, "SLAV", true}, {2, 1, "SLAV", true},
                  {3, 2, "SLAV", true},  {4, 1, "RPTR", true}, {5, 1, "SLAV", true},
                  {6, 0, "SLAV", false}, {7, 0, "SLAV", true}, {9, 1, "SLAV", true},
                  {21, 1, "SLAV", true}};
  // Together with the lookups below, the count makes sure that there is no radio beyond those in
  // the table.
  ASSERT_EQ(n.radios().size(), std::size(expected));
  ASSERT_EQ(n.local()->slot(), 0);
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.slot);
    const SimRadio* r = n.bySlot(e.slot);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type(), e.type);
    EXPECT_EQ(r->id(), e.slot);
    EXPECT_EQ(r->value(3), e.mode);
    EXPECT_EQ(r->reachable, e.reachable);
    EXPECT_EQ(r->serial(), (SerialSettings{9600, 1}));
    EXPECT_EQ(r->value(0), "12");
    EXPECT_EQ(r->value(2), "4711");
    EXPECT_EQ(r->fault, Fault::None);
  }
  for (int behind : {5, 7}) {
    SCOPED_TRACE(behind);
    EXPECT_EQ(n.bySlot(behind)->value(12), "4");  // attached to the repeater
    EXPECT_EQ(n.bySlot(behind)->value(8), "0");   // bound to the master
  }
  EXPECT_EQ(n.bySlot(5)->drift.sagVoltsPerMin, 0.1);  // the one sagging supply
  for (const auto& r : n.radios()) {
    if (r->slot() != 5) {
      EXPECT_EQ(r->drift.sagVoltsPerMin, 0) << r->slot();
    }
  }
  EXPECT_EQ(n.remoteById(11), n.bySlot(21));  // the demo project's radio 11
  EXPECT_EQ(n.remoteById(21), n.bySlot(21));
  EXPECT_EQ(n.bySlot(3)->value(12), "0");  // first generation bound to master 0
  EXPECT_EQ(n.remoteById(2), n.bySlot(2));
  EXPECT_EQ(n.remoteById(0), nullptr);  // the local radio is not a remote one
}

// Covers a comment after a value, a section name in lower case and registers set next to named
// keys. Radio 8 has S1=33, so its slot and its ID differ: bySlot(8) finds it, but over the air it
// is 33. The file can also set S10, which a command cannot write.
TEST_F(NetworkFile, KeysCommentsAndOverrides) {
  std::string error;
  auto n = Network::load(write("; a test network\n"
                               "[Local]\n"
                               "id=7              ; the radio on the port\n"
                               "[Radio 7]\n"
                               "type=1\n"
                               "baud=19200\n"
                               "stopbits=2\n"
                               "S3=MSTR\n"
                               "[radio 8]\n"
                               "type=2   ; first generation\n"
                               "reachable=no\n"
                               "dropout=5:3\n"
                               "mismatch=garbage\n"
                               "fault=slow\n"
                               "delay-ms=40\n"
                               "ident=QV Z70 1.40\n"
                               "baud=4800\n"
                               "S20=2400\n"
                               "S24=1\n"
                               "S10=-90\n"
                               "S1=33\n"),
                         &error);
  ASSERT_TRUE(n) << error;
  EXPECT_EQ(n->local()->slot(), 7);
  EXPECT_TRUE(n->local()->isMaster());
  EXPECT_EQ(n->local()->serial(), (SerialSettings{19200, 2}));
  const SimRadio* r = n->bySlot(8);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type(), 2);
  EXPECT_FALSE(r->reachable);
  EXPECT_EQ(r->dropout, (Dropout{5, 3}));
  EXPECT_EQ(r->mismatch, Mismatch::Garbage);
  EXPECT_EQ(r->fault, Fault::Slow);
  EXPECT_EQ(r->delayMs, 40);
  EXPECT_EQ(r->ident(), "QV Z70 1.40");
  EXPECT_EQ(r->serial(), (SerialSettings{2400, 1}));  // S20 overrides baud=
  EXPECT_EQ(r->value(24), "HARD");
  EXPECT_EQ(r->value(10), "-90");
  EXPECT_EQ(r->id(), 33);
  EXPECT_EQ(n->remoteById(33), r);
  EXPECT_EQ(n->remoteById(8), nullptr);
}

// A delay is one fixed number, while jitter is a range written as minimum and maximum with a
// colon. They are independent: radio 4 gets only the delay, and radio 5 keeps a delay of 0.
TEST_F(NetworkFile, DelayAndJitterOfASlowRadio) {
  std::string error;
  auto n = Network::load(write("[Local]\nid=0\n[Radio 0]\ntype=1\nS3=MSTR\n"
                               "[Radio 4]\ntype=1\ndelay=700 ; slow but alive\n"
                               "[Radio 5]\ntype=0\njitter=200:2000\n"),
                         &error);
  ASSERT_TRUE(n) << error;
  EXPECT_EQ(n->bySlot(4)->delayMs, 700);
  EXPECT_FALSE(n->bySlot(4)->jitter.any());
  EXPECT_EQ(n->bySlot(5)->delayMs, 0);
  EXPECT_EQ(n->bySlot(5)->jitter.minMs, 200);
  EXPECT_EQ(n->bySlot(5)->jitter.maxMs, 2000);
}

// Each text has one mistake that must be named. The reason only has to occur somewhere in the
// message, so the words around it are free to change. For ranges the table tries a missing half, a
// negative number, a minimum above the maximum (900:200) and a value just over the limit (60001).
TEST_F(NetworkFile, InvalidFilesAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[Radio 0]\ntype=3\n", "type must be 0, 1 or 2"},
      {"[Radio 0]\ntype=0\ncolour=red\n", "unknown key colour"},
      {"[Radio 0]\nS3=Q\n", "S3=Q is not valid"},
      {"[Radio 0]\nS9=1\n", "S9=1 is not valid"},
      {"[Radio 0]\nbaud=1234\n", "baud=1234 is not valid"},
      {"[Radio 0]\nfault=sometimes\n", "fault=sometimes is not valid"},
      {"[Radio 0]\nreachable=maybe\n", "reachable=maybe is not valid"},
      {"[Radio 0]\ndropout=3\n", "dropout=3 is not valid"},
      {"[Radio 0]\ndropout=0:2\n", "dropout=0:2 is not valid"},
      {"[Radio 0]\ndropout=2:-1\n", "dropout=2:-1 is not valid"},
      {"[Radio 0]\ndropout=a:b\n", "dropout=a:b is not valid"},
      {"[Radio 0]\njitter=200\n", "jitter=200 is not valid"},
      {"[Radio 0]\njitter=900:200\n", "jitter=900:200 is not valid"},
      {"[Radio 0]\njitter=-1:200\n", "jitter=-1:200 is not valid"},
      {"[Radio 0]\njitter=0:60001\n", "jitter=0:60001 is not valid"},
      {"[Radio 0]\ndelay=-5\n", "delay=-5 is not valid"},
      {"[Local]\nid=4\n[Radio 0]\ntype=1\n", "names no radio"},
      {"[Local]\nid=x\n[Radio 0]\ntype=1\n", "not a number"},
      {"[Local]\nid=0\ngroups=maybe\n[Radio 0]\ntype=1\n", "groups must be yes or no"},
      {"[Local]\nid=0\n", "no [Radio n] section"},
      {"[Radios 0]\ntype=1\n", "unknown section"},
      {"[Radio 300]\ntype=1\n", "bad radio ID"},
      {"[Radio 255]\ntype=1\n", "bad radio ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // New for each case, so that a message left from the previous one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(Network::load(write(c.text), &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(Network::load(dir_ / "missing.ini", &error));
  EXPECT_NE(error.find("no such file"), std::string::npos);
}

// The radios are added as 3 and then 1, but the dump lists 1 first. The reference to radio 3 is
// used after the second add(), so adding a radio must not move those already there.
TEST_F(NetworkFile, DumpHoldsTheValuesInEffectPerRadio) {
  Network n;
  SimRadio& a = n.add(3, 2);
  n.add(1, 1);
  n.setLocalSlot(1);
  ASSERT_TRUE(a.write(13, "9"));  // not stored with AT&W: the dump shows it all the same
  std::string text = n.dumpText();
  // Searching from position 0 makes this a prefix test: the dump has to begin with radio 1 and its
  // registers in this order.
  EXPECT_EQ(text.rfind("[Radio 1]\r\nS0=1\r\nS1=1\r\nS2=0\r\nS3=SLAV\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n\r\n[Radio 3]\r\nS0=1\r\nS1=3\r\n"), std::string::npos);

  fs::path file = dir_ / "dump.ini";
  ASSERT_TRUE(n.writeDump(file));
  // Reads the dump back with the INI reader, so the layout is checked for use as well as for its
  // text.
  IniFile ini(file);
  EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Radio 1", "Radio 3"}));
  std::vector<std::string> keys = ini.readSectionKeys("Radio 3");
  ASSERT_EQ(keys.size(), a.values().size());
  // Starts below register 0 so that S0 passes the first comparison.
  int last = -1;
  for (const std::string& k : keys) {
    ASSERT_EQ(k[0], 'S');
    // Cuts off the "S" and compares as a number, since as text S10 would sort before S2.
    int reg = std::stoi(k.substr(1));
    EXPECT_GT(reg, last);  // ascending
    last = reg;
    // The fallback "?" is no register value, so a key that cannot be read back fails here.
    EXPECT_EQ(ini.readString("Radio 3", k, "?"), a.value(reg));
  }
  EXPECT_EQ(ini.readString("Radio 3", "S13", ""), "9");
  EXPECT_EQ(ini.readString("Radio 3", "S24", ""), "NONE");
  EXPECT_EQ(ini.readString("Radio 1", "S16", ""), "13.8");
  // Counts the directory entries: writing the dump must leave dump.ini and nothing else behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace z70::radiosim
