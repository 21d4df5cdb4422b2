#pragma once

// The product's parameter panel (TparmPanel) on a small form, the I/O expansion values,
// scripted dialogs, a fixed clock and a recording project, with the panel logic attached.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FixedClock.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/Form.h"
#include "radio/FormValues.h"
#include "radio/IoExpansionValues.h"
#include "radio/PanelTexts.h"
#include "radio/ParmEditor.h"
#include "radio/ParmTable.h"
#include "radio/ReplyValue.h"

namespace z70::test {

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
  bool saveRenumbered = true;  // saveRenumberedRadio's answer
  bool saveRenumberedRadio() override {
    calls.push_back("save renumbered");
    return saveRenumbered;
  }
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

// The panel's controls as the main window holds them, and the radio list and menu commands
// around them.
class PanelForm : public Form, public TparmPanel {
 public:
  PanelForm() : Form("TTopoConfig") {
    for (Control* ctl : panelControls()) add(*ctl);
    add(activeGroup);
    newRadio.setCaption("New &Radio");
    newRadio.setVisible(false);
  }

  ListView activeGroup{"activeGroup"};
  MenuItem GetLocal{"GetLocal"}, getRemote{"getRemote"}, setRemote{"setRemote"},
      ResetRadio{"ResetRadio"};

  TparmCommands commands() {
    return {&activeGroup, &GetLocal, &getRemote, &setRemote, &ResetRadio};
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
  TradioParms parms{form};
  TparmEditor editor{parms, dialogs};
  TformValues values{editor, clock};

  TconfigMode mode = cfgLocal;
  bool busy = false;
  bool monitoringOn = false;
  bool blockedVisible = false;
  std::vector<std::string> seamCalls;
  bool attached = false;

  explicit Panel(bool withProject = false) {
    parms.commands = form.commands();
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
    s.startSetRenumberedTask = [this](const TpollEntry& answering, int32_t radioID) {
      seamCalls.push_back("setRenumbered " + std::to_string(answering.radioId) + "/" +
                          std::to_string(answering.radioType) + " as " + std::to_string(radioID));
    };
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
    for (const TparmRow& row : parmRows())
      if (!row.untitledText.empty()) showProjectText(row, form, std::string(row.untitledText));
    editor.fillingForm = false;
    form.defaults.click();
    form.radioMode.setItemIndex(0);
    dialogs.clear();
    seamCalls.clear();
    project.calls.clear();
  }

  // The radio reports exactly what the panel shows (as a get would): afterwards the panel
  // holds values read from the radio. Nothing the panel shows changes.
  void readFromRadio() {
    // The identification first: the radio is of the type the panel shows.
    values.setFormValue(pnIdentification, form.radioType.itemIndex(), "ATI");
    for (const TparmRow& row : parmRows()) {
      std::string text = wireText(row, form, false).value_or("");
      if (row.parmNo == pnFlushTime) text += "0";  // tenths on the radio
      values.setFormValue(row.parmNo, replyNumericValue(text), text);
    }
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
