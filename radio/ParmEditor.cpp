#include "radio/ParmEditor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/BaudRates.h"
#include "platform/Trace.h"
#include "radio/BlockedFrequencies.h"
#include "radio/FieldNumber.h"
#include "radio/PanelTexts.h"
#include "radio/RadioTypes.h"

namespace z70 {

namespace {

constexpr char kEsc = 27;
constexpr char kBackspace = 8;

void setTextOf(Control& field, std::string text) {
  if (auto* e = dynamic_cast<Edit*>(&field)) e->setText(std::move(text));
  if (auto* cb = dynamic_cast<ComboBox*>(&field)) cb->setText(std::move(text));
}

// One of the baud list's rates, leading blanks allowed.
bool isBaudRateText(std::string t) {
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  return std::any_of(baudRates.begin(), baudRates.end(),
                     [&t](int32_t rate) { return std::to_string(rate) == t; });
}

bool allDigits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::string str(std::string_view s) {
  return std::string(s);
}

// A value as the panel shows it: a selector's entry for its wire letter, else the text.
std::string shownText(const TparmRow* row, const std::string& wire) {
  if (!row || row->kind != TparmKind::Selector || wire.size() != 1) return wire;
  const size_t pos = row->wire.find(wire[0]);
  if (pos == std::string_view::npos || pos >= row->entries.size() || row->entries[pos].empty())
    return wire;
  return std::string(row->entries[pos]);
}

}  // namespace

TparmEditor::TparmEditor(TradioParms& parms, Dialogs& dialogs, TparmSeams s)
    : seams(std::move(s)), parms_(parms), c_(parms.c), cmd_(parms.commands), dialogs_(dialogs) {}

bool TparmEditor::attach() {
  if (!cmd_.complete() || !parms_.io.complete()) return false;
  for (Edit* e :
       {&c_.groupID, &c_.securityID, &c_.radioName, &c_.radioID, &c_.retries, &c_.masterID})
    e->onKeyPress = [this, e](char& key) { groupIDKeyPress(*e, key); };
  for (ComboBox* cb : {&c_.rfband, &c_.baudRate})
    cb->onKeyPress = [this, cb](char& key) { groupIDKeyPress(*cb, key); };
  c_.flushTime.onKeyPress = [this](char& key) { flushTimeKeyPress(key); };

  for (Edit* e :
       {&c_.groupID, &c_.securityID, &c_.flushTime, &c_.radioID, &c_.retries, &c_.masterID})
    e->onEnter = [this, e] { groupIDEnter(*e); };
  for (ComboBox* cb : {&c_.rfband, &c_.baudRate}) cb->onEnter = [this, cb] { rfbandEnter(*cb); };
  c_.radioName.onEnter = [this] { radioNameEnter(); };

  for (Edit* e : {&c_.groupID, &c_.securityID, &c_.flushTime})
    e->onChange = [this, e] { groupIDChange(*e); };
  for (Edit* e : {&c_.radioID, &c_.retries, &c_.masterID})
    e->onChange = [this, e] { radioIDChange(*e); };
  for (RadioGroup* g :
       {&c_.stopBits, &c_.dataBits, &c_.handShaking, &c_.protocol, &c_.bufferMode, &c_.parity})
    g->onClick = [this, g] { radioIDChange(*g); };
  c_.radioName.onChange = [this] { radioNameChange(); };

  for (Edit* e : {&c_.groupID, &c_.securityID, &c_.flushTime, &c_.retries})
    e->onExit = [this, e] { groupIDExit(*e); };
  c_.rfband.onExit = [this] { rfbandExit(); };
  c_.radioName.onExit = [this] { radioNameExit(); };
  c_.radioID.onExit = [this] { radioIDExit(); };
  c_.masterID.onExit = [this] { masterIDExit(); };
  c_.baudRate.onExit = [this] { baudRateExit(); };

  c_.radioMode.onClick = [this] { radioModeClick(); };
  c_.roaming.onClick = [this] { roamingClick(); };
  c_.radioType.onClick = [this] { radioTypeClick(); };
  c_.qvez70Setup.onClick = [this] { qvez70SetupClick(); };
  c_.defaults.onClick = [this] { defaultsClick(); };
  c_.ok.onClick = [this] { okClick(); };
  cmd_.setRemote->onClick = [this] { okClick(); };
  c_.Blocked.onClick = [this] { BlockedClick(); };
  cmd_.GetLocal->onClick = [this] { GetLocalClick(); };
  cmd_.getRemote->onClick = [this] { getRemoteClick(); };
  cmd_.ResetRadio->onClick = [this] { ResetRadioClick(); };
  for (const TparmRow& row : parmRows()) watchForUserChange(row);
  return true;
}

TconfigMode TparmEditor::configMode() const {
  return seams.configMode ? seams.configMode() : cfgLocal;
}
bool TparmEditor::monitorBusy() const {
  return seams.monitorBusy && seams.monitorBusy();
}
bool TparmEditor::monitoring() const {
  return seams.monitoring && seams.monitoring();
}

std::optional<TpollEntry> TparmEditor::currentRadio() const {
  if (!project_) return std::nullopt;
  return project_->currentRadio();
}

// ---- Operations

int32_t TparmEditor::getRadioMode() const {
  return c_.radioMode.itemIndex();
}

void TparmEditor::manageRadioParms(bool enable) {
  c_.radioParameters.setBusyCursor(!enable);
  const std::array<Control*, 9> first = {&c_.radioID,   &c_.radioName, &c_.retries,
                                         &c_.radioMode, &c_.protocol,  &c_.roaming,
                                         &c_.masterID,  &c_.radioType, &c_.qvez70Setup};
  for (Control* ctl : first) {
    ctl->setBusyCursor(!enable);
    ctl->setEnabled(enable);
  }
  Trace::write("TTopoConfig", "manageRadioParms",
               "qvez70Setup.Enabled: " + std::to_string(enable ? 1 : 0));
  const std::array<Control*, 10> rest = {&c_.baudRate,    &c_.dataBits,    &c_.stopBits, &c_.parity,
                                         &c_.handShaking, &c_.bufferMode,  &c_.defaults, &c_.ok,
                                         &c_.newRadio,    cmd_.activeGroup};
  for (Control* ctl : rest) {
    ctl->setBusyCursor(!enable);
    ctl->setEnabled(enable);
  }
}

void TparmEditor::enableGroupParms(bool enable) {
  const std::array<Control*, 7> group = {&c_.groupID,   &c_.securityID,     &c_.rfband,
                                         &c_.flushTime, &c_.reTXBroadcasts, &c_.repeaters,
                                         &c_.Blocked};
  for (Control* ctl : group) ctl->setEnabled(enable);
}

void TparmEditor::rangeError(const std::string& text) {
  if (!gathering_) {
    dialogs_.error(text);
    return;
  }
  // A field filled twice (the group keys, then the first radio) is named once.
  if (std::find(gathered_.begin(), gathered_.end(), text) == gathered_.end())
    gathered_.push_back(text);
}

void TparmEditor::beginGatheringMessages() {
  gathering_ = true;
  gathered_.clear();
}

std::vector<std::string> TparmEditor::endGatheringMessages() {
  gathering_ = false;
  return std::exchange(gathered_, {});
}

void TparmEditor::checkRange(std::string_view label, Edit& field, int32_t min, int32_t max,
                             bool tell) {
  const std::string text = field.text();
  if (text.empty()) return;
  parmsValid = false;
  const auto n = fieldInteger(text);
  if (!n) {
    if (tell) rangeError(panelText::notANumber(text));
    return;
  }
  const std::string range = std::to_string(min) + "-" + std::to_string(max);
  const std::string head = str(label) + ": " + text + " ";
  if (*n < min) {
    if (tell) rangeError(head + str(panelText::tooLow) + range);
  } else if (*n > max) {
    if (tell) rangeError(head + str(panelText::tooHigh) + range);
  } else {
    parmsValid = true;
  }
  if (*n == 0) field.setText("0");
}

void TparmEditor::markChanged() {
  if (c_.newRadio.enabled() && c_.newRadio.visible())
    c_.newRadio.setCaption(str(panelText::saveRadio));
}

void TparmEditor::needsValue(std::string_view label) {
  dialogs_.error(str(label) + str(panelText::needsValue));
}

// ---- Keys and entry

void TparmEditor::groupIDKeyPress(Control& field, char& key) {
  const bool anyKey = &field == &c_.radioName;
  if (key == kEsc) {
    setTextOf(field, entryText);
    if (!anyKey) key = 0;
    return;
  }
  if (anyKey) return;
  if ((key < '0' || key > '9') && key != kBackspace) key = 0;
}

void TparmEditor::flushTimeKeyPress(char& key) {
  groupIDKeyPress(c_.flushTime, key);
}

void TparmEditor::groupIDEnter(Edit& field) {
  entryText = field.text();
}
void TparmEditor::rfbandEnter(ComboBox& field) {
  entryText = field.text();
}
void TparmEditor::radioNameEnter() {
  entryText = c_.radioName.text();
}

// ---- Changes

void TparmEditor::groupIDChange(Edit& field) {
  const TparmRow* row = rowOfControl(c_, field);
  if (!row) return;
  // While the program fills the panel, a group ID of 0 (an empty project key) passes.
  const int32_t min = &field == &c_.groupID && fillingForm ? 0 : row->min;
  // While the user types, the message waits until the field is left (as for every number).
  checkRange(row->label, field, min, row->max, !field.focused());
}

void TparmEditor::radioIDChange(Control& sender) {
  markChanged();
  const TparmRow* row = rowOfControl(c_, sender);
  if (row && row->kind == TparmKind::Number)
    checkRange(row->label, c_.*row->field, row->min, row->max, !sender.focused());
}

void TparmEditor::radioNameChange() {
  markChanged();
  if (currentRadio()) project_->setCurrentRadioName(c_.radioName.text());
}

// ---- Leaving a field

void TparmEditor::groupIDExit(Edit& field) {
  const TparmRow* row = rowOfControl(c_, field);
  if (!row) return;
  // Too high and too low alike are told when the field is left.
  checkRange(row->label, field, row->min, row->max);
  if (!field.text().empty()) return;
  field.setText("1");
  parmsValid = false;
  needsValue(row->label);
  field.setFocus();
}

void TparmEditor::rfbandExit() {
  if (allDigits(c_.rfband.text())) return;
  needsValue(rowOfControl(c_, c_.rfband)->label);
  c_.rfband.setFocus();
}

void TparmEditor::radioNameExit() {
  if (!c_.radioName.text().empty()) return;
  needsValue(panelText::radioName);
  c_.radioName.setFocus();
}

void TparmEditor::masterIDExit() {
  if (const TparmRow* row = rowOfControl(c_, c_.masterID))
    checkRange(row->label, c_.masterID, row->min, row->max);
  if (!c_.masterID.text().empty()) return;
  needsValue(rowOfControl(c_, c_.masterID)->label);
  c_.masterID.setText("0");
}

void TparmEditor::baudRateExit() {
  markChanged();
  if (isBaudRateText(c_.baudRate.text())) return;
  needsValue(rowOfControl(c_, c_.baudRate)->label);
  c_.baudRate.setFocus();
}

void TparmEditor::radioIDExit() {
  Edit& field = c_.radioID;
  if (field.text().empty()) {
    needsValue(rowOfControl(c_, field)->label);
    field.setText("254");
  }
  if (const TparmRow* row = rowOfControl(c_, field); row && fieldInteger(field.text())) {
    // An ID out of range is told when the field is left and goes no further: the field
    // returns to the current radio's ID, if there is one.
    checkRange(row->label, field, row->min, row->max);
    if (!parmsValid) {
      if (const auto cur = currentRadio()) field.setText(std::to_string(cur->radioId));
      return;
    }
  }
  const auto cur = currentRadio();
  if (!cur) return;
  const std::string curID = std::to_string(cur->radioId);
  const auto n = fieldInteger(field.text());
  if (!n) {
    field.setText(curID);
    return;
  }
  if (*n == cur->radioId) return;
  if (project_->listShowsRadioID(*n)) {
    field.setText(curID);
    return;
  }
  // In the project layout the new ID waits in the field until the radio is saved.
  if (configMode() != cfgDiscovery) return;
  if (!field.enabled()) {
    // The program wrote the field while reading a radio: follow the radio at once.
    project_->renumberRadio();
  } else if (dialogs_.errorYesCancel(str(panelText::setRadioNow)) == Dialogs::Answer::Yes) {
    // The set that follows sends what the radio's section holds: the section moves with it.
    // The radio answers to its old ID until that set has written the new one.
    const TpollEntry answering = *cur;
    if (project_->saveRenumberedRadio())
      setRenumberedRadio(answering, *n);
    else
      field.setText(curID);
  } else {
    field.setText(curID);
  }
}

// ---- Selectors

void TparmEditor::radioModeClick() {
  markChanged();
  const int32_t pos = c_.radioMode.itemIndex();
  const bool local = configMode() == cfgLocal;
  // Only a master's group parameters can be edited in a project.
  if (local || pos == 0)
    enableGroupParms(c_.radioMode.enabled());
  else
    enableGroupParms(false);
  if (!local && project_) project_->showRadioMode(pos);
  c_.roaming.setEnabled(pos != 0 && c_.radioMode.enabled());
  roamingClick();
}

void TparmEditor::roamingClick() {
  markChanged();
  if (c_.roaming.itemIndex() == 0) {
    c_.masterID.setEnabled(false);
    c_.masterID.setText("0");
  } else {
    c_.masterID.setEnabled(c_.roaming.enabled());
  }
}

void TparmEditor::radioTypeClick() {
  markChanged();
  const int32_t pos = c_.radioType.itemIndex();
  if (pos == 0) {
    c_.qvez70Setup.setEnabled(c_.radioMode.enabled());
    if (seams.ioDefaults) seams.ioDefaults();
  } else {
    c_.qvez70Setup.setEnabled(false);
  }
  if (currentRadio()) project_->setCurrentRadioType(pos);
}

void TparmEditor::qvez70SetupClick() {
  if (seams.showIoDialog) seams.showIoDialog();
}

// ---- Buttons and commands

// The factory values in table order; the retries come last, after the type is settled.
void TparmEditor::applyDefaults() {
  for (const TparmRow& row : parmRows()) {
    if (row.parmNo == pnRetries) continue;
    if (row.factoryText.empty() && row.factoryPosition < 0) continue;
    applyFactoryValue(row, c_);
    unread_.insert(row.parmNo);
  }
}

void TparmEditor::defaultsClick() {
  fillingForm = true;
  applyDefaults();
  if (c_.radioType.itemIndex() < 0) {
    // No type shown yet: take the second type and run the defaults again under it.
    parms_.setRadioTypePosition(rtV2);
    fillingForm = true;
    applyDefaults();
  }
  const TparmRow& retries = *rowOfParm(pnRetries);
  applyFactoryValue(retries, c_);
  unread_.insert(retries.parmNo);
  fillingForm = false;
}

void TparmEditor::okClick() {
  // Nothing reaches the radio unless every value the panel holds is one it may take.
  parmsValid = checkBeforeSet();
  if (!parmsValid) return;
  if (!monitorBusy() || monitoring()) {
    if (!settleUnsavedEdits()) return;
  }
  if (!groupBlockedValuesSendable()) return;
  if (!monitorBusy()) {
    const auto id = fieldInteger(c_.radioID.text());
    if (!id) return;  // checkBeforeSet refused it already
    if (!storedValuesSendable(*id)) return;
    // In the local layout the panel's own values are written; ask before factory values go.
    if (configMode() == cfgLocal && holdsUnreadValues() &&
        dialogs_.warningYesNo(str(panelText::writeUnreadValues)) != Dialogs::Answer::Yes)
      return;
    if (seams.mainFormProcsEnable) seams.mainFormProcsEnable(false);
    if (seams.startSetRadioTask) seams.startSetRadioTask({{*id, c_.radioType.itemIndex()}});
  } else if (monitoring()) {
    if (const auto cur = currentRadio();
        cur && seams.startSetRemoteTask && storedValuesSendable(cur->radioId))
      seams.startSetRemoteTask({*cur});
  }
  if (project_) project_->setTreeImage(2);
}

bool TparmEditor::panelValuesSendable() {
  parmsValid = checkBeforeSet();
  if (!parmsValid) return false;
  return groupBlockedValuesSendable();
}

bool TparmEditor::groupBlockedValuesSendable() {
  // A write sends the group's blocked frequencies: a project's own, not empty slots that
  // would clear them on the radio, and none that is not a frequency of the band.
  if (project_ && configMode() != cfgLocal) loadBlockedValues();
  return blockedValuesSendable();
}

void TparmEditor::setRenumberedRadio(const TpollEntry& answering, int32_t radioID) {
  if (!panelValuesSendable()) return;
  if (monitoring() && seams.startSetRenumberedTask && storedValuesSendable(radioID))
    seams.startSetRenumberedTask(answering, radioID);
  if (project_) project_->setTreeImage(2);
}

bool TparmEditor::settleUnsavedEdits() {
  // A project radio is written with what its section holds; edits the panel shows but the
  // project does not must not be passed over silently.
  if (configMode() == cfgLocal || c_.newRadio.caption() != panelText::saveRadio) return true;
  const auto cur = currentRadio();
  if (!cur) return true;
  std::vector<panelText::TunsavedValue> values;
  const std::string fieldID = c_.radioID.text();
  if (fieldID != std::to_string(cur->radioId))
    values.push_back({std::string(rowOfParm(pnRadioID)->label), fieldID,
                      std::to_string(cur->radioId)});
  const auto stored = project_->storedSettings(cur->radioId);
  if (stored && seams.panelSettings) {
    const TradioSettings panel = seams.panelSettings();
    for (const int32_t parmNo : diff(*stored, panel)) {
      const auto was = stored->text(parmNo);
      if (!was) continue;  // the project keeps only the radio's own values
      const TparmRow* row = rowOfParm(parmNo);
      const std::string label = row ? std::string(row->label) : "Register " + std::to_string(parmNo);
      values.push_back({label, shownText(row, panel.text(parmNo).value_or("")),
                        shownText(row, *was)});
    }
  }
  switch (dialogs_.warningYesNoCancel(panelText::unsavedEdits(values))) {
    case Dialogs::Answer::Yes:
      // Save Radio; a refused save (its reason was shown) keeps the mark and writes nothing.
      c_.newRadio.click();
      return c_.newRadio.caption() != panelText::saveRadio;
    case Dialogs::Answer::No:
      return true;
    default:
      return false;
  }
}

bool TparmEditor::storedValuesSendable(int32_t radioID) {
  // A project radio is written with the values its file holds, not the panel's: they pass the
  // same checks as typed ones before anything reaches the radio.
  if (!project_ || configMode() == cfgLocal) return true;
  const std::vector<std::string> problems = project_->storedValueProblems(radioID);
  if (problems.empty()) return true;
  dialogs_.error(panelText::storedValuesRefused(radioID, problems));
  return false;
}

bool TparmEditor::checkRow(const TparmRow& row) {
  switch (row.kind) {
    case TparmKind::Number: {
      Edit& field = c_.*row.field;
      if (field.text().empty()) {
        needsValue(row.label);
        break;
      }
      checkRange(row.label, field, row.min, row.max);
      if (!parmsValid) break;
      return true;
    }
    case TparmKind::List: {
      ComboBox& list = c_.*row.list;
      const bool ok =
          row.parmNo == pnBaudRate ? isBaudRateText(list.text()) : allDigits(list.text());
      if (ok) return true;
      needsValue(row.label);
      break;
    }
    case TparmKind::Selector:
      if ((c_.*row.selector).itemIndex() >= 0) return true;
      needsValue(row.label);
      break;
  }
  controlOf(row, c_).setFocus();
  return false;
}

bool TparmEditor::checkBeforeSet() {
  for (const TparmRow& row : parmRows())
    if (!checkRow(row)) return false;
  if (c_.radioType.itemIndex() < 0) {
    needsValue(c_.radioType.caption());
    c_.radioType.setFocus();
    return false;
  }
  // A type 0 radio gets registers 100 and 110 from the I/O expansion selectors; a reply
  // outside their entries leaves them without a position, which is no value for the radio.
  if (c_.radioType.itemIndex() == rtIoExpansion && parms_.io.complete()) {
    for (RadioGroup* selector : {parms_.io.emulationMode, parms_.io.sleepMode}) {
      if (selector->itemIndex() >= 0) continue;
      needsValue(selector->caption());
      if (seams.showIoDialog) seams.showIoDialog();
      selector->setFocus();
      return false;
    }
  }
  return true;
}

void TparmEditor::noteRadioValue(int32_t parmNo) {
  if (const TparmRow* row = rowOfParm(parmNo)) unread_.erase(row->parmNo);
}

void TparmEditor::noteChange(const TparmRow& row) {
  // The program's own filling (Defaults, a project, a read) is not the user's choice.
  if (!fillingForm) unread_.erase(row.parmNo);
}

void TparmEditor::watchForUserChange(const TparmRow& row) {
  auto wrap = [this, &row](Handler& slot) {
    slot = [this, &row, inner = std::move(slot)] {
      noteChange(row);
      if (inner) inner();
    };
  };
  switch (row.kind) {
    case TparmKind::Number:
      wrap((c_.*row.field).onChange);
      break;
    case TparmKind::List:
      wrap((c_.*row.list).onChange);
      break;
    case TparmKind::Selector:
      wrap((c_.*row.selector).onClick);
      break;
  }
}

void TparmEditor::loadBlockedValues() {
  if (parms_.blockedLoaded) return;
  parms_.blockedLoaded = true;
  if (project_)
    parms_.blockedValues = project_->readBlockedValues();
  else
    parms_.blockedValues.fill({});
}

bool TparmEditor::blockedValuesSendable() {
  std::vector<std::string> problems;
  for (int n = 0; n < blockedFrequencyCount; ++n)
    if (auto p = blockedFrequencyProblem(blockedFrequencyName(n),
                                         parms_.blockedValues[static_cast<size_t>(n)]))
      problems.push_back(*p);
  if (problems.empty()) return true;
  dialogs_.error(panelText::blockedValuesRefused(problems));
  return false;
}

void TparmEditor::BlockedClick() {
  loadBlockedValues();
  if (seams.showBlockedDialog) seams.showBlockedDialog();
}

void TparmEditor::GetLocalClick() {
  if (monitorBusy()) return;
  if (seams.mainFormProcsEnable) seams.mainFormProcsEnable(false);
  TpollArray radios;
  if (project_) radios = project_->getPollArray();
  if (radios.empty()) radios.push_back({0, 0});
  fillingForm = true;
  if (seams.startGetLocalParamsTask) seams.startGetLocalParamsTask(radios);
}

void TparmEditor::getRemoteClick() {
  const auto cur = currentRadio();
  if (!cur) return;
  project_->setTreeImage(0);
  if (monitoring() && seams.startGetRemoteTask) seams.startGetRemoteTask({*cur});
}

void TparmEditor::ResetRadioClick() {
  if (!monitorBusy()) return;
  const auto cur = currentRadio();
  if (!cur) return;
  if (monitoring() && seams.startResetRemoteTask) seams.startResetRemoteTask({*cur});
}

}  // namespace z70
