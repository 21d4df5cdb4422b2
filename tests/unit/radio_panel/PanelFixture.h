#pragma once

// A small form that owns the parameter panel's controls with the window's entries, the I/O
// expansion values, scripted dialogs, a fixed clock and a recording project, and wires the
// panel logic onto them.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ScriptedDialogs.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "radio/FormValues.h"
#include "radio/IoExpansionValues.h"
#include "radio/PanelTexts.h"
#include "radio/ParmEditor.h"

namespace z70::test {

// 2024-03-05 12:34:56 UTC; the tests run with TZ=UTC.
class FixedClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1709642096));
  }
  std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
  void sleepFor(std::chrono::milliseconds) const override {}
};

// Records what the panel asks of the project; answers from its fields.
class RecordingProject : public TpanelProject {
 public:
  std::optional<TpollEntry> current;
  std::vector<int32_t> listed;  // radio IDs the list rows show
  bool showsRadio = true;       // storeValue's answer
  TpollArray pollArray;
  std::array<std::string, blockedFrequencyCount> blocked{};
  std::vector<std::string> calls;

  bool storeValue(int32_t parmNo, int32_t value, const std::string& text) override {
    calls.push_back("store " + std::to_string(parmNo) + " " + std::to_string(value) + " " + text);
    return showsRadio;
  }
  void discoverRadioName(int32_t radioID, const std::string& text, int32_t type) override {
    calls.push_back("discover " + std::to_string(radioID) + " " + text + " " +
                    std::to_string(type));
  }
  void rejectRadioID(const std::string& text) override { calls.push_back("reject " + text); }
  std::optional<TpollEntry> currentRadio() const override { return current; }
  bool listShowsRadioID(int32_t id) const override {
    return std::find(listed.begin(), listed.end(), id) != listed.end();
  }
  void renumberRadio() override { calls.push_back("renumber"); }
  void setCurrentRadioName(const std::string& name) override { calls.push_back("name " + name); }
  void setCurrentRadioType(int32_t type) override {
    calls.push_back("type " + std::to_string(type));
  }
  void showRadioMode(int32_t position) override {
    calls.push_back("mode " + std::to_string(position));
  }
  void setTreeImage(int32_t image) override { calls.push_back("tree " + std::to_string(image)); }
  void selectRadioForWrite(int32_t radioID) override {
    calls.push_back("select " + std::to_string(radioID));
  }
  TpollArray getPollArray() const override { return pollArray; }
  std::array<std::string, blockedFrequencyCount> readBlockedValues() const override {
    return blocked;
  }
};

class PanelForm : public Form {
 public:
  PanelForm() : Form("TTopoConfig") {
    for (Control* ctl : std::initializer_list<Control*>{
             &groupID,   &securityID,      &rfband,     &flushTime,   &repeaters,  &reTXBroadcasts,
             &Blocked,   &radioParameters, &radioID,    &radioName,   &retries,    &baudRate,
             &radioMode, &protocol,        &roaming,    &masterID,    &radioType,  &qvez70Setup,
             &dataBits,  &stopBits,        &parity,     &handShaking, &bufferMode, &defaults,
             &ok,        &newRadio,        &activeGroup})
      add(*ctl);
    rfband.setItems({"1", "2", "3", "4"});
    baudRate.setItems(
        {"    300", "    600", "  1200", "  2400", "  4800", "  9600", "19200", "38400"});
    repeaters.setItems({"Yes", "No"});
    reTXBroadcasts.setItems({"Yes", "No"});
    radioMode.setItems({"Master", "Slave", "Repeater"});
    protocol.setItems({"Disable", "MODBUS RTU", "Allen Bradley DF1"});
    roaming.setItems({"Allowed", "Master ID"});
    radioType.setItems({"QVE Z70", "QV(D) Z70 V2"});
    dataBits.setItems({"7", "8"});
    stopBits.setItems({"1", "2"});
    parity.setItems({"None", "Even", "Odd"});
    handShaking.setItems({"None", "Hardware"});
    bufferMode.setItems({"Character", "Packet"});
    newRadio.setCaption("New &Radio");
    newRadio.setVisible(false);
  }

  Edit groupID{"groupID"}, securityID{"securityID"}, flushTime{"flushTime"};
  ComboBox rfband{"rfband"};
  RadioGroup repeaters{"repeaters"}, reTXBroadcasts{"reTXBroadcasts"};
  Button Blocked{"Blocked"};
  GroupBox radioParameters{"radioParameters"};
  Edit radioID{"radioID"}, radioName{"radioName"}, retries{"retries"}, masterID{"masterID"};
  ComboBox baudRate{"baudRate"};
  RadioGroup radioMode{"radioMode"}, protocol{"protocol"}, roaming{"roaming"},
      radioType{"radioType"}, dataBits{"dataBits"}, stopBits{"stopBits"}, parity{"parity"},
      handShaking{"handShaking"}, bufferMode{"bufferMode"};
  Button qvez70Setup{"qvez70Setup"}, defaults{"defaults"}, ok{"ok"}, newRadio{"newRadio"};
  ListView activeGroup{"activeGroup"};
  MenuItem GetLocal{"GetLocal"}, getRemote{"getRemote"}, setRemote{"setRemote"},
      ResetRadio{"ResetRadio"};

  TparmControls controls() {
    TparmControls c;
    c.groupID = &groupID;
    c.securityID = &securityID;
    c.rfband = &rfband;
    c.flushTime = &flushTime;
    c.repeaters = &repeaters;
    c.reTXBroadcasts = &reTXBroadcasts;
    c.Blocked = &Blocked;
    c.radioParameters = &radioParameters;
    c.radioID = &radioID;
    c.radioName = &radioName;
    c.retries = &retries;
    c.baudRate = &baudRate;
    c.radioMode = &radioMode;
    c.protocol = &protocol;
    c.roaming = &roaming;
    c.masterID = &masterID;
    c.radioType = &radioType;
    c.qvez70Setup = &qvez70Setup;
    c.dataBits = &dataBits;
    c.stopBits = &stopBits;
    c.parity = &parity;
    c.handShaking = &handShaking;
    c.bufferMode = &bufferMode;
    c.defaults = &defaults;
    c.ok = &ok;
    c.newRadio = &newRadio;
    c.activeGroup = &activeGroup;
    c.GetLocal = &GetLocal;
    c.getRemote = &getRemote;
    c.setRemote = &setRemote;
    c.ResetRadio = &ResetRadio;
    return c;
  }
};

// The panel as the main window sets it up: controls, seams recording what they are asked,
// Defaults applied and the radio mode on Master, as at start-up.
struct Panel {
  PanelForm form;
  TioExpansionValues ioValues;
  ScriptedDialogs dialogs;
  FixedClock clock;
  RecordingProject project;
  TradioParms parms;
  TparmEditor editor{parms, dialogs};
  TformValues values{editor, clock};

  TconfigMode mode = cfgLocal;
  bool busy = false;
  bool monitoringOn = false;
  bool blockedVisible = false;
  std::vector<std::string> seamCalls;
  bool attached = false;

  explicit Panel(bool withProject = false) {
    parms.c = form.controls();
    parms.io = ioValues.controls();
    auto record = [this](std::string name) {
      return [this, name](const TpollArray& a) {
        std::string s = name;
        for (auto& e : a) s += " " + std::to_string(e.radioId) + "/" + std::to_string(e.radioType);
        seamCalls.push_back(s);
      };
    };
    TparmSeams& s = editor.seams;
    s.configMode = [this] { return mode; };
    s.monitorBusy = [this] { return busy; };
    s.monitoring = [this] { return monitoringOn; };
    s.mainFormProcsEnable = [this](bool on) { seamCalls.push_back(on ? "procs on" : "procs off"); };
    s.startGetLocalParamsTask = record("getLocal");
    s.startSetRadioTask = record("setRadio");
    s.startGetRemoteTask = record("getRemote");
    s.startSetRemoteTask = record("setRemote");
    s.startResetRemoteTask = record("reset");
    s.ioDefaults = [this] { ioValues.defaultsClick(); };
    s.showIoDialog = [this] { seamCalls.push_back("showIo"); };
    s.showBlockedDialog = [this] { seamCalls.push_back("showBlocked"); };
    s.blockedDialogVisible = [this] { return blockedVisible; };
    s.refreshBlockedDialog = [this] { seamCalls.push_back("refreshBlocked"); };
    s.processMessages = [this] { seamCalls.push_back("process"); };
    if (withProject) editor.setProject(&project);
    attached = editor.attach();
    // Start-up: the untitled project's group values, Defaults, Master.
    editor.fillingForm = true;
    form.groupID.setText("1");
    form.securityID.setText("0");
    form.rfband.setText("1");
    form.flushTime.setText("1200");
    form.reTXBroadcasts.setItemIndex(0);
    form.repeaters.setItemIndex(1);
    editor.fillingForm = false;
    form.defaults.click();
    form.radioMode.setItemIndex(0);
    dialogs.clear();
    seamCalls.clear();
    project.calls.clear();
  }

  // Puts the focus on a field, as the user clicking into it.
  void enter(Control& c) { form.focusControl(&c); }
  // Moves the focus away from whatever field has it.
  void leave() { form.focusControl(&form.defaults); }
};

}  // namespace z70::test
