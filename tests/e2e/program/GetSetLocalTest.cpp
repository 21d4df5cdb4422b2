// "&Get Local Radio Parameters" and "Set Radio" through the whole program, its Qt views and
// the radio simulator, for each radio type. What the panel shows is checked against the
// simulator's register dump, and what a set writes against the dump before and after it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

const std::string kGetComplete = "Get Local Radio Parameters complete";
const std::string kSetComplete = "Set Radio complete";

// The local radio sits in slot 7, so its register 1 reads 7.
constexpr int kSlot = 7;

// Values off the factory settings wherever the panel shows them, so that a value the panel
// did not take from the radio shows up as a difference.
const std::string kCommonV2 = R"(S0=12
S2=4711
S3=SLAV
S4=YES
S5=NO
S6=2
S7=NO
S8=5
S13=10
S15=3500
S23=ODD
S24=HARD
S25=2
S26=CHAR
S30=9027
S31=9152
)";

std::string networkFor(int type) {
  std::string text = "[Local]\nid=7\n\n[Radio 7]\ntype=" + std::to_string(type) + "\n";
  if (type == 0) {
    text += kCommonV2 +
            "S100=2\nS101=17\nS102=485\nS110=1\nS111=12:34\nS112=07:30\nS113=20\nS114=300\n";
  } else if (type == 1) {
    text += kCommonV2;
  } else {
    // First generation: repeaters in 5, ReTX in 6, RF band in 7, roaming in 8, master ID in 12.
    text += R"(S0=12
S2=4711
S3=SLAV
S5=YES
S6=NO
S7=2
S8=NO
S12=5
S13=10
S15=3500
S23=ODD
S24=HARD
S25=2
S26=CHAR
S30=9027
S31=9152
)";
  }
  return text;
}

std::string pick(const std::vector<std::string>& words, int position) {
  return position >= 0 && position < static_cast<int>(words.size()) ? words[position] : "?";
}

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// What the panel shows, in the radio's own words: one row per register the panel shows. The
// register numbers are those of types 0/1 and of type 2.
struct ShownRegister {
  const char* what;
  int reg;    // types 0 and 1
  int regV1;  // type 2; -1: not on that type
  bool ioOnly;
  std::function<std::string(TTopoConfig&)> shown;
};

std::vector<ShownRegister> shownRegisters() {
  std::vector<ShownRegister> rows = {
      {"Group ID", 0, 0, false, [](TTopoConfig& w) { return w.panel.groupID.text(); }},
      {"Radio ID", 1, 1, false, [](TTopoConfig& w) { return w.panel.radioID.text(); }},
      {"Security ID", 2, 2, false, [](TTopoConfig& w) { return w.panel.securityID.text(); }},
      {"Radio mode", 3, 3, false,
       [](TTopoConfig& w) {
         return pick({"MSTR", "SLAV", "RPTR"}, w.panel.radioMode.itemIndex());
       }},
      {"Repeaters", 4, 5, false,
       [](TTopoConfig& w) {
         return pick({"YES", "NO"}, w.panel.repeaters.itemIndex());
       }},
      {"ReTX broadcasts", 5, 6, false,
       [](TTopoConfig& w) {
         return pick({"YES", "NO"}, w.panel.reTXBroadcasts.itemIndex());
       }},
      {"RF band", 6, 7, false, [](TTopoConfig& w) { return w.panel.rfband.text(); }},
      {"Roaming", 7, 8, false,
       [](TTopoConfig& w) {
         return pick({"YES", "NO"}, w.panel.roaming.itemIndex());
       }},
      {"Master ID", 8, 12, false, [](TTopoConfig& w) { return w.panel.masterID.text(); }},
      {"Retries", 13, 13, false, [](TTopoConfig& w) { return w.panel.retries.text(); }},
      // Tenths of a second on the radio, whole seconds in the field.
      {"Flush time", 15, 15, false, [](TTopoConfig& w) { return w.panel.flushTime.text() + "0"; }},
      {"Baud rate", 20, 20, false, [](TTopoConfig& w) { return trimmed(w.panel.baudRate.text()); }},
      {"Data bits", 21, 21, false,
       [](TTopoConfig& w) { return std::to_string(w.panel.dataBits.itemIndex() + 7); }},
      {"Stop bits", 22, 22, false,
       [](TTopoConfig& w) { return std::to_string(w.panel.stopBits.itemIndex() + 1); }},
      {"Parity", 23, 23, false,
       [](TTopoConfig& w) {
         return pick({"NONE", "EVEN", "ODD"}, w.panel.parity.itemIndex());
       }},
      {"Handshaking", 24, 24, false,
       [](TTopoConfig& w) {
         return pick({"NONE", "HARD"}, w.panel.handShaking.itemIndex());
       }},
      {"Auto-Routing", 25, 25, false,
       [](TTopoConfig& w) { return std::to_string(w.panel.protocol.itemIndex()); }},
      {"Buffer mode", 26, 26, false,
       [](TTopoConfig& w) {
         return pick({"CHAR", "PACK"}, w.panel.bufferMode.itemIndex());
       }},
  };
  for (int n = 0; n < 12; ++n) {
    // MHz with one decimal in the panel, 100 kHz units on the radio, 0 for an empty slot.
    rows.push_back({"Blocked frequency", 30 + n, 30 + n, false, [n](TTopoConfig& w) {
                      std::string v = w.radioParms().blockedValues[n];
                      std::erase(v, '.');
                      return v.empty() ? std::string("0") : v;
                    }});
  }
  auto io = [](TTopoConfig& w) { return w.radioParms().io; };
  rows.push_back({"Emulation mode", 100, -1, true, [io](TTopoConfig& w) {
                    return std::to_string(io(w).emulationMode->itemIndex());
                  }});
  rows.push_back(
      {"PLC address", 101, -1, true, [io](TTopoConfig& w) { return io(w).plcAddress->text(); }});
  rows.push_back({"Main serial port", 102, -1, true,
                  [io](TTopoConfig& w) { return io(w).mainSerialPort->text(); }});
  rows.push_back({"Sleep mode", 110, -1, true,
                  [io](TTopoConfig& w) { return std::to_string(io(w).sleepMode->itemIndex()); }});
  rows.push_back(
      {"Current time", 111, -1, true, [io](TTopoConfig& w) { return io(w).currentTime->text(); }});
  rows.push_back(
      {"Start time", 112, -1, true, [io](TTopoConfig& w) { return io(w).startTime->text(); }});
  rows.push_back(
      {"Radio ON time", 113, -1, true, [io](TTopoConfig& w) { return io(w).onTimer->text(); }});
  rows.push_back(
      {"Radio OFF time", 114, -1, true, [io](TTopoConfig& w) { return io(w).offTimer->text(); }});
  return rows;
}

// Every register of the dump of one radio (the simulator writes every register it has).
std::map<int, std::string> dumpOf(const SimProcess& sim) {
  std::map<int, std::string> regs;
  for (int reg = 0; reg <= 120; ++reg) {
    std::string v = sim.dumpValue(kSlot, reg);
    if (!v.empty()) regs[reg] = v;
  }
  return regs;
}

// The registers a network file starts the radio with, read from a simulator that is started
// and stopped untouched.
std::map<int, std::string> initialRegisters(const std::filesystem::path& network) {
  SimProcess twin({"--network", network.string()});
  EXPECT_TRUE(twin.started());
  EXPECT_EQ(twin.stop(), 0);
  return dumpOf(twin);
}

std::string hhmm(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[8];
  std::strftime(buf, sizeof buf, "%H:%M", &tm);
  return buf;
}

// ---- Input as a user gives it, through the widgets

class Desk {
 public:
  explicit Desk(ProgramRig& rig) : rig_(rig), w_(rig.program->mainWindow()) {
    QWidget* top = rig.widget(w_.panel.groupID)->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    QApplication::processEvents();
  }

  QLineEdit* lineEdit(Control& c) {
    QWidget* widget = rig_.widget(c);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(widget);
  }

  // Focus into the field, clear it with Backspace, type the new text. Leaving the field is
  // the next control's focus.
  void retype(Control& field, const std::string& text) {
    QLineEdit* e = lineEdit(field);
    ASSERT_NE(e, nullptr) << field.name();
    e->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClick(e, Qt::Key_End);
    for (int i = e->text().size(); i > 0; --i) QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QString::fromStdString(text));
    QApplication::processEvents();
  }

  // Clicks the option button at position in a selector's group box.
  void choose(RadioGroup& group, int position) {
    ASSERT_TRUE(rig_.choose(group, position)) << group.name();
  }

  void press(Button& b) { ASSERT_TRUE(rig_.press(b)) << b.name(); }

 private:
  ProgramRig& rig_;
  TTopoConfig& w_;
};

std::vector<std::string> tail(const std::vector<std::string>& v, size_t from) {
  return {v.begin() + static_cast<std::ptrdiff_t>(std::min(from, v.size())), v.end()};
}

// ---- Get, edit and set, per radio type

class GetSetLocal : public ::testing::TestWithParam<int> {};

TEST_P(GetSetLocal, GetFillsThePanelAndSetWritesExactlyTheEdits) {
  const int type = GetParam();
  QTemporaryDir dir;
  const auto network = writeNetworkFile(dir.path().toStdString(), networkFor(type));
  const std::map<int, std::string> before = initialRegisters(network);
  ASSERT_FALSE(before.empty());

  ProgramRig rig({"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));

  // ---- Get
  const std::time_t getStart = std::time(nullptr);
  w.GetLocal->click();
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kGetComplete); }))
      << ::testing::PrintToString(rig.dialogs.texts());
  ASSERT_TRUE(rig.waitFor([&] { return w.panel.ok.enabled(); }));
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kGetComplete});
  EXPECT_EQ(rig.dialogs.shown().front().kind, ScriptedDialogs::Kind::Info);

  for (const ShownRegister& row : shownRegisters()) {
    const int reg = type == 2 ? row.regV1 : row.reg;
    if (reg < 0 || (row.ioOnly && type != 0)) continue;
    ASSERT_TRUE(before.count(reg)) << row.what << " S" << reg;
    if (reg == 111) {
      // "Use PC clock" is ticked by default: the clock box shows the PC's time, not the radio's.
      const std::string shown = row.shown(w);
      EXPECT_TRUE(shown == hhmm(getStart) || shown == hhmm(std::time(nullptr))) << shown;
      continue;
    }
    EXPECT_EQ(row.shown(w), before.at(reg)) << row.what << " S" << reg;
  }
  // The type selector has two entries; the first generation shows on the second.
  EXPECT_EQ(w.panel.radioType.itemIndex(), type == 0 ? 0 : 1);
  const size_t afterGet = rig.sim.commands().size();

  // ---- Edit
  rig.dialogs.clear();
  Desk desk(rig);
  desk.retype(w.panel.groupID, "21");
  desk.retype(w.panel.securityID, "1234");
  desk.retype(w.panel.rfband, "3");
  desk.retype(w.panel.flushTime, "25");
  desk.retype(w.panel.retries, "7");
  desk.retype(w.panel.masterID, "9");
  desk.choose(w.panel.repeaters, 1);   // No
  desk.choose(w.panel.parity, 1);      // Even
  desk.choose(w.panel.protocol, 1);    // MODBUS RTU
  desk.choose(w.panel.bufferMode, 1);  // Packet
  EXPECT_TRUE(rig.dialogs.texts().empty()) << ::testing::PrintToString(rig.dialogs.texts());

  // ---- Set
  const std::time_t setStart = std::time(nullptr);
  desk.press(w.panel.ok);
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kSetComplete); }))
      << ::testing::PrintToString(rig.dialogs.texts());
  ASSERT_TRUE(rig.waitFor([&] { return w.panel.ok.enabled(); }));
  const std::time_t setEnd = std::time(nullptr);
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kSetComplete});
  EXPECT_EQ(rig.dialogs.shown().front().kind, ScriptedDialogs::Kind::Info);

  const std::vector<std::string> wire = tail(rig.sim.commands(), afterGet);
  ASSERT_EQ(rig.sim.stop(), 0);
  const std::map<int, std::string> after = dumpOf(rig.sim);

  // Only the edited registers changed, to the values typed and chosen.
  std::map<int, std::string> expected = before;
  expected[0] = "21";
  expected[2] = "1234";
  expected[type == 2 ? 7 : 6] = "3";
  expected[15] = "250";
  expected[13] = "7";
  expected[type == 2 ? 12 : 8] = "9";
  expected[type == 2 ? 5 : 4] = "NO";
  expected[23] = "EVEN";
  expected[25] = "1";
  expected[26] = "PACK";
  if (type == 0) {
    // The I/O expansion clock is set from the PC's clock (the dialog's default).
    const std::string t = after.count(111) ? after.at(111) : "";
    EXPECT_TRUE(t == hhmm(setStart) || t == hhmm(setEnd)) << t;
    expected[111] = t;
  }
  EXPECT_EQ(after, expected);

  // The wire: log on, one write per configuration register, store, reset and hang up; the
  // first generation is not reset and hangs up with "ATD".
  ASSERT_GE(wire.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 3),
            (std::vector<std::string>{"+++", "ATI", "ATS3?"}));
  std::vector<std::string> end = {"AT&W"};
  if (type != 2) end.push_back("AT&R");
  end.push_back(type == 2 ? "ATD" : "ATH");
  ASSERT_GE(wire.size(), 3 + end.size());
  EXPECT_EQ(tail(wire, wire.size() - end.size()), end);

  std::set<int> written;
  std::map<int, std::string> writes;
  for (size_t i = 3; i < wire.size() - end.size(); ++i) {
    const std::string& c = wire[i];
    const auto eq = c.find('=');
    ASSERT_TRUE(c.rfind("ATS", 0) == 0 && eq != std::string::npos) << c;
    const int reg = std::stoi(c.substr(3, eq - 3));
    EXPECT_TRUE(written.insert(reg).second) << "written twice: " << c;
    writes[reg] = c.substr(eq + 1);
  }
  std::set<int> configRegs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 15, 20, 21, 22, 23, 24, 25, 26};
  for (int n = 30; n <= 41; ++n) configRegs.insert(n);
  if (type == 0) configRegs.insert({100, 101, 102, 110, 111, 112, 113, 114});
  if (type == 2) configRegs.insert(12);
  EXPECT_EQ(written, configRegs);
  // The edits in the radio's write forms.
  EXPECT_EQ(writes[0], "21");
  EXPECT_EQ(writes[15], "250");
  EXPECT_EQ(writes[23], "E");
  EXPECT_EQ(writes[type == 2 ? 5 : 4], "N");
  // The first generation takes handshaking and buffer mode as digits, its register 4 as "N".
  EXPECT_EQ(writes[24], type == 2 ? "1" : "H");
  EXPECT_EQ(writes[26], type == 2 ? "1" : "P");
  if (type == 2) {
    EXPECT_EQ(writes[4], "N");
  }
}

INSTANTIATE_TEST_SUITE_P(EachRadioType, GetSetLocal, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "Type" + std::to_string(i.param);
                         });

// ---- A range error stops Set Radio before anything is sent

TEST(GetSetLocalRange, GroupIdTooHighStopsSetRadioAndSendsNothing) {
  QTemporaryDir dir;
  const auto network = writeNetworkFile(dir.path().toStdString(), networkFor(1));
  ProgramRig rig({"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));
  const std::vector<std::string> sent = rig.sim.commands();

  const std::string message = "Group ID: 70 is too high. Range is 1-63";
  Desk desk(rig);
  desk.retype(w.panel.groupID, "70");
  // Nothing is said while the user types; the value stays in the field.
  EXPECT_TRUE(rig.dialogs.texts().empty()) << ::testing::PrintToString(rig.dialogs.texts());
  EXPECT_EQ(w.panel.groupID.text(), "70");

  rig.dialogs.clear();
  desk.press(w.panel.ok);
  QApplication::processEvents();
  // Leaving the field checks once more; Set Radio checks again and stops.
  EXPECT_EQ(rig.dialogs.texts(), (std::vector<std::string>{message, message}));
  for (const auto& s : rig.dialogs.shown()) {
    EXPECT_EQ(s.kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(s.text, message);
  }
  EXPECT_TRUE(w.panel.ok.enabled());
  EXPECT_TRUE(w.GetLocal->enabled());

  // Nothing went to the radio, even given time.
  EXPECT_FALSE(
      rig.waitFor([&] { return rig.sim.commands() != sent; }, std::chrono::milliseconds(500)));
  EXPECT_EQ(rig.sim.commands(), sent);
  ASSERT_EQ(rig.sim.stop(), 0);
  EXPECT_EQ(rig.sim.dumpValue(kSlot, 0), "12");
}

// ---- Set Radio's checks and question, against the simulator

// The registers the program wrote ("ATSn=...") after the first `from` commands.
std::map<int, std::string> writesAfter(const SimProcess& sim, size_t from) {
  std::map<int, std::string> writes;
  for (const std::string& c : tail(sim.commands(), from)) {
    const auto eq = c.find('=');
    if (c.rfind("ATS", 0) == 0 && eq != std::string::npos)
      writes[std::stoi(c.substr(3, eq - 3))] = c.substr(eq + 1);
  }
  return writes;
}

const std::string kUnreadQuestion =
    "The panel holds values that were not read from the radio. Write them to the radio anyway?";

class SetRadioRig {
 public:
  explicit SetRadioRig(int type)
      : network_(writeNetworkFile(dir_.path().toStdString(), networkFor(type))),
        rig({"--network", network_.string()}),
        w(rig.program->mainWindow()) {}

  bool ready() {
    return rig.sim.started() &&
           rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); });
  }
  bool get() {
    w.GetLocal->click();
    const bool done = rig.waitFor([&] { return rig.shown(kGetComplete); }) &&
                      rig.waitFor([&] { return w.panel.ok.enabled(); });
    rig.dialogs.clear();
    return done;
  }
  bool setAndWait() {
    Desk(rig).press(w.panel.ok);
    return rig.waitFor([&] { return rig.shown(kSetComplete); }) &&
           rig.waitFor([&] { return w.panel.ok.enabled(); });
  }
  // Nothing more reaches the radio, given time.
  bool quietAfter(size_t sent) {
    return !rig.waitFor([&] { return rig.sim.commands().size() != sent; },
                        std::chrono::milliseconds(500));
  }

 private:
  QTemporaryDir dir_;
  std::filesystem::path network_;

 public:
  ProgramRig rig;
  TTopoConfig& w;
};

TEST(SetRadioChecks, AnOutOfRangeFieldSendsNothing) {
  SetRadioRig r(1);
  ASSERT_TRUE(r.ready());
  ASSERT_TRUE(r.get());
  const size_t sent = r.rig.sim.commands().size();
  Desk desk(r.rig);
  desk.retype(r.w.panel.radioID, "300");
  const std::string message = "Radio ID: 300 is too high. Range is 0-254";
  // Nothing while typing; leaving the field (for Set Radio) tells it, and Set Radio again.
  EXPECT_TRUE(r.rig.dialogs.texts().empty());
  r.rig.dialogs.clear();
  desk.press(r.w.panel.ok);
  QApplication::processEvents();
  EXPECT_EQ(r.rig.dialogs.texts(), (std::vector<std::string>{message, message}));
  EXPECT_EQ(r.rig.dialogs.shown().front().kind, ScriptedDialogs::Kind::Error);
  EXPECT_TRUE(r.rig.widget(r.w.panel.radioID)->hasFocus());
  EXPECT_TRUE(r.quietAfter(sent));
  EXPECT_TRUE(writesAfter(r.rig.sim, 0).empty());
  ASSERT_EQ(r.rig.sim.stop(), 0);
  EXPECT_EQ(r.rig.sim.dumpValue(kSlot, 1), "7");
}

TEST(SetRadioChecks, PastedLettersInRetriesNeverReachTheRadio) {
  SetRadioRig r(1);
  ASSERT_TRUE(r.ready());
  ASSERT_TRUE(r.get());
  ASSERT_EQ(r.w.panel.retries.text(), "10");
  Desk desk(r.rig);
  QLineEdit* retries = desk.lineEdit(r.w.panel.retries);
  ASSERT_NE(retries, nullptr);
  retries->setFocus();
  retries->selectAll();
  QGuiApplication::clipboard()->setText("12ab");
  retries->paste();
  QApplication::processEvents();
  EXPECT_EQ(r.w.panel.retries.text(), "10");
  EXPECT_EQ(retries->text(), "10");

  const size_t sent = r.rig.sim.commands().size();
  ASSERT_TRUE(r.setAndWait()) << ::testing::PrintToString(r.rig.dialogs.texts());
  EXPECT_EQ(r.rig.dialogs.texts(), std::vector<std::string>{kSetComplete});
  const auto writes = writesAfter(r.rig.sim, sent);
  ASSERT_TRUE(writes.count(13));
  EXPECT_EQ(writes.at(13), "10");
  for (const std::string& c : r.rig.sim.commands())
    EXPECT_EQ(c.find("12ab"), std::string::npos) << c;
}

TEST(SetRadioChecks, StartUpValuesAskBeforeTheyAreWrittenAGetDoesNot) {
  SetRadioRig r(1);
  ASSERT_TRUE(r.ready());
  const size_t atStart = r.rig.sim.commands().size();

  // Start-up values, the answer No: nothing reaches the radio.
  r.rig.dialogs.answer(Dialogs::Answer::No);
  Desk(r.rig).press(r.w.panel.ok);
  QApplication::processEvents();
  EXPECT_EQ(r.rig.dialogs.texts(), std::vector<std::string>{kUnreadQuestion});
  EXPECT_EQ(r.rig.dialogs.shown().front().kind, ScriptedDialogs::Kind::WarningYesNo);
  EXPECT_TRUE(r.quietAfter(atStart));
  EXPECT_TRUE(r.w.panel.ok.enabled());

  // Yes: the set goes on as before.
  r.rig.dialogs.clear();
  r.rig.dialogs.answer(Dialogs::Answer::Yes);
  ASSERT_TRUE(r.setAndWait()) << ::testing::PrintToString(r.rig.dialogs.texts());
  EXPECT_EQ(r.rig.dialogs.texts(), (std::vector<std::string>{kUnreadQuestion, kSetComplete}));
  EXPECT_EQ(writesAfter(r.rig.sim, atStart).at(13), "50");  // the factory retries

  // After a get the panel holds the radio's values: no question.
  ASSERT_TRUE(r.get());
  const size_t afterGet = r.rig.sim.commands().size();
  ASSERT_TRUE(r.setAndWait()) << ::testing::PrintToString(r.rig.dialogs.texts());
  EXPECT_EQ(r.rig.dialogs.texts(), std::vector<std::string>{kSetComplete});
  EXPECT_EQ(r.rig.dialogs.unscripted(), 0);
  EXPECT_FALSE(writesAfter(r.rig.sim, afterGet).empty());
}

// The write exclusions as the program applies them: a master is bound to no master ID, and a
// type 2 radio takes no master ID while it may roam or is a master.
struct ExclusionCase {
  std::string name;
  int type;
  int radioMode;  // 0 Master, 1 Slave, 2 Repeater
  int roaming;    // 0 Allowed, 1 Master ID
  std::set<int> excluded;
};

class WriteExclusions : public ::testing::TestWithParam<ExclusionCase> {};

TEST_P(WriteExclusions, LeaveOutTheMasterIDRegisters) {
  const ExclusionCase& c = GetParam();
  SetRadioRig r(c.type);
  ASSERT_TRUE(r.ready());
  ASSERT_TRUE(r.get());
  Desk desk(r.rig);
  // Roaming first: a master's roaming cannot be chosen.
  desk.choose(r.w.panel.radioMode, 1);
  desk.choose(r.w.panel.roaming, c.roaming);
  desk.choose(r.w.panel.radioMode, c.radioMode);
  const size_t sent = r.rig.sim.commands().size();
  ASSERT_TRUE(r.setAndWait()) << ::testing::PrintToString(r.rig.dialogs.texts());
  const auto writes = writesAfter(r.rig.sim, sent);
  std::set<int> configRegs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 15, 20, 21, 22, 23, 24, 25, 26};
  for (int n = 30; n <= 41; ++n) configRegs.insert(n);
  if (c.type == 0) configRegs.insert({100, 101, 102, 110, 111, 112, 113, 114});
  if (c.type == 2) configRegs.insert(12);
  std::set<int> excluded;
  for (int reg : configRegs)
    if (!writes.count(reg)) excluded.insert(reg);
  EXPECT_EQ(excluded, c.excluded);
  EXPECT_EQ(writes.size() + excluded.size(), configRegs.size());
}

INSTANTIATE_TEST_SUITE_P(Types, WriteExclusions,
                         ::testing::Values(ExclusionCase{"v2Master", 1, 0, 1, {8}},
                                           ExclusionCase{"v2Slave", 1, 1, 1, {}},
                                           ExclusionCase{"v2SlaveRoaming", 1, 1, 0, {}},
                                           ExclusionCase{"ioMaster", 0, 0, 0, {8}},
                                           ExclusionCase{"ioRepeater", 0, 2, 1, {}},
                                           ExclusionCase{"v1Master", 2, 0, 1, {8, 12}},
                                           ExclusionCase{"v1MasterRoaming", 2, 0, 0, {8, 12}},
                                           ExclusionCase{"v1SlaveRoaming", 2, 1, 0, {12}},
                                           ExclusionCase{"v1SlaveBound", 2, 1, 1, {}},
                                           ExclusionCase{"v1RepeaterRoaming", 2, 2, 0, {12}}),
                         [](const auto& info) { return info.param.name; });

// ---- The transfer commands are disabled while a transfer runs

TEST(GetSetLocalCommands, DisabledWhileATransferRunsAndEnabledAfterIt) {
  QTemporaryDir dir;
  const auto network = writeNetworkFile(dir.path().toStdString(), networkFor(1));
  // Slow replies keep each transfer running for a while.
  ProgramRig rig({"--network", network.string(), "--reply-delay-ms", "20"});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));

  struct Command {
    const char* name;
    const Control* control;
  };
  const std::vector<Command> commands = {{"&Monitor", w.autoDiscovery},
                                         {"C&onfigure COM Port...", w.configCom},
                                         {"&Get Local Radio Parameters", w.GetLocal},
                                         {"Set Radio", &w.panel.ok}};
  QWidget* top = rig.widget(w.panel.ok)->window();
  auto expectAll = [&](bool enabled, const char* when) {
    for (const Command& c : commands) {
      EXPECT_EQ(c.control->enabled(), enabled) << c.name << " " << when;
      // What the user sees: the button, or the menu's action.
      if (QWidget* widget = rig.widget(*c.control)) {
        EXPECT_EQ(widget->isEnabled(), enabled) << c.name << " widget " << when;
      } else {
        auto* action = top->findChild<QAction*>(QString::fromStdString(c.control->name()));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->isEnabled(), enabled) << c.name << " action " << when;
      }
    }
  };
  EXPECT_EQ(w.autoDiscovery->caption(), "&Monitor");
  EXPECT_EQ(w.configCom->caption(), "C&onfigure COM Port...");
  EXPECT_EQ(w.GetLocal->caption(), "&Get Local Radio Parameters");
  expectAll(true, "at start");

  w.GetLocal->click();
  expectAll(false, "right after Get");
  // A second get while one runs does nothing.
  w.GetLocal->click();
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kGetComplete); }));
  ASSERT_TRUE(rig.waitFor([&] { return w.panel.ok.enabled(); }));
  expectAll(true, "after Get");
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kGetComplete});
  const auto logons = [&] {
    auto c = rig.sim.commands();
    return std::count(c.begin(), c.end(), std::string("ATI"));
  };
  EXPECT_EQ(logons(), 1);

  rig.dialogs.clear();
  Desk(rig).press(w.panel.ok);
  expectAll(false, "right after Set Radio");
  ASSERT_TRUE(rig.waitFor([&] { return rig.shown(kSetComplete); }));
  ASSERT_TRUE(rig.waitFor([&] { return w.panel.ok.enabled(); }));
  expectAll(true, "after Set Radio");
  EXPECT_EQ(rig.dialogs.texts(), std::vector<std::string>{kSetComplete});
  EXPECT_EQ(logons(), 2);
}

// ---- Closing the program in the middle of a get

TEST(GetSetLocalClose, ClosingDuringAGetEndsTheTransferAndTheProgram) {
  QTemporaryDir dir;
  const auto network = writeNetworkFile(dir.path().toStdString(), networkFor(0));
  ProgramRig rig({"--network", network.string(), "--reply-delay-ms", "20"});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));
  w.GetLocal->click();
  auto reading = [&] {
    auto c = rig.sim.commands();
    return std::find(c.begin(), c.end(), std::string("ATS2?")) != c.end();
  };
  ASSERT_TRUE(rig.waitFor(reading));
  // As the program entry ends: the views go first, then the windows and the thread.
  rig.views.reset();
  rig.program.reset();
  const auto sent = rig.sim.commands();
  EXPECT_FALSE(
      rig.waitFor([&] { return rig.sim.commands() != sent; }, std::chrono::milliseconds(300)));
  EXPECT_EQ(rig.dialogs.unscripted(), 0);
}

}  // namespace
}  // namespace z70::test
