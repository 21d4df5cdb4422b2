#include "app/RadioList.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "app/MainWindowServices.h"
#include "app/ProjectTexts.h"
#include "platform/Dialogs.h"
#include "project/ProjectKeys.h"
#include "radio/FieldNumber.h"
#include "radio/PanelTexts.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

constexpr int kMasterImage = 3;

std::string str(std::string_view s) {
  return std::string(s);
}

}  // namespace

TradioList::TradioList(const Window& window) : w_(window), lastPoll_(window.clock, locale_) {}

bool TradioList::discovering() const {
  return w_.configMode == layoutmode::cfgDiscovery;
}

// ---- The project and its rows

void TradioList::setProject(Tproject* project) {
  currentRadio_ = nullptr;
  currentListItem_ = -1;
  parmRadioID_.reset();
  lastFailure_.clear();
  w_.activeGroup.clear();
  w_.allGroups.clear();
  nodes_.clear();
  project_ = project;
  if (!project_) return;
  // All rows in one go: a view that rebuilt itself per row would take seconds at 255 radios.
  std::vector<ListView::Item> rows;
  for (std::int32_t id = 0; id < kRadioSlots; ++id)
    if (Tradio* r = project_->radio(id)) rows.push_back(rowFor(*r));
  w_.activeGroup.setItems(std::move(rows));
}

ListView::Item TradioList::rowFor(Tradio& radio) {
  ListView::Item item;
  item.caption = radio.radioName;
  item.subItems = {std::to_string(radio.radioID)};
  item.imageIndex = radio.modeImage();
  item.stateIndex = kNormalState;
  item.data = &radio;
  return item;
}

void TradioList::appendRow(Tradio& radio) {
  w_.activeGroup.addItem(rowFor(radio));
}

Tradio* TradioList::radioOfRow(int row) const {
  const auto& items = w_.activeGroup.items();
  if (row < 0 || row >= static_cast<int>(items.size())) return nullptr;
  const auto* r = std::any_cast<Tradio*>(&items[static_cast<size_t>(row)].data);
  return r ? *r : nullptr;
}

std::vector<Tradio*> TradioList::selectedRadios() const {
  std::vector<Tradio*> out;
  for (int row : w_.activeGroup.selectedRows())
    if (Tradio* radio = radioOfRow(row); radio && std::find(out.begin(), out.end(), radio) == out.end())
      out.push_back(radio);
  return out;
}

int TradioList::rowOf(const Tradio* radio) const {
  if (!radio) return -1;
  const int n = static_cast<int>(w_.activeGroup.items().size());
  for (int i = 0; i < n; ++i)
    if (radioOfRow(i) == radio) return i;
  return -1;
}

void TradioList::setCurrent(Tradio* radio) {
  currentRadio_ = radio;
  w_.activeGroup.setSelectedIndex(rowOf(radio));
}

void TradioList::setRowImage(Tradio* radio, int image) {
  const int row = rowOf(radio);
  if (row < 0) return;
  w_.activeGroup.item(static_cast<size_t>(row)).imageIndex = image;
  w_.activeGroup.itemChanged(static_cast<size_t>(row));
}

void TradioList::setRowState(Tradio* radio, int state) {
  const int row = rowOf(radio);
  if (row < 0) return;
  w_.activeGroup.item(static_cast<size_t>(row)).stateIndex = state;
  w_.activeGroup.itemChanged(static_cast<size_t>(row));
}

void TradioList::report(const TprojectResult& result) {
  if (result) {
    lastFailure_.clear();
    return;
  }
  if (result.message == lastFailure_) return;
  lastFailure_ = result.message;
  w_.dialogs.error(result.message);
}

// ---- The list's commands

void TradioList::activeGroupMouseDown(int row) {
  if (!askToSaveChanges()) return;
  currentListItem_ = row;
  selectListedRadio();
}

bool TradioList::askToSaveChanges(bool offerCancel) {
  Button& newRadio = w_.panel.newRadio;
  if (newRadio.caption() != panelText::saveRadio || !currentRadio_) return true;
  Dialogs& dialogs = w_.dialogs;
  const std::string question =
      projectMsg::saveChangesOf(currentRadio_->radioName, currentRadio_->radioID);
  const Dialogs::Answer answer =
      offerCancel ? dialogs.warningYesNoCancel(question) : dialogs.warningYesNo(question);
  if (offerCancel && answer == Dialogs::Answer::Cancel) return false;
  if (answer != Dialogs::Answer::Yes) return true;
  if (!newRadio.enabled()) {
    // A read fills the panel now: a save would file the edits mixed with the radio's replies.
    dialogs.error(str(projectMsg::cannotSaveDuringRead));
    return false;
  }
  newRadio.click();
  // A refused save keeps the edits in the panel; the command that asked must not drop them.
  return newRadio.caption() != panelText::saveRadio;
}

void TradioList::selectListedRadio() {
  Tradio* radio = radioOfRow(currentListItem_);
  if (!radio || radio == currentRadio_) return;
  setCurrent(radio);
  radio->getParms();
  // Only a master's group parameters can be edited.
  w_.parmEditor.enableGroupParms(w_.panel.radioMode.itemIndex() == 0);
  w_.panel.newRadio.setCaption(str(panelText::newRadio));
}

void TradioList::selectFirstMaster() {
  const int rows = static_cast<int>(w_.activeGroup.items().size());
  Tradio* chosen = nullptr;
  for (int i = 0; i < rows && !chosen; ++i)
    if (Tradio* r = radioOfRow(i); r && r->isMaster) chosen = r;
  if (!chosen) chosen = radioOfRow(rows - 1);
  if (!chosen) return;
  setCurrent(chosen);
  currentListItem_ = rowOf(chosen);
  setRowState(chosen, kNormalState);
  chosen->getParms();
}

Tradio* TradioList::addRadio(std::int32_t id) {
  if (!project_) return nullptr;
  std::int32_t free = -1;
  for (std::int32_t i = 0; i < kRadioSlots && free < 0; ++i)
    if (!project_->radio(i) && !project_->radioSectionExists(i)) free = i;
  if (free < 0) return nullptr;
  const std::int32_t target = id < 0 ? free : id;
  // The caller makes sure the slot is empty; a radio must never replace another.
  if (target >= kRadioSlots || project_->radio(target)) return nullptr;
  if (currentRadio_) setRowState(currentRadio_, kNormalState);
  currentRadio_ = nullptr;
  Tradio& radio = project_->addRadio(target);
  appendRow(radio);
  setCurrent(&radio);
  currentListItem_ = rowOf(&radio);
  return &radio;
}

void TradioList::newRadioClick() {
  Button& newRadio = w_.panel.newRadio;
  if (newRadio.caption().find(panelText::newRadio) != std::string::npos) {
    newRadio.setCaption(str(panelText::saveRadio));
    addRadio(-1);
    if (discovering()) {
      w_.cancel.click();
      w_.autoDiscovery->click();
    }
    return;
  }
  saveCurrentRadio();
}

bool TradioList::saveCurrentRadio() {
  if (!currentRadio_ || !project_) return false;
  const int32_t oldID = currentRadio_->radioID;
  // Renumbering and the radio's section in one write; refused when another radio holds the
  // ID, and then nothing changes.
  const TprojectResult saved = project_->saveRadio(*currentRadio_);
  if (!saved) {
    w_.dialogs.error(saved.message);
    return false;
  }
  lastFailure_.clear();
  w_.panel.newRadio.setCaption(str(panelText::newRadio));
  if (currentRadio_->radioID != oldID)
    w_.monitorHealth.radioRenumbered(oldID, currentRadio_->radioID);
  const int row = rowOf(currentRadio_);
  if (row >= 0) {
    ListView::Item& item = w_.activeGroup.item(static_cast<size_t>(row));
    item.caption = currentRadio_->radioName;
    item.subItems.at(0) = std::to_string(currentRadio_->radioID);
    item.imageIndex = w_.panel.radioMode.itemIndex() + kMasterImage;
    w_.activeGroup.itemChanged(static_cast<size_t>(row));
  }
  return true;
}

bool TradioList::saveRenumberedRadio() {
  return saveCurrentRadio();
}

void TradioList::Delete1Click() {
  // The highlighted row: the arrow keys move it without making its radio the current one.
  const int row = w_.activeGroup.selectedIndex();
  Tradio* target = radioOfRow(row);
  if (target && project_) {
    if (w_.dialogs.warningYesNo(projectMsg::deleteRadio(target->radioName, target->radioID)) !=
        Dialogs::Answer::Yes)
      return;
    bool stoppedMonitoring = false;
    if (discovering()) {
      w_.cancel.click();
      stoppedMonitoring = true;
    }
    const bool wasCurrent = target == currentRadio_;
    const int rows = static_cast<int>(w_.activeGroup.items().size());
    Tradio* next = wasCurrent ? radioOfRow(row + 1 < rows ? row + 1 : row - 1) : currentRadio_;
    const auto node = nodes_.find(target);
    const TprojectResult deleted = project_->deleteRadio(target->radioID);
    if (!deleted) {
      w_.dialogs.error(deleted.message);
      return;
    }
    if (node != nodes_.end()) nodes_.erase(node);
    w_.activeGroup.removeItem(static_cast<size_t>(row));
    if (wasCurrent) {
      currentRadio_ = nullptr;
      setCurrent(next);
      if (next) next->getParms();
      // The panel shows a radio as saved, or none.
      w_.panel.newRadio.setCaption(str(panelText::newRadio));
    } else {
      // Another radio went: the panel and its edits stay with the current one.
      setCurrent(next);
    }
    currentListItem_ = rowOf(next);
    const bool empty = w_.activeGroup.items().empty();
    if (stoppedMonitoring && !empty) w_.autoDiscovery->click();
    if (empty) w_.projectClose->click();
  }
  if (w_.activeGroup.items().empty()) w_.parmEditor.parmsValid = false;
}

void TradioList::transferEnded() {
  // The last radio's replies reach the file now, not at the next read.
  if (project_) report(project_->flushReplies());
  // The read of a radio the project did not name is over: its controls are the user's again.
  if (controlsLockedByRead_ && !discovering()) {
    controlsLockedByRead_ = false;
    w_.parmEditor.manageRadioParms(true);
  }
}

// ---- Incoming values

bool TradioList::storeValue(int32_t parmNo, int32_t value, const std::string& text) {
  // Values after a radio ID that is no radio's belong to no radio.
  if (!project_ || !parmRadioID_) return false;
  const std::int32_t id = *parmRadioID_;
  report(project_->storeReply(id, parmNo, value, text));
  Tradio* radio = project_->radio(id);
  switch (parmNo) {
    case pnRadioMode: {
      const char first = text.empty() ? ' ' : text[0];
      if (first == 'M') {
        lastMasterID_ = id;
        if (radio && discovering() && !nodes_.count(radio)) {
          TreeView::Node* node = w_.allGroups.addNode(nullptr, radio->radioName);
          node->stateIndex = kMasterImage;
          nodes_[radio] = node;
        }
        setRowImage(radio, kMasterImage);
      } else {
        setRowImage(radio, first == 'S' ? kMasterImage + 1 : kMasterImage + 2);
      }
      break;
    }
    case pnMasterID:
    case pnAttachedMaster:
      if (discovering() && project_->bindsMaster(id, parmNo)) placeUnderMaster(value);
      break;
    case pnRssi:
      // A master hears no master: its reply is no reading.
      if (discovering())
        setMonitorColumn(radio, 1,
                         radio && radio->isMaster && isNoRssiReading(text) ? "N/A" : text);
      break;
    case pnSupplyVoltage:
      if (discovering()) setMonitorColumn(radio, 2, text);
      break;
    case pnTemperature:
      if (discovering()) {
        setMonitorColumn(radio, 3, text);
        setMonitorColumn(radio, 4, lastPoll_.now());
      }
      break;
    default:
      break;
  }
  return currentRadio_ && currentRadio_->radioID == id;
}

void TradioList::setMonitorColumn(Tradio* radio, size_t column, const std::string& text) {
  const int row = rowOf(radio);
  if (row < 0) return;
  ListView::Item& item = w_.activeGroup.item(static_cast<size_t>(row));
  // Each value goes under its own caption, even when an earlier one of the poll is missing.
  if (item.subItems.size() <= column) item.subItems.resize(column + 1);
  item.subItems[column] = text;
  w_.activeGroup.itemChanged(static_cast<size_t>(row));
}

void TradioList::startMonitorRun() {
  lastPoll_.startRun();
  if (!project_) return;
  // The poll reads no radio mode, only where each radio is attached: the project's masters
  // are the roots the polled radios hang under.
  Tradio* firstMaster = nullptr;
  for (std::int32_t id = 0; id < kRadioSlots; ++id) {
    Tradio* r = project_->radio(id);
    if (!r || !r->isMaster) continue;
    if (!firstMaster) firstMaster = r;
    if (nodes_.count(r)) continue;
    TreeView::Node* node = w_.allGroups.addNode(nullptr, r->radioName);
    node->stateIndex = kMasterImage;
    nodes_[r] = node;
  }
  const Tradio* last = project_->radio(lastMasterID_);
  if (firstMaster && !(last && last->isMaster)) lastMasterID_ = firstMaster->radioID;
}

int TradioList::rowOfID(int32_t radioID) const {
  const auto& items = w_.activeGroup.items();
  for (size_t row = 0; row < items.size(); ++row)
    if (!items[row].subItems.empty() && fieldInteger(items[row].subItems[0]) == radioID)
      return static_cast<int>(row);
  return -1;
}

void TradioList::markPolled(int32_t radioID, bool succeeded, const std::string& problem) {
  const int row = rowOfID(radioID);
  if (row < 0) return;
  ListView::Item& item = w_.activeGroup.item(static_cast<size_t>(row));
  item.stateIndex = succeeded ? kNormalState : kFailedState;
  item.hint = succeeded ? std::string() : problem;
  w_.activeGroup.itemChanged(static_cast<size_t>(row));
}

void TradioList::showHealth(int32_t radioID,
                            const std::vector<std::pair<size_t, std::string>>& columns,
                            std::optional<std::uint32_t> background, const std::string& hint) {
  const int row = rowOfID(radioID);
  if (row < 0) return;
  ListView::Item& item = w_.activeGroup.item(static_cast<size_t>(row));
  for (const auto& [column, text] : columns) {
    if (item.subItems.size() <= column) item.subItems.resize(column + 1);
    item.subItems[column] = text;
  }
  item.background = background;
  item.hint = hint;
  w_.activeGroup.itemChanged(static_cast<size_t>(row));
}

void TradioList::sortByColumn(int column) {
  ListView& list = w_.activeGroup;
  if (column < 0 || column >= static_cast<int>(list.columns.size())) return;
  const bool descending = sort_.column == column && !sort_.descending;
  sort_ = {column, descending};
  const auto cell = [column](const ListView::Item& item) -> const std::string& {
    static const std::string none;
    if (column == 0) return item.caption;
    const size_t sub = static_cast<size_t>(column - 1);
    return sub < item.subItems.size() ? item.subItems[sub] : none;
  };
  // A cell that reads as a number ("-68", "13.6", "97.5") sorts as one; "N/A" and empty cells
  // go last in either order.
  const auto number = [](const std::string& s) -> std::optional<double> {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
  };
  std::vector<ListView::Item> rows = list.items();
  std::stable_sort(rows.begin(), rows.end(), [&](const ListView::Item& a, const ListView::Item& b) {
    const std::string& ta = cell(a);
    const std::string& tb = cell(b);
    if (ta.empty() != tb.empty()) return tb.empty();
    const auto na = number(ta);
    const auto nb = number(tb);
    if (na && nb) return descending ? *nb < *na : *na < *nb;
    if (na.has_value() != nb.has_value()) return na.has_value();
    return descending ? tb < ta : ta < tb;
  });
  list.setItems(std::move(rows));
  list.setSortMark(sort_);
  currentListItem_ = rowOf(currentRadio_);
  list.setSelectedIndex(currentListItem_);
}

void TradioList::forgetTree() {
  w_.allGroups.clear();
  nodes_.clear();
}

std::vector<TrunTreeNode> TradioList::treeNodes() const {
  std::map<const TreeView::Node*, const Tradio*> radioOf;
  for (const auto& [radio, node] : nodes_) radioOf[node] = radio;
  std::vector<TrunTreeNode> out;
  const std::function<void(const TreeView::Node&, int, std::optional<int32_t>)> walk =
      [&](const TreeView::Node& n, int depth, std::optional<int32_t> parent) {
        std::optional<int32_t> self = parent;
        if (auto it = radioOf.find(&n); it != radioOf.end()) {
          out.push_back({it->second->radioID, n.text, depth, parent});
          self = it->second->radioID;
        }
        for (const auto& c : n.children) walk(*c, depth + 1, self);
      };
  for (const auto& root : w_.allGroups.roots()) walk(*root, 0, std::nullopt);
  return out;
}

void TradioList::placeUnderMaster(int32_t masterID) {
  if (masterID > 253 || !project_ || !parmRadioID_) return;
  const auto nodeOf = [this](const Tradio* r) -> TreeView::Node* {
    auto it = nodes_.find(r);
    return it == nodes_.end() ? nullptr : it->second;
  };
  Tradio* master = project_->radio(masterID);
  if (!master || !nodeOf(master)) master = project_->radio(lastMasterID_);
  if (!master || !nodeOf(master)) return;
  Tradio* radio = project_->radio(*parmRadioID_);
  if (!radio || radio == master) return;
  TreeView::Node* masterNode = nodeOf(master);
  TreeView::Node* node = nodeOf(radio);
  if (node && node->parent == masterNode) return;
  if (node) {
    // The radios attached to this one move with it: their nodes stay the ones nodes_ holds.
    w_.allGroups.moveNode(node, masterNode);
    return;
  }
  TreeView::Node* child = w_.allGroups.addNode(masterNode, radio->radioName);
  const int row = rowOf(radio);
  child->stateIndex = row >= 0 ? w_.activeGroup.items()[static_cast<size_t>(row)].imageIndex : -1;
  nodes_[radio] = child;
  w_.allGroups.nodeChanged(child);
}

void TradioList::discoverRadioName(int32_t radioID, const std::string& text, int32_t detectedType) {
  parmRadioID_ = radioID;
  if (!project_) return;
  TparmEditor& editor = w_.parmEditor;
  const std::string name = defaultRadioName(radioID);
  if (project_->radioNamed(radioID)) {
    editor.manageRadioParms(true);
    controlsLockedByRead_ = false;
  } else {
    editor.manageRadioParms(false);
    controlsLockedByRead_ = true;
    const TprojectResult named = project_->nameUnnamedRadio(radioID);
    report(named);
    // The list and a later save show the name the file now holds, not "...".
    Tradio* entry = project_->radio(radioID);
    if (named && entry && entry->radioName == kNoRadioName) {
      entry->radioName = name;
      if (const int row = rowOf(entry); row >= 0) {
        w_.activeGroup.item(static_cast<size_t>(row)).caption = name;
        w_.activeGroup.itemChanged(static_cast<size_t>(row));
      }
      if (auto it = nodes_.find(entry); it != nodes_.end()) w_.allGroups.setText(it->second, name);
    }
  }
  TparmPanel& c = w_.panel;
  if (c.radioName.text() == kNoRadioName && !project_->radio(radioID)) {
    // The unnamed radio the panel shows takes the reported identity.
    c.radioID.setText(text);
    c.radioName.setText(name);
    editor.radioIDExit();
    // In the project layout too the shown radio follows the radio at once, so that the values
    // that follow are shown and kept under the ID the radio reported.
    if (!discovering() && currentRadio_ && currentRadio_->radioID != radioID &&
        fieldInteger(c.radioID.text()) == radioID)
      renumberRadio();
    if (Tradio* r = project_->radio(radioID)) {
      r->savedID = radioID;
      r->radioType = detectedType;
    }
    w_.radioParms.setRadioTypePosition(detectedType);
  } else if (!project_->radio(radioID)) {
    if (Tradio* r = addRadio(radioID)) {
      r->savedID = radioID;
      r->radioType = detectedType;
    }
    w_.radioParms.setRadioTypePosition(detectedType);
    c.radioName.setText(name);
  } else if (currentRadio_ && currentRadio_->radioID == radioID) {
    // The panel shows this radio: it shows the type the radio reported and, for a radio that
    // had no name, the name the project now gives it.
    currentRadio_->radioType = detectedType;
    w_.radioParms.setRadioTypePosition(detectedType);
    if (c.radioName.text() == kNoRadioName) c.radioName.setText(name);
  }
  // While monitoring the radio has its name now (above): the list and the panel are the
  // user's again at once, not only when a named radio's poll comes round.
  if (discovering() && controlsLockedByRead_) {
    editor.manageRadioParms(true);
    controlsLockedByRead_ = false;
  }
}

void TradioList::rejectRadioID(const std::string&) {
  parmRadioID_.reset();
}

// ---- The current radio

std::optional<TpollEntry> TradioList::currentRadio() const {
  if (!currentRadio_) return std::nullopt;
  return TpollEntry{currentRadio_->radioID, currentRadio_->radioType};
}

bool TradioList::listShowsRadioID(int32_t radioID) const {
  const std::string id = std::to_string(radioID);
  return std::any_of(
      w_.activeGroup.items().begin(), w_.activeGroup.items().end(),
      [&id](const ListView::Item& it) { return !it.subItems.empty() && it.subItems[0] == id; });
}

void TradioList::renumberRadio() {
  if (!currentRadio_ || !project_) return;
  const int32_t oldID = currentRadio_->radioID;
  const TprojectResult moved = project_->renumberRadio(*currentRadio_);
  if (!moved) {
    report(moved);
    w_.panel.radioID.setText(std::to_string(currentRadio_->radioID));
    return;
  }
  // Its monitoring statistics and history go with it.
  if (currentRadio_->radioID != oldID)
    w_.monitorHealth.radioRenumbered(oldID, currentRadio_->radioID);
  const int row = rowOf(currentRadio_);
  if (row < 0) return;
  w_.activeGroup.item(static_cast<size_t>(row)).subItems.at(0) =
      std::to_string(currentRadio_->radioID);
  w_.activeGroup.itemChanged(static_cast<size_t>(row));
}

void TradioList::setCurrentRadioName(const std::string& name) {
  if (!currentRadio_) return;
  currentRadio_->radioName = name;
  const int row = rowOf(currentRadio_);
  if (row >= 0) {
    w_.activeGroup.item(static_cast<size_t>(row)).caption = name;
    w_.activeGroup.itemChanged(static_cast<size_t>(row));
  }
  if (auto it = nodes_.find(currentRadio_); it != nodes_.end())
    w_.allGroups.setText(it->second, name);
}

void TradioList::setCurrentRadioType(int32_t type) {
  if (currentRadio_) currentRadio_->radioType = type;
}

void TradioList::showRadioMode(int32_t position) {
  if (!currentRadio_) return;
  setRowImage(currentRadio_, position + kMasterImage);
  if (auto it = nodes_.find(currentRadio_); it != nodes_.end()) {
    it->second->stateIndex = position + kMasterImage;
    w_.allGroups.nodeChanged(it->second);
  }
}

void TradioList::setTreeImage(int32_t image) {
  if (!currentRadio_) return;
  if (auto it = nodes_.find(currentRadio_); it != nodes_.end()) {
    it->second->imageIndex = image;
    w_.allGroups.nodeChanged(it->second);
  }
}

// ---- Commands

void TradioList::selectRadioForWrite(int32_t radioID) {
  setRowState(currentRadio_, kNormalState);
  Tradio* radio = project_ ? project_->radio(radioID) : nullptr;
  setCurrent(radio);
  currentListItem_ = rowOf(radio);
  setRowState(radio, kNormalState);
  // A project radio is written with what its section holds, never with unsaved edits: the
  // write takes its values from the panel right after this load.
  if (radio) {
    radio->getParms();
    w_.panel.newRadio.setCaption(str(panelText::newRadio));
  }
}

TpollArray TradioList::getPollArray() const {
  return project_ ? project_->getPollArray() : TpollArray{};
}

std::array<std::string, blockedFrequencyCount> TradioList::readBlockedValues() const {
  if (!project_) return {};
  return project_->readBlockedValues();
}

std::optional<TradioSettings> TradioList::storedSettings(int32_t radioID) const {
  if (!project_ || !project_->radio(radioID)) return std::nullopt;
  return project_->storedRadio(radioID).settings;
}

std::vector<std::string> TradioList::storedValueProblems(int32_t radioID) const {
  if (!project_ || !project_->radio(radioID)) return {};
  return project_->radioRangeProblems(radioID);
}

}  // namespace z70
