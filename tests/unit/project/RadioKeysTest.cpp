/*
 * Checks the link between the keys of a radio's section and the window's controls, in both
 * directions and mostly from tables. A read case puts a section "Radio7", opens the project and
 * lets an observer turn the controls into one string; a write case changes one control, saves a
 * new radio and reads one key back. All cases of a table share one window, so each closes its
 * project before the next file is put. The remaining tests cover the order of keys, a full round
 * trip, and the type and master mark of the radio object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "unit/project/ProjectFixture.h"

namespace z70::test {
namespace {

// What the panel (or the I/O expansion values) shows for one key after the radio is read.
using Observe = std::function<std::string(TestWindow&, const Tradio&)>;

// This is the panel's text, which need not match the slot: section "Radio7" with "Radio ID=12"
// shows 12.
const Observe radioIDField = [](TestWindow& w, const Tradio&) { return w.panel.radioID.text(); };
// The name is kept in the panel and in the radio object; joining both lets one comparison catch a
// read that fills only one of them.
const Observe nameField = [](TestWindow& w, const Tradio& r) {
  return w.panel.radioName.text() + "|" + r.radioName;
};
// Joins the selector's entry, the radio's master flag and its image number. In "Master master
// image 3" the first word comes from the selector and the second from the flag.
const Observe mode = [](TestWindow& w, const Tradio& r) {
  return shown(w.panel.radioMode) + (r.isMaster ? " master" : "") + " image " +
         std::to_string(r.modeImage());
};
// The entries differ from the file's words: "Yes" is shown as "Allowed" and "No" as "Master ID".
const Observe roaming = [](TestWindow& w, const Tradio&) { return shown(w.panel.roaming); };
const Observe masterID = [](TestWindow& w, const Tradio&) { return w.panel.masterID.text(); };
const Observe retries = [](TestWindow& w, const Tradio&) { return w.panel.retries.text(); };
const Observe routing = [](TestWindow& w, const Tradio&) { return shown(w.panel.protocol); };
const Observe buffer = [](TestWindow& w, const Tradio&) { return shown(w.panel.bufferMode); };
// Number and entry are both given because they can part: a type 2 radio shows the entry of type 1.
const Observe type = [](TestWindow& w, const Tradio& r) {
  return std::to_string(r.radioType) + " " + shown(w.panel.radioType);
};
const Observe baud = [](TestWindow& w, const Tradio&) { return w.panel.baudRate.text(); };
const Observe dataBits = [](TestWindow& w, const Tradio&) { return shown(w.panel.dataBits); };
const Observe stopBits = [](TestWindow& w, const Tradio&) { return shown(w.panel.stopBits); };
const Observe parity = [](TestWindow& w, const Tradio&) { return shown(w.panel.parity); };
const Observe handshake = [](TestWindow& w, const Tradio&) { return shown(w.panel.handShaking); };
// Emulation, sleep mode and the I/O texts live in the I/O expansion values, not in the panel.
const Observe emulation = [](TestWindow& w, const Tradio&) {
  return shown(w.ioValues.emulationMode);
};
const Observe sleepMode = [](TestWindow& w, const Tradio&) { return shown(w.ioValues.sleepMode); };
// Order of the parts: serial port, PLC address, start time, ON time, OFF time. The expected
// strings in the table follow it.
const Observe ioTexts = [](TestWindow& w, const Tradio&) {
  const TioExpansionValues& io = w.ioValues;
  return io.mainSerialPort.text() + "|" + io.plcAddress.text() + "|" + io.startTime.text() + "|" +
         io.onTimer.text() + "|" + io.offTimer.text();
};

// A case for an absent key still carries some other key, mostly "Retries=3", because a section
// without any key does not count as a radio and there would be nothing to observe.
struct ReadCase {
  const char* name;
  const char* keys;  // the lines of section "Radio7" (CRLF each)
  // Points to one of the observers above, so the table stores no copies of the function objects.
  const Observe* observe;
  const char* expected;
};

// A type key other than the two names makes a type 0 radio, whose I/O keys are read.
const ReadCase kReadCases[] = {
    {"radio ID absent: the slot", "Retries=3\r\n", &radioIDField, "7"},
    {"radio ID present", "Radio ID=12\r\n", &radioIDField, "12"},
    {"name absent: not named yet", "Retries=3\r\n", &nameField, "...|..."},
    {"name present", "Radio Name=Pump 4\r\n", &nameField, "Pump 4|Pump 4"},
    {"mode absent: Slave", "Retries=3\r\n", &mode, "Slave image 4"},
    {"mode Slave", "Radio Mode=Slave\r\n", &mode, "Slave image 4"},
    {"mode Repeater", "Radio Mode=Repeater\r\n", &mode, "Repeater image 5"},
    {"mode Master", "Radio Mode=Master\r\n", &mode, "Master master image 3"},
    {"mode in lower case reads as Master", "Radio Mode=slave\r\n", &mode, "Master master image 3"},
    {"mode \"master\" in lower case", "Radio Mode=master\r\n", &mode, "Master master image 3"},
    {"mode in quotes", "Radio Mode=\"Slave\"\r\n", &mode, "Slave image 4"},
    {"roaming absent: Allowed", "Retries=3\r\n", &roaming, "Allowed"},
    {"roaming No", "Roaming=No\r\n", &roaming, "Master ID"},
    {"roaming other text", "Roaming=YES\r\n", &roaming, "Master ID"},
    {"master ID absent", "Retries=3\r\n", &masterID, "0"},
    {"master ID present", "Master ID=17\r\n", &masterID, "17"},
    {"retries absent", "Radio ID=7\r\n", &retries, "10"},
    {"retries present", "Retries=3\r\n", &retries, "3"},
    {"auto-routing absent", "Retries=3\r\n", &routing, "Disable"},
    {"auto-routing DF1", "Auto-Routing=Allen Bradley DF1\r\n", &routing, "Allen Bradley DF1"},
    {"auto-routing other text", "Auto-Routing=none\r\n", &routing, "MODBUS RTU"},
    {"buffer absent", "Retries=3\r\n", &buffer, "Character"},
    {"buffer other text", "Buffer Mode=Char\r\n", &buffer, "Packet"},
    {"type key absent: type 1", "Retries=3\r\n", &type, "1 WQ(D)-Z70"},
    {"type key type 1's name", "Radio Model=WQ(D)-Z70\r\n", &type, "1 WQ(D)-Z70"},
    {"type key empty: type 2, shown as the second entry", "Radio Model=\r\n", &type, "2 WQ(D)-Z70"},
    {"type key \"\" is empty too", "Radio Model=\"\"\r\n", &type, "2 WQ(D)-Z70"},
    {"type key type 0's name", "Radio Model=WQX-Z70\r\n", &type, "0 WQX-Z70"},
    {"type key other text: type 0", "Radio Model=IOEX-KT\r\n", &type, "0 WQX-Z70"},
    {"baud absent", "Retries=3\r\n", &baud, "9600"},
    {"baud present", "Baud rate=19200\r\n", &baud, "19200"},
    {"data bits absent: 8", "Retries=3\r\n", &dataBits, "8"},
    {"data bits 7", "Data Bits=7\r\n", &dataBits, "7"},
    {"data bits 9: 7", "Data Bits=9\r\n", &dataBits, "7"},
    {"data bits not a number: the default 8", "Data Bits=x\r\n", &dataBits, "8"},
    {"stop bits absent: 1", "Retries=3\r\n", &stopBits, "1"},
    {"stop bits 2", "Stop Bits=2\r\n", &stopBits, "2"},
    {"stop bits 3: 2", "Stop Bits=3\r\n", &stopBits, "2"},
    {"parity absent", "Retries=3\r\n", &parity, "None"},
    {"parity Even", "Parity=Even\r\n", &parity, "Even"},
    {"parity other text: Odd", "Parity=none\r\n", &parity, "Odd"},
    {"handshaking absent", "Retries=3\r\n", &handshake, "None"},
    {"handshaking Yes", "Handshaking=Yes\r\n", &handshake, "Hardware"},
    {"handshaking other text", "Handshaking=no\r\n", &handshake, "Hardware"},
    {"emulation absent", "Radio Model=WQX-Z70\r\n", &emulation, "No Emulation (Radio Only)"},
    {"emulation Modicon", "Radio Model=WQX-Z70\r\nEmulation Mode=Modicon PLC\r\n", &emulation,
     "Modicon PLC"},
    {"emulation other text", "Radio Model=WQX-Z70\r\nEmulation Mode=PLC\r\n", &emulation,
     "Allen Bradley PLC"},
    {"sleep absent", "Radio Model=WQX-Z70\r\n", &sleepMode, "Off"},
    {"sleep wake-up", "Radio Model=WQX-Z70\r\nSleep Mode=Wakeup on PLC poll\r\n", &sleepMode,
     "Wakeup on PLC poll"},
    {"sleep other text", "Radio Model=WQX-Z70\r\nSleep Mode=off\r\n", &sleepMode, "Programmable"},
    {"I/O texts absent", "Radio Model=WQX-Z70\r\n", &ioTexts, "RS232|0|06:00|10|100"},
    {"I/O texts present",
     "Radio Model=WQX-Z70\r\nMain Serial Port=485\r\nPLC Address=9\r\nStart Time=07:30\r\n"
     "Radio ON Time=5\r\nRadio OFF Time=50\r\n",
     &ioTexts, "485|9|07:30|5|50"},
    {"I/O keys of a type 1 radio are not read",
     "Main Serial Port=485\r\nPLC Address=9\r\nEmulation Mode=Modicon PLC\r\n", &ioTexts,
     "422|5|01:00|1|2"},
};

TEST_F(ProjectTest, EveryRadioKeyReadsWithItsDefaultAndItsOddCases) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    put(program() + "[Radio7]\r\n" + c.keys);
    // I/O values a read must replace (or, for a type 1 radio, leave).
    window_.ioValues.mainSerialPort.setText("422");
    // The markers differ from the defaults (5 against 0, 01:00 against 06:00, 1 against 10, 2
    // against 100). A value the read leaves alone is therefore visible, and the type 1 case
    // expects exactly these markers back.
    window_.ioValues.plcAddress.setText("5");
    window_.ioValues.startTime.setText("01:00");
    window_.ioValues.onTimer.setText("1");
    window_.ioValues.offTimer.setText("2");
    Tproject& p = open();
    // The slot comes from the section's name, so the radio is found under 7 even in the case where
    // "Radio ID" says 12.
    Tradio* r = p.radio(7);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*c.observe)(window_, *r), c.expected);
    // Closing writes the group keys to the file. Done here, those writes cannot end up in the file
    // that the next case puts.
    project_.reset();
  }
}

TEST_F(ProjectTest, HeaderWithoutKeysCountsAsAbsent) {
  // The note is a comment line and not a key, so "Radio7" is a bare header.
  put(program() + "[Radio7]\r\n; a note\r\n[Radio8]\r\nRetries=1\r\n");
  Tproject& p = open();
  // The project and the section query agree that there is no radio 7, and the poll list below
  // leaves it out as well.
  EXPECT_EQ(p.radio(7), nullptr);
  EXPECT_FALSE(p.radioSectionExists(7));
  EXPECT_NE(p.radio(8), nullptr);
  EXPECT_EQ(p.getPollArray(), (TpollArray{{8, 1}}));
}

// The panel as a save sees it; each case changes one control.
struct WriteCase {
  const char* name;
  // Runs after addRadio and before saveRadio, since the save takes its values from the controls as
  // they stand at that moment.
  std::function<void(TestWindow&)> set;
  const char* key;
  const char* expected;  // nullptr: the key is not in the section
};

// The numbers are positions in the selectors: mode 0, 1, 2 is Master, Slave, Repeater, and
// protocol 1 is MODBUS RTU, 2 DF1. They are not the numbers a radio reports, where protocol 7
// means MODBUS RTU. Position -1 means nothing is selected: data bits then become 7 and parity
// "Odd", while an unselected type leaves out both the type key and the I/O keys.
const WriteCase kWriteCases[] = {
    {"mode Master", [](TestWindow& w) { w.panel.radioMode.setItemIndex(0); }, "Radio Mode",
     "Master"},
    {"mode Slave", [](TestWindow& w) { w.panel.radioMode.setItemIndex(1); }, "Radio Mode", "Slave"},
    {"mode Repeater", [](TestWindow& w) { w.panel.radioMode.setItemIndex(2); }, "Radio Mode",
     "Repeater"},
    {"roaming Allowed", [](TestWindow& w) { w.panel.roaming.setItemIndex(0); }, "Roaming", "Yes"},
    {"roaming Master ID", [](TestWindow& w) { w.panel.roaming.setItemIndex(1); }, "Roaming", "No"},
    {"routing DF1", [](TestWindow& w) { w.panel.protocol.setItemIndex(2); }, "Auto-Routing",
     "Allen Bradley DF1"},
    {"routing MODBUS", [](TestWindow& w) { w.panel.protocol.setItemIndex(1); }, "Auto-Routing",
     "MODBUS RTU"},
    {"buffer Packet", [](TestWindow& w) { w.panel.bufferMode.setItemIndex(1); }, "Buffer Mode",
     "Packet"},
    {"baud rate without the list's blanks",
     [](TestWindow& w) { w.panel.baudRate.setText("  19200"); }, "Baud rate", "19200"},
    {"data bits 7", [](TestWindow& w) { w.panel.dataBits.setItemIndex(0); }, "Data Bits", "7"},
    {"data bits none: 7", [](TestWindow& w) { w.panel.dataBits.setItemIndex(-1); }, "Data Bits",
     "7"},
    {"stop bits 2", [](TestWindow& w) { w.panel.stopBits.setItemIndex(1); }, "Stop Bits", "2"},
    {"parity Even", [](TestWindow& w) { w.panel.parity.setItemIndex(1); }, "Parity", "Even"},
    {"parity none selected: Odd", [](TestWindow& w) { w.panel.parity.setItemIndex(-1); }, "Parity",
     "Odd"},
    {"handshaking Hardware", [](TestWindow& w) { w.panel.handShaking.setItemIndex(1); },
     "Handshaking", "Yes"},
    {"type 0 writes its name", [](TestWindow& w) { w.panel.radioType.setItemIndex(0); },
     "Radio Model", "WQX-Z70"},
    {"type 0 writes the I/O keys", [](TestWindow& w) { w.panel.radioType.setItemIndex(0); },
     "Sleep Mode", "Off"},
    {"no type selected: no type key", [](TestWindow& w) { w.panel.radioType.setItemIndex(-1); },
     "Radio Model", nullptr},
    {"no type selected: no I/O key", [](TestWindow& w) { w.panel.radioType.setItemIndex(-1); },
     "PLC Address", nullptr},
    {"type 1: no I/O key", [](TestWindow& w) { w.panel.radioType.setItemIndex(1); },
     "Emulation Mode", nullptr},
};

TEST_F(ProjectTest, EveryRadioKeyWritesTheTextOfItsControl) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    put(program());
    Tproject& p = open();
    // The radio is new and has no section yet; the save creates "Radio3".
    Tradio& r = p.addRadio(3);
    c.set(window_);
    ASSERT_TRUE(p.saveRadio(r));
    IniFile ini(path());
    // A null pointer asks for the key to be absent. The read's fallback text "(absent)" tells that
    // apart from a key with an empty value.
    if (c.expected)
      EXPECT_EQ(ini.readString("Radio3", c.key, "(absent)"), c.expected);
    else
      EXPECT_EQ(ini.readString("Radio3", c.key, "(absent)"), "(absent)");
    project_.reset();
    // Each case overwrites the same file, and the fixture's TearDown would hand on only the last
    // one. The copy is taken after the close so that it includes the group keys.
    keepForPeerCheck(path());
  }
}

TEST_F(ProjectTest, SaveWritesTheSectionInFileOrder) {
  put(program());
  Tproject& p = open();
  Tradio& r = p.addRadio(5);
  // The save takes the section's number from the panel, so the panel has to name the same ID as
  // the radio.
  window_.panel.radioID.setText("5");
  // The name is set on the radio object and not in the panel, and "Tank" in the file shows that
  // the save takes it from there.
  r.radioName = "Tank";
  window_.panel.radioMode.setItemIndex(0);
  // Type 0, so that the I/O keys are written too and their place among the others can be checked.
  window_.panel.radioType.setItemIndex(0);
  // Entry 3 is "Allen Bradley PLC"; entry 2 of the sleep mode in the next line is "Programmable".
  window_.ioValues.emulationMode.setItemIndex(3);
  window_.ioValues.sleepMode.setItemIndex(2);
  ASSERT_TRUE(p.saveRadio(r));
  // Saving with the mode Master sets the mark. The last test shows that saving as Slave does not
  // take it away.
  EXPECT_TRUE(r.isMaster);
  // The I/O keys stand between "Radio Model" and "Baud rate". There is no "Project" section,
  // because the project has not been closed yet.
  EXPECT_EQ(get(), program() +
                       "[Radio5]\r\nRadio ID=5\r\nRadio Name=Tank\r\nRadio Mode=Master\r\n"
                       "Roaming=Yes\r\nMaster ID=0\r\nRetries=10\r\nAuto-Routing=Disable\r\n"
                       "Buffer Mode=Character\r\nRadio Model=WQX-Z70\r\n"
                       "Emulation Mode=Allen Bradley PLC\r\nMain Serial Port=232\r\n"
                       "Sleep Mode=Programmable\r\nPLC Address=0\r\nStart Time=06:00\r\n"
                       "Radio ON Time=10\r\nRadio OFF Time=100\r\nBaud rate=9600\r\n"
                       "Data Bits=8\r\nStop Bits=1\r\nParity=None\r\nHandshaking=No\r\n");
}

TEST_F(ProjectTest, SavedRadioReadsBackAsItWasSaved) {
  put(program());
  Tproject& p = open();
  Tradio& r = p.addRadio(9);
  window_.panel.radioID.setText("9");
  r.radioName = "Well 2";
  // From here on each control gets a value other than its read default: Repeater instead of Slave,
  // 33 retries instead of 10, 4800 baud instead of 9600. A key lost on the way would come back as
  // the default and fail below.
  window_.panel.radioMode.setItemIndex(2);
  window_.panel.roaming.setItemIndex(1);
  window_.panel.masterID.setText("4");
  window_.panel.retries.setText("33");
  window_.panel.protocol.setItemIndex(1);
  window_.panel.bufferMode.setItemIndex(1);
  window_.panel.baudRate.setText("4800");
  window_.panel.dataBits.setItemIndex(0);
  window_.panel.stopBits.setItemIndex(1);
  // Entry 2 is "Odd"; the entries before it are "None" and "Even".
  window_.panel.parity.setItemIndex(2);
  window_.panel.handShaking.setItemIndex(1);
  ASSERT_TRUE(p.saveRadio(r));
  // The first project is closed before the file is opened again, so the values below come from the
  // disk and not from the old radio object.
  project_.reset();
  window_.panel.radioMode.setItemIndex(0);  // the read must set everything again
  Tproject& again = open();
  ASSERT_NE(again.radio(9), nullptr);
  EXPECT_EQ(window_.panel.radioName.text(), "Well 2");
  EXPECT_EQ(shown(window_.panel.radioMode), "Repeater");
  EXPECT_EQ(shown(window_.panel.roaming), "Master ID");
  EXPECT_EQ(window_.panel.masterID.text(), "4");
  EXPECT_EQ(window_.panel.retries.text(), "33");
  EXPECT_EQ(shown(window_.panel.protocol), "MODBUS RTU");
  EXPECT_EQ(shown(window_.panel.bufferMode), "Packet");
  EXPECT_EQ(window_.panel.baudRate.text(), "4800");
  EXPECT_EQ(shown(window_.panel.dataBits), "7");
  EXPECT_EQ(shown(window_.panel.stopBits), "2");
  EXPECT_EQ(shown(window_.panel.parity), "Odd");
  EXPECT_EQ(shown(window_.panel.handShaking), "Hardware");
}

TEST_F(ProjectTest, SavingATypeZeroRadioAsTypeOneDeletesOnlyEmulationMode) {
  // A type 0 radio with its type key and all seven I/O keys, so that it can be seen which of them
  // a save as type 1 takes out.
  put(program() +
      "[Radio2]\r\nRadio Model=WQX-Z70\r\nEmulation Mode=Modicon PLC\r\nMain Serial Port=485\r\n"
      "Sleep Mode=Off\r\nPLC Address=3\r\nStart Time=06:00\r\nRadio ON Time=10\r\n"
      "Radio OFF Time=100\r\n");
  Tproject& p = open();
  Tradio& r = *p.radio(2);
  EXPECT_EQ(r.radioType, 0);
  // The save goes by the selector, not by the type stored in the radio, which is still 0.
  window_.panel.radioType.setItemIndex(1);
  ASSERT_TRUE(p.saveRadio(r));
  IniFile ini(path());
  EXPECT_EQ(ini.readString("Radio2", "Emulation Mode", "(absent)"), "(absent)");
  EXPECT_EQ(ini.readString("Radio2", "Radio Model", ""), "WQ(D)-Z70");
  // The other six I/O keys stay in the file. They have no effect there as long as the type key
  // names type 1, because a read then skips the I/O keys.
  for (const char* key : {"Main Serial Port", "Sleep Mode", "PLC Address", "Start Time",
                          "Radio ON Time", "Radio OFF Time"})
    EXPECT_NE(ini.readString("Radio2", key, "(absent)"), "(absent)") << key;
  // The object and the file now disagree: a new open would make this radio type 1, from the "Radio
  // Model" just written.
  EXPECT_EQ(r.radioType, 0);  // a save does not change the radio's type
}

TEST_F(ProjectTest, MasterMarkStaysUntilARadioReportsItsMode) {
  put(program() + "[Radio1]\r\nRadio Mode=Master\r\n");
  Tproject& p = open();
  Tradio& r = *p.radio(1);
  EXPECT_TRUE(r.isMaster);
  // Entry 1 is "Slave". The save writes that to the file, but the mark in the radio object stays.
  window_.panel.radioMode.setItemIndex(1);
  ASSERT_TRUE(p.saveRadio(r));
  EXPECT_TRUE(r.isMaster);
  // What the radio itself reports does clear the mark, and at once: the check follows without a
  // flush of the waiting reply.
  ASSERT_TRUE(p.storeReply(1, pnRadioMode, 0, "SLAVE"));
  EXPECT_FALSE(r.isMaster);
}

}  // namespace
}  // namespace z70::test
