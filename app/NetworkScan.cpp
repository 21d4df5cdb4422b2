/*
 * Takes a network scan from the menu command to new radios in the project. scanNetworkClick()
 * hands the free IDs to the executor, whose reports come back through scanFound() and scanEnded().
 * The hits gathered in hits_ become rows of texts in the results window. When Add is pressed, only
 * IDs come back from that window, so addClick() looks each one up in hits_ again for its type and
 * mode. The hits therefore stay after the scan has ended and are cleared only when the next one
 * starts.
 */
#include "app/NetworkScan.h"

#include <algorithm>

#include "app/ProjectCommands.h"
#include "app/RadioList.h"
#include "link/RadioTransfers.h"
#include "platform/Dialogs.h"
#include "project/Project.h"
#include "project/ProjectKeys.h"
#include "radio/PanelTexts.h"
#include "radio/RadioParms.h"
#include "radio/RadioTypes.h"

namespace z70 {

namespace {

constexpr int kGap = 8;
constexpr int kIdWidth = 60;
constexpr int kNameWidth = 110;
constexpr int kTypeWidth = 110;
constexpr int kModeWidth = 80;
constexpr int kRssiWidth = 50;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kScrollBar = 20;
// Running sums of the widths: the columns start at 0, 60, 170, 280 and 360, and the rows are 410
// wide in all. The heads and the row cells both take their places from here, which keeps them
// aligned.
constexpr int kColumnLefts[] = {0, kIdWidth, kIdWidth + kNameWidth,
                                kIdWidth + kNameWidth + kTypeWidth,
                                kIdWidth + kNameWidth + kTypeWidth + kModeWidth};
constexpr int kColumnWidths[] = {kIdWidth, kNameWidth, kTypeWidth, kModeWidth, kRssiWidth};
constexpr int kRowsWidth = kIdWidth + kNameWidth + kTypeWidth + kModeWidth + kRssiWidth;

std::string modeCaption(const std::string& modeReply) {
  switch (TnetworkScan::modePosition(modeReply)) {
    case 0:
      return "Master";
    case 1:
      return "Slave";
    case 2:
      return "Repeater";
    default:
      return "";
  }
}

}  // namespace

// Only a count of exactly 1 takes the singular, so 0 gives "0 radios answered". The two counts are
// worded independently: "1 radio answered; 244 IDs were dialled."
std::string scantext::summary(size_t found, int32_t dialled, bool cancelled) {
  std::string s =
      std::to_string(found) + (found == 1 ? " radio answered; " : " radios answered; ") +
      std::to_string(dialled) + (dialled == 1 ? " ID was dialled." : " IDs were dialled.");
  if (cancelled) s += " The scan was cancelled.";
  return s;
}

// ---------------------------------------------------------------- results window

TscanResults::Row::Row(size_t n)
    : pick("pick" + std::to_string(n)),
      name("name" + std::to_string(n)),
      type("type" + std::to_string(n)),
      mode("mode" + std::to_string(n)),
      rssi("rssi" + std::to_string(n)) {}

TscanResults::TscanResults() : Form("scanResults") {
  setCaption(scantext::kCaption);
  // The call is qualified because the member button add hides the inherited add().
  for (Control* c : std::initializer_list<Control*>{&summary, &hId, &hName, &hType, &hMode, &hRssi,
                                                    &rowsArea, &add, &cancel})
    Form::add(*c);
  hId.setCaption("ID");
  hName.setCaption("Name");
  hType.setCaption("Type");
  hMode.setCaption("Mode");
  hRssi.setCaption("RSSI");
  add.setCaption("Add");
  add.isDefault = true;
  cancel.setCaption("Cancel");
  cancel.isCancel = true;
  layOut();
}

// Stacks the parts from top to bottom, each top derived from the one above: heads at 33, rows at
// 52 with a height of 244, buttons at 304. The form comes to 446 by 337, and a changed constant
// moves everything below it.
void TscanResults::layOut() {
  const int width = kRowsWidth + kScrollBar;
  summary.setBounds(kGap, kGap, width, 17);
  const int headTop = kGap + 17 + kGap;
  Label* heads[] = {&hId, &hName, &hType, &hMode, &hRssi};
  for (size_t i = 0; i < std::size(heads); ++i)
    heads[i]->setBounds(kGap + kColumnLefts[i], headTop, kColumnWidths[i], 17);
  const int rowsTop = headTop + 17 + 2;
  const int rowsHeight = kVisibleRows * kRowHeight + 4;
  rowsArea.setBounds(kGap, rowsTop, width, rowsHeight);
  const int buttonsTop = rowsTop + rowsHeight + kGap;
  cancel.setBounds(kGap + width - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
  add.setBounds(kGap + width - 2 * kButtonWidth - kGap, buttonsTop, kButtonWidth, kButtonHeight);
  setBounds(left(), top(), width + 2 * kGap, buttonsTop + kButtonHeight + kGap);
}

// Rows are added when an offer needs more than exist and are never removed, since a view may have
// bound their controls. After 8 radios, an offer of 3 reuses rows 0 to 2 and hides the other five.
void TscanResults::offer(const std::vector<Offer>& offers, const std::string& text) {
  summary.setCaption(text);
  while (rows_.size() < offers.size()) rows_.push_back(std::make_unique<Row>(rows_.size()));
  shown_ = offers.size();
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& r = *rows_[i];
    const bool shown = i < offers.size();
    Control* cells[] = {&r.pick, &r.name, &r.type, &r.mode, &r.rssi};
    for (size_t c = 0; c < std::size(cells); ++c) {
      cells[c]->setBounds(kColumnLefts[c], static_cast<int>(i) * kRowHeight, kColumnWidths[c],
                          kRowHeight);
      cells[c]->setVisible(shown);
    }
    // A hidden row keeps its old caption and tick, which is why pickedIds() stops at shown_ and
    // not at the end of rows_.
    if (!shown) continue;
    const Offer& o = offers[i];
    r.pick.setCaption(std::to_string(o.radioId));
    r.pick.setChecked(true);
    r.name.setCaption(o.name);
    r.type.setCaption(o.type);
    r.mode.setCaption(o.mode);
    r.rssi.setCaption(o.rssi);
  }
}

std::vector<int32_t> TscanResults::pickedIds() const {
  std::vector<int32_t> ids;
  // The caption is the only place where a row holds its ID. It must stay the plain number that
  // offer() wrote, because std::stoi throws on text without one.
  for (size_t i = 0; i < shown_; ++i)
    if (rows_[i]->pick.checked()) ids.push_back(std::stoi(rows_[i]->pick.caption()));
  return ids;
}

// ---------------------------------------------------------------- the command

TnetworkScan::TnetworkScan(const Window& window, TradioList& list) : w_(window), list_(list) {
  results_.add.onClick = [this] { addClick(); };
  results_.cancel.onClick = [this] { cancelClick(); };
}

std::vector<int32_t> TnetworkScan::freeIds(const Tproject& project) {
  std::vector<int32_t> ids;
  // ID 0 is left out and kRadioSlots is an exclusive limit. The result is in ascending order, and
  // empty when every slot is taken.
  for (int32_t id = 1; id < kRadioSlots; ++id)
    if (!project.radio(id)) ids.push_back(id);
  return ids;
}

int TnetworkScan::modePosition(const std::string& modeReply) {
  // This test has to come first, as front() on an empty string is undefined. The letter comparison
  // is case-sensitive, so a reply starting with "m" counts as a repeater.
  if (modeReply.empty()) return -1;
  if (modeReply.front() == 'M') return 0;
  if (modeReply.front() == 'S') return 1;
  return 2;
}

void TnetworkScan::scanNetworkClick() {
  TradioTransfers* transfers = w_.transfers;
  if (!transfers) return;
  Dialogs& dialogs = w_.dialogs;
  const Tproject* project = w_.projects.currentProject();
  if (!project || !project->hasFile()) return dialogs.info(scantext::kNeedsProject);
  // Monitoring is asked about before the general busy state, so the user is told to stop it even
  // if both are true.
  if (transfers->isMonitoring()) return dialogs.info(scantext::kWhileMonitoring);
  if (transfers->monitorBusy()) return dialogs.info(scantext::kWhileTransfer);
  const std::vector<int32_t> ids = freeIds(*project);
  if (ids.empty()) return dialogs.info(scantext::kNoFreeId);
  // Nothing is discarded until every check has passed: a refused scan leaves the earlier hits and
  // their window usable.
  hits_.clear();
  results_.hide();
  w_.enabling.mainFormProcsEnable(false);
  // Set before the start, so a report that arrives during startScanTask() already finds the scan
  // marked as running.
  scanning_ = true;
  transfers->startScanTask(ids);
}

void TnetworkScan::scanFound(const TscanHit& hit) {
  hits_.push_back(hit);
}

void TnetworkScan::scanEnded(TlistEnd end, int32_t dialled) {
  scanning_ = false;
  // A failed scan has said why already; what it found until then is still offered.
  if (hits_.empty()) {
    // Only a completed scan reports that nobody answered. A cancelled one without hits ends
    // silently.
    if (end == TlistEnd::Completed) w_.dialogs.info(scantext::kNoneAnswered);
    return;
  }
  std::vector<TscanResults::Offer> offers;
  for (const TscanHit& h : hits_) {
    // The type indexes the caption table, so it is checked first; an unknown type is still
    // offered, with an empty type cell.
    const std::string type = isRadioType(h.radioType)
                                 ? std::string(radioTypeCaptions[static_cast<size_t>(h.radioType)])
                                 : "";
    offers.push_back({h.radioId, defaultRadioName(h.radioId), type, modeCaption(h.mode), h.rssi});
  }
  results_.offer(offers, scantext::summary(hits_.size(), dialled, end == TlistEnd::Cancelled));
  results_.show();
}

void TnetworkScan::cancelClick() {
  results_.hide();
}

// The results window can stay open while other work goes on, so the link and the project are
// checked afresh here and not assumed to be as they were when the scan started.
void TnetworkScan::addClick() {
  Dialogs& dialogs = w_.dialogs;
  TradioTransfers* transfers = w_.transfers;
  if (transfers && transfers->monitorBusy()) return dialogs.info(scantext::kAddWhileBusy);
  Tproject* project = w_.projects.currentProject();
  if (!project || !project->hasFile()) return dialogs.info(scantext::kNeedsProject);
  // The radio the panel shows gives way to the new ones: its changes are saved first.
  if (!list_.askToSaveChanges()) return;
  for (const int32_t id : results_.pickedIds()) {
    const auto hit = std::find_if(hits_.begin(), hits_.end(),
                                  [id](const TscanHit& h) { return h.radioId == id; });
    // A radio the project got meanwhile keeps its entry.
    if (hit == hits_.end() || project->radio(id)) continue;
    if (!addRadio(*hit)) break;
  }
  results_.hide();
}

// A new radio made as the user makes one: "New &Radio", its name, type and mode in the panel,
// then "Save Radio", which writes its section and shows it in the list.
bool TnetworkScan::addRadio(const TscanHit& hit) {
  // The button's caption doubles as state: it is set to "Save Radio" before the click, and the
  // last line reads it back to learn whether the save went through.
  w_.panel.newRadio.setCaption(std::string(panelText::saveRadio));
  Tradio* radio = list_.addRadio(hit.radioId);
  if (!radio) return false;
  const std::string name = defaultRadioName(hit.radioId);
  w_.panel.radioName.setText(name);
  list_.setCurrentRadioName(name);
  // With an unknown type, neither the panel nor the list is given one, and the radio is saved
  // without a type from the scan.
  if (isRadioType(hit.radioType)) {
    w_.radioParms.setRadioTypePosition(hit.radioType);
    list_.setCurrentRadioType(hit.radioType);
  }
  // No reply gives -1, which leaves the selector untouched; a reply starting with "S" selects
  // position 1. This must precede newRadioClick(), which saves what has been entered.
  if (const int mode = modePosition(hit.mode); mode >= 0) w_.panel.radioMode.setItemIndex(mode);
  list_.newRadioClick();
  // A refused save keeps "Save Radio" (its message was shown): no more radios are added.
  return w_.panel.newRadio.caption() == panelText::newRadio;
}

}  // namespace z70
