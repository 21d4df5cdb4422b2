// The blocked frequencies and I/O expansion dialogs and the log file, through the whole
// program, its Qt views and the radio simulator: what is typed in a dialog reaches the radio's
// registers (and a project's file) and comes back with the next read; the log file records
// what the terminal sends.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "radio/IoExpansionValues.h"
#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

constexpr int kSlot = 7;
const std::string kGetComplete = "Get Local Radio Parameters complete";
const std::string kSetComplete = "Set Radio complete";

std::string network(int type) {
  std::string text =
      "[Local]\nid=7\n\n[Radio 7]\ntype=" + std::to_string(type) + "\nS0=12\nS30=9027\nS31=9152\n";
  if (type == 0)
    text += "S100=2\nS101=17\nS102=485\nS110=1\nS111=12:34\nS112=07:30\nS113=20\nS114=300\n";
  return text;
}

// A dialog's title bar offers its close button only (no minimise, no maximise), and it stays
// on top of the program's other windows.
void expectDialogTitleBar(const QWidget* window) {
  EXPECT_EQ(window->windowType(), Qt::Dialog);
  const Qt::WindowFlags f = window->windowFlags();
  EXPECT_TRUE(f.testFlag(Qt::CustomizeWindowHint));  // else the toolkit adds its own buttons
  EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint));
}

// The registers written ("ATSn=v") after the first `from` commands.
std::map<int, std::string> writesAfter(const SimProcess& sim, size_t from) {
  std::map<int, std::string> writes;
  const auto all = sim.commands();
  for (size_t i = from; i < all.size(); ++i) {
    const std::string& c = all[i];
    const auto eq = c.find('=');
    if (c.rfind("ATS", 0) == 0 && eq != std::string::npos)
      writes[std::stoi(c.substr(3, eq - 3))] = c.substr(eq + 1);
  }
  return writes;
}

// The program on a simulated radio of one type, with the user's hands on its widgets.
class Bench {
 public:
  explicit Bench(int type)
      : file_(writeNetworkFile(dir_.path().toStdString(), network(type))),
        rig({"--network", file_.string()}),
        w(rig.program->mainWindow()) {}

  bool ready() {
    return rig.sim.started() &&
           rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); });
  }
  bool transfer(MenuItem* item, Button* button, const std::string& done,
                std::optional<Dialogs::Answer> question = std::nullopt) {
    rig.dialogs.clear();
    if (question) rig.dialogs.answer(*question);
    if (item) item->click();
    if (button) press(*button);
    const bool ok = rig.waitFor([&] { return rig.shown(done); }) &&
                    rig.waitFor([&] { return w.panel.ok.enabled(); });
    rig.dialogs.clear();
    return ok;
  }
  bool get() { return transfer(w.GetLocal, nullptr, kGetComplete); }
  bool set() { return transfer(nullptr, &w.panel.ok, kSetComplete); }
  // Set Radio after an edit of the project radio: its question answered Yes (save, then write).
  bool saveAndSet() { return transfer(nullptr, &w.panel.ok, kSetComplete, Dialogs::Answer::Yes); }

  QWidget* widget(const Control& c) { return rig.widget(c); }
  void activate(const Control& c) {
    QWidget* top = widget(c)->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    QApplication::processEvents();
  }
  // Into the box, everything selected and erased, the new text typed.
  void retype(Control& box, const std::string& text) {
    QWidget* shown = widget(box);
    auto* combo = qobject_cast<QComboBox*>(shown);
    auto* e = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(shown);
    ASSERT_NE(e, nullptr) << box.name();
    activate(box);
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QString::fromStdString(text));
    QApplication::processEvents();
  }
  void press(Button& b) { ASSERT_TRUE(rig.press(b)) << b.name(); }
  void choose(RadioGroup& group, int position) {
    ASSERT_TRUE(rig.choose(group, position)) << group.name();
  }

 private:
  QTemporaryDir dir_;
  std::filesystem::path file_;

 public:
  ProgramRig rig;
  TTopoConfig& w;
};

TEST(BlockedFrequenciesDialog, TypedFrequenciesReachRegisters30To41AndComeBack) {
  Bench b(1);
  ASSERT_TRUE(b.ready());
  ASSERT_TRUE(b.get());
  TblockedFrequencies& dialog = b.rig.program->blockedFrequencies();
  b.press(b.w.panel.Blocked);
  ASSERT_TRUE(dialog.visible());
  expectDialogTitleBar(b.widget(dialog.box(0))->window());
  EXPECT_EQ(dialog.box(0).text(), "902.7");
  EXPECT_EQ(dialog.box(1).text(), "915.2");

  b.retype(dialog.box(0), "920.5");
  b.retype(dialog.box(3), "915");
  b.retype(dialog.box(11), "950");  // out of the band: said so, and emptied on leaving
  b.retype(dialog.box(5), "927.7");
  EXPECT_EQ(dialog.box(3).text(), "915.0");
  EXPECT_EQ(dialog.box(11).text(), "");
  EXPECT_EQ(b.rig.dialogs.texts(),
            std::vector<std::string>{"950 not in Range of 902.2 to 927.7 MHz"});
  b.rig.dialogs.clear();
  b.press(dialog.save);
  EXPECT_FALSE(dialog.visible());
  // The typing marks the radio as changed when the main window is active again.
  b.w.activated();
  EXPECT_EQ(b.w.panel.newRadio.caption(), "Save Radio");

  const size_t before = b.rig.sim.commands().size();
  ASSERT_TRUE(b.set());
  const auto writes = writesAfter(b.rig.sim, before);
  std::map<int, std::string> blocked;
  for (int reg = 30; reg <= 41; ++reg) blocked[reg] = writes.count(reg) ? writes.at(reg) : "?";
  EXPECT_EQ(blocked, (std::map<int, std::string>{{30, "9205"},
                                                 {31, "9152"},
                                                 {32, "0"},
                                                 {33, "9150"},
                                                 {34, "0"},
                                                 {35, "9277"},
                                                 {36, "0"},
                                                 {37, "0"},
                                                 {38, "0"},
                                                 {39, "0"},
                                                 {40, "0"},
                                                 {41, "0"}}));

  // Forget them in the dialog; the next read brings the radio's values back.
  b.press(b.w.panel.Blocked);
  b.retype(dialog.box(0), "");
  b.retype(dialog.box(3), "");
  b.press(dialog.save);
  EXPECT_EQ(b.w.radioParms().blockedValues[0], "");
  b.press(b.w.panel.Blocked);  // open while the values arrive: the boxes follow at once
  ASSERT_TRUE(b.get());
  EXPECT_EQ(dialog.box(0).text(), "920.5");
  EXPECT_EQ(dialog.box(3).text(), "915.0");
  EXPECT_EQ(dialog.box(5).text(), "927.7");
  EXPECT_EQ(b.w.radioParms().blockedValues[3], "915.0");
  ASSERT_EQ(b.rig.sim.stop(), 0);
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 30), "9205");
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 33), "9150");
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 35), "9277");
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 41), "0");
}

// In a project the dialog starts from the project's keys "s30" to "s41"; what is typed reaches
// the radio with Set Radio and the file when the project closes, and a Get brings the radio's
// values back into the dialog and, at the next close, into the file.
TEST(BlockedFrequenciesDialog, InAProjectTheyTravelBetweenFileDialogAndRadio) {
  Bench b(1);
  ASSERT_TRUE(b.ready());
  QTemporaryDir folder;
  const std::filesystem::path file = folder.path().toStdString() + "/site.Z70";
  {
    std::ofstream(file, std::ios::binary)
        << "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\ns30=903.1\r\n"
           "s35=926.0\r\n[Radio7]\r\nRadio ID=7\r\nRadio Name=Hub\r\nRadio Mode=Master\r\n";
  }
  const auto load = [&] {
    b.rig.dialogs.choose(file.string());
    b.w.projectLoad->click();
    QApplication::processEvents();
    return b.w.configMode == TTopoConfig::cfgProject;
  };
  const auto closeProject = [&] {
    b.rig.dialogs.answer(Dialogs::Answer::No);  // the radio's own edits are not the point here
    b.w.projectClose->click();
    QApplication::processEvents();
    return b.w.configMode == TTopoConfig::cfgLocal;
  };
  const auto stored = [&] {
    std::map<int, std::string> keys;
    IniFile ini(file);
    for (int reg = 30; reg <= 41; ++reg)
      keys[reg] = ini.readString("Project", "s" + std::to_string(reg), "(absent)");
    return keys;
  };
  const auto blocked = [](const std::map<int, std::string>& given) {
    std::map<int, std::string> all;
    for (int reg = 30; reg <= 41; ++reg) all[reg] = given.count(reg) ? given.at(reg) : "";
    return all;
  };
  TblockedFrequencies& dialog = b.rig.program->blockedFrequencies();

  // ---- The first "Blocked MHz" of the project shows the file's values, not the radio's.
  ASSERT_TRUE(load());
  b.rig.dialogs.clear();
  b.press(b.w.panel.Blocked);
  ASSERT_TRUE(dialog.visible());
  EXPECT_EQ(dialog.box(0).text(), "903.1");
  EXPECT_EQ(dialog.box(1).text(), "");
  EXPECT_EQ(dialog.box(5).text(), "926.0");
  b.retype(dialog.box(0), "");
  b.retype(dialog.box(1), "915");
  b.retype(dialog.box(2), "1");  // out of the band: said so, and emptied on leaving
  b.retype(dialog.box(11), "927.7");
  EXPECT_EQ(dialog.box(1).text(), "915.0");
  EXPECT_EQ(dialog.box(2).text(), "");
  EXPECT_EQ(b.rig.dialogs.texts(),
            std::vector<std::string>{"1 not in Range of 902.2 to 927.7 MHz"});
  b.rig.dialogs.clear();
  b.press(dialog.save);
  EXPECT_FALSE(dialog.visible());

  // ---- Set Radio sends the dialog's values as registers 30 to 41.
  const size_t before = b.rig.sim.commands().size();
  ASSERT_TRUE(b.saveAndSet()) << ::testing::PrintToString(b.rig.dialogs.texts());
  const auto writes = writesAfter(b.rig.sim, before);
  std::map<int, std::string> sent;
  for (int reg = 30; reg <= 41; ++reg) sent[reg] = writes.count(reg) ? writes.at(reg) : "?";
  EXPECT_EQ(sent, (std::map<int, std::string>{{30, "0"},
                                              {31, "9150"},
                                              {32, "0"},
                                              {33, "0"},
                                              {34, "0"},
                                              {35, "9260"},
                                              {36, "0"},
                                              {37, "0"},
                                              {38, "0"},
                                              {39, "0"},
                                              {40, "0"},
                                              {41, "9277"}}));

  // ---- Closing the project writes them as "s30" to "s41".
  ASSERT_TRUE(closeProject());
  EXPECT_EQ(stored(), blocked({{31, "915.0"}, {35, "926.0"}, {41, "927.7"}}));

  // ---- Loaded again: the file's values; a value forgotten in the dialog comes back from the
  // radio with the next Get, into the open dialog, and reaches the file at the next close.
  ASSERT_TRUE(load());
  b.press(b.w.panel.Blocked);
  EXPECT_EQ(dialog.box(1).text(), "915.0");
  EXPECT_EQ(dialog.box(11).text(), "927.7");
  b.retype(dialog.box(1), "");
  b.retype(dialog.box(11), "");
  b.press(dialog.save);
  b.press(b.w.panel.Blocked);
  ASSERT_TRUE(b.get());
  EXPECT_EQ(dialog.box(1).text(), "915.0");
  EXPECT_EQ(dialog.box(5).text(), "926.0");
  EXPECT_EQ(dialog.box(11).text(), "927.7");
  b.press(dialog.save);
  ASSERT_TRUE(closeProject());
  EXPECT_EQ(stored(), blocked({{31, "915.0"}, {35, "926.0"}, {41, "927.7"}}));
  ASSERT_EQ(b.rig.sim.stop(), 0);
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 30), "0");
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 31), "9150");
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 35), "9260");
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 41), "9277");
}

// A project's blocked frequency that the dialog cannot hold (the radio's own units "9027" where
// the file keeps MHz) is refused with a message naming it before anything is sent: never a 0
// that clears the radio's slot. Set Radio without opening the dialog sends the file's values.
TEST(BlockedFrequenciesDialog, AProjectValueTheDialogCannotHoldIsRefusedBeforeAnythingIsSent) {
  Bench b(1);
  ASSERT_TRUE(b.ready());
  QTemporaryDir folder;
  const std::filesystem::path file = folder.path().toStdString() + "/site.Z70";
  const auto load = [&](const std::string& blocked) {
    std::ofstream(file, std::ios::binary)
        << "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\n" << blocked
        << "[Radio7]\r\nRadio ID=7\r\nRadio Name=Hub\r\nRadio Mode=Master\r\n";
    b.rig.dialogs.choose(file.string());
    b.w.projectLoad->click();
    QApplication::processEvents();
    return b.w.configMode == TTopoConfig::cfgProject;
  };
  const auto closeProject = [&] {
    b.rig.dialogs.answer(Dialogs::Answer::No);
    b.w.projectClose->click();
    QApplication::processEvents();
  };
  TblockedFrequencies& dialog = b.rig.program->blockedFrequencies();

  // ---- Refused without the dialog opened, and again after it showed the value.
  ASSERT_TRUE(load("s30=9027\r\ns31=915.2\r\ns32=0\r\n"));
  for (bool opened : {false, true}) {
    SCOPED_TRACE(opened);
    if (opened) {
      b.press(b.w.panel.Blocked);
      ASSERT_TRUE(dialog.visible());
      EXPECT_EQ(dialog.box(0).text(), "9027");
      b.press(dialog.cancel);
    }
    b.rig.dialogs.clear();
    const size_t before = b.rig.sim.commands().size();
    b.press(b.w.panel.ok);
    ASSERT_EQ(b.rig.dialogs.texts().size(), 1u) << ::testing::PrintToString(b.rig.dialogs.texts());
    const std::string said = b.rig.dialogs.texts()[0];
    EXPECT_NE(said.find("Blocked frequency 1 (s30): \"9027\""), std::string::npos) << said;
    EXPECT_NE(said.find("Blocked frequency 3 (s32): \"0\""), std::string::npos) << said;
    EXPECT_EQ(said.find("(s31)"), std::string::npos) << said;
    EXPECT_FALSE(b.rig.waitFor([&] { return b.rig.sim.commands().size() > before; },
                               std::chrono::milliseconds(300)));
    EXPECT_TRUE(b.w.panel.ok.enabled());
  }
  // ---- Corrected in the dialog: the frequencies the user sees reach the radio.
  b.press(b.w.panel.Blocked);
  b.retype(dialog.box(0), "902.7");
  b.retype(dialog.box(2), "");
  b.press(dialog.save);
  size_t before = b.rig.sim.commands().size();
  ASSERT_TRUE(b.saveAndSet()) << ::testing::PrintToString(b.rig.dialogs.texts());
  auto writes = writesAfter(b.rig.sim, before);
  EXPECT_EQ(writes[30], "9027");
  EXPECT_EQ(writes[31], "9152");
  EXPECT_EQ(writes[32], "0");
  closeProject();
  EXPECT_EQ(IniFile(file).readString("Project", "s30", "(absent)"), "902.7");

  // ---- A well-formed project, the dialog never opened: Set Radio sends the file's values.
  ASSERT_TRUE(load("s30=903.1\r\ns41=927.7\r\n"));
  before = b.rig.sim.commands().size();
  ASSERT_TRUE(b.set()) << ::testing::PrintToString(b.rig.dialogs.texts());
  writes = writesAfter(b.rig.sim, before);
  EXPECT_EQ(writes[30], "9031");
  EXPECT_EQ(writes[31], "0");
  EXPECT_EQ(writes[41], "9277");
  closeProject();
  ASSERT_EQ(b.rig.sim.stop(), 0);
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 30), "9031");
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 41), "9277");
}

// The PC's time as the clock box shows it, this minute or the one before (a minute may turn
// between the showing and the check).
bool pcTimeNow(const std::string& shown) {
  const auto now = std::chrono::system_clock::now();
  return shown == hoursMinutes(now) || shown == hoursMinutes(now - std::chrono::minutes(1));
}

TEST(IoExpansionDialog, SettingsOfATypeZeroRadioReachRegisters100To114AndComeBack) {
  Bench b(0);
  ASSERT_TRUE(b.ready());
  ASSERT_TRUE(b.get());
  Tqvez70sRegs& dialog = b.rig.program->ioDialog();
  ASSERT_TRUE(b.w.panel.qvez70Setup.enabled());
  b.press(b.w.panel.qvez70Setup);
  ASSERT_TRUE(dialog.visible());
  expectDialogTitleBar(b.widget(dialog.plcAddress)->window());
  EXPECT_EQ(dialog.caption(), b.w.brand().ioDialogCaption);
  // What the radio holds.
  EXPECT_EQ(dialog.emulationMode.itemIndex(), 2);
  EXPECT_EQ(dialog.plcAddress.text(), "17");
  EXPECT_EQ(dialog.mainSerialPort.text(), "485");
  // The PC clock is ticked: the clock box shows the PC's time, which is what a write sends.
  EXPECT_TRUE(dialog.usePCClock.checked());
  EXPECT_TRUE(pcTimeNow(dialog.currentTime.text())) << dialog.currentTime.text();
  EXPECT_TRUE(b.widget(dialog.currentTime)->property("readOnly").toBool());
  EXPECT_EQ(dialog.startTime.text(), "07:30");

  // A PLC address out of range, left with the mouse, is caught before it can be written.
  b.retype(dialog.plcAddress, "300");
  QTest::mouseClick(b.widget(dialog.onTimer), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(b.rig.dialogs.texts(),
            std::vector<std::string>{"PLC Address: 300 is too high. Range is 0-255"});
  EXPECT_EQ(dialog.plcAddress.text(), "255");
  b.rig.dialogs.clear();

  b.choose(dialog.emulationMode, 3);
  b.retype(dialog.plcAddress, "42");
  b.retype(dialog.mainSerialPort, "422");
  b.choose(dialog.sleepMode, 2);
  b.retype(dialog.startTime, "2115");  // the colon is the box's own
  b.retype(dialog.onTimer, "30");
  b.retype(dialog.offTimer, "60000");
  qobject_cast<QAbstractButton*>(b.widget(dialog.usePCClock))->click();
  ASSERT_FALSE(dialog.usePCClock.checked());
  EXPECT_EQ(dialog.currentTime.text(), "12:34");  // the radio's clock, as read
  b.retype(dialog.currentTime, "0809");
  EXPECT_EQ(dialog.startTime.text(), "21:15");
  EXPECT_EQ(dialog.currentTime.text(), "08:09");
  EXPECT_TRUE(b.rig.dialogs.texts().empty()) << ::testing::PrintToString(b.rig.dialogs.texts());
  b.press(dialog.save);
  EXPECT_FALSE(dialog.visible());

  const size_t before = b.rig.sim.commands().size();
  ASSERT_TRUE(b.set());
  const auto writes = writesAfter(b.rig.sim, before);
  std::map<int, std::string> io;
  for (int reg : {100, 101, 102, 110, 111, 112, 113, 114})
    io[reg] = writes.count(reg) ? writes.at(reg) : "?";
  EXPECT_EQ(io, (std::map<int, std::string>{{100, "3"},
                                            {101, "42"},
                                            {102, "422"},
                                            {110, "2"},
                                            {111, "08:09"},
                                            {112, "21:15"},
                                            {113, "30"},
                                            {114, "60000"}}));

  // Defaults in the dialog, then a read: the radio's settings come back into it.
  b.press(b.w.panel.qvez70Setup);
  b.press(dialog.defaults);
  EXPECT_EQ(dialog.plcAddress.text(), "0");
  ASSERT_TRUE(b.get());
  EXPECT_EQ(dialog.emulationMode.itemIndex(), 3);
  EXPECT_EQ(dialog.plcAddress.text(), "42");
  EXPECT_TRUE(dialog.plcAddress.enabled());
  EXPECT_EQ(dialog.mainSerialPort.text(), "422");
  EXPECT_EQ(dialog.sleepMode.itemIndex(), 2);
  EXPECT_TRUE(pcTimeNow(dialog.currentTime.text())) << dialog.currentTime.text();
  qobject_cast<QAbstractButton*>(b.widget(dialog.usePCClock))->click();
  EXPECT_EQ(dialog.currentTime.text(), "08:09");
  EXPECT_EQ(dialog.startTime.text(), "21:15");
  EXPECT_EQ(dialog.onTimer.text(), "30");
  EXPECT_EQ(dialog.offTimer.text(), "60000");
  ASSERT_EQ(b.rig.sim.stop(), 0);
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 101), "42");
  EXPECT_EQ(b.rig.sim.dumpValue(kSlot, 114), "60000");
}

// Esc in the dialog: in a box holding an edit it undoes the edit; anywhere else (a selector, a
// box with nothing to undo) it closes the dialog, which keeps what it shows.
TEST(IoExpansionDialog, EscUndoesABoxEditThenClosesTheDialog) {
  Bench b(0);
  ASSERT_TRUE(b.ready());
  ASSERT_TRUE(b.get());
  Tqvez70sRegs& dialog = b.rig.program->ioDialog();
  b.press(b.w.panel.qvez70Setup);
  ASSERT_TRUE(dialog.visible());
  b.retype(dialog.onTimer, "45");
  QWidget* onTimer = b.widget(dialog.onTimer);
  QTest::keyClick(onTimer, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(dialog.visible());
  EXPECT_EQ(dialog.onTimer.text(), "20");  // as read from the radio
  QTest::keyClick(onTimer, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(dialog.visible());
  EXPECT_FALSE(b.widget(dialog.save)->window()->isVisible());

  // From a selector.
  b.press(b.w.panel.qvez70Setup);
  ASSERT_TRUE(dialog.visible());
  auto radios = qobject_cast<QGroupBox*>(b.widget(dialog.sleepMode))->findChildren<QRadioButton*>();
  ASSERT_FALSE(radios.empty());
  b.activate(dialog.sleepMode);
  radios[0]->setFocus();
  QTest::keyClick(radios[0], Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(dialog.visible());
  EXPECT_TRUE(b.rig.dialogs.texts().empty()) << ::testing::PrintToString(b.rig.dialogs.texts());
  ASSERT_EQ(b.rig.sim.stop(), 0);
}

std::vector<std::string> fileLines(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(all.substr(start, end - start));
  EXPECT_EQ(start, all.size()) << "every line ends with CR LF";
  return lines;
}

TEST(LogFile, SwitchedOnItRecordsWhatTheTerminalSendsInTheLogPathFolder) {
  Bench b(1);
  ASSERT_TRUE(b.ready());
  QTemporaryDir logs;
  const std::string key = b.w.brand().settingsKey;
  {
    // The machine-wide settings, as an administrator leaves them.
    QSettings machine(b.rig.settings->fileFor(key, false), QSettings::IniFormat);
    machine.setValue("LogPath", logs.path());
  }
  const std::filesystem::path cwd = std::filesystem::current_path();

  // The item is hidden, so no click reaches it; its handler works all the same.
  ASSERT_FALSE(b.w.LogFile->visible());
  b.w.LogFileClick();
  EXPECT_TRUE(b.w.LogFile->checked());
  b.w.terminalWindow->click();
  Tterminal& term = b.rig.program->terminalWindow();
  auto* input = qobject_cast<QLineEdit*>(b.widget(term.input));
  ASSERT_NE(input, nullptr);
  for (const char* line : {"+++", "ATI"}) {
    const size_t shownLines = term.termScreen.lines().size();
    input->setFocus();
    QTest::keyClicks(input, line);
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(b.rig.waitFor([&] {
      const auto l = term.termScreen.lines();
      return l.size() > shownLines && l.back().find(" > OK") != std::string::npos;
    }));
  }
  b.w.LogFileClick();  // off: nothing more is written
  EXPECT_FALSE(b.w.LogFile->checked());
  input->setFocus();
  QTest::keyClicks(input, "ATH");
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(b.rig.waitFor([&] { return b.rig.sim.commands().size() == 3; }));

  const std::filesystem::path file = b.rig.program->logFile().currentFile();
  EXPECT_EQ(file.parent_path(), std::filesystem::path(logs.path().toStdString()));
  EXPECT_TRUE(
      std::regex_match(file.filename().string(), std::regex(R"(PlantWave\.[A-Za-z]+\.  1\.log)")))
      << file;
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  EXPECT_EQ(QDir(logs.path()).entryList(QDir::Files).size(), 1);

  const auto lines = fileLines(file);
  ASSERT_EQ(lines.size(), 3u);
  // Date and time with the C locale's separators, milliseconds, then two blanks.
  const std::regex stamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )");
  std::vector<std::string> rest;
  for (const std::string& l : lines) {
    ASSERT_GE(l.size(), 24u);
    EXPECT_TRUE(std::regex_match(l.substr(0, 24), stamp)) << l;
    rest.push_back(l.substr(24));
  }
  // The count is the number of reply lines received so far.
  EXPECT_EQ(rest, (std::vector<std::string>{
                      " P          1 PlantWave revision 2.10 [Build: 5931] on 2004/05/17 at 09:55",
                      " i          0 Send(): +++", " i          1 Send(): ATI"}));
}

}  // namespace
}  // namespace z70::test
