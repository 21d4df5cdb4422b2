/*
 * Copies chosen settings from one radio to others and records the outcome in the project. planCopy
 * turns the source and the ticked parameters into values and an order; the dialog uses it both to
 * preview after each tick and, afresh, when Copy is pressed. TnetworkChange then carries out the
 * plan on the UI thread, calling back through stepped and cancelRequested, which handle window
 * events while copyClick is still running. copying_ keeps those events from starting a second copy
 * or closing the dialog. The journal it fills supplies the result table and what is saved to the
 * project.
 */
#include "app/CopySettingsDialog.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "project/Project.h"
#include "project/RadioComparison.h"
#include "radio/ParmNumbers.h"

namespace z70 {

namespace {
constexpr int kGap = 8;
constexpr int kWidth = 760;
constexpr int kTickColumns = 3;
constexpr int kTickHeight = 22;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;
constexpr int kResultsHeight = 190;

std::string radioName(const std::string& name, std::int32_t id) {
  return (name.empty() ? "Radio" : name) + " (" + std::to_string(id) + ")";
}

// A value as the project file writes it, for the user.
std::string shown(std::int32_t parm, const std::string& text) {
  // The text goes through a scratch settings object so that shownValue can format it. When that
  // yields nothing, a blocked frequency reads "unused" and other parameters stay blank.
  TradioSettings s;
  s.set(parm, text);
  const std::string v = shownValue(parm, s);
  return v.empty() && isBlockedFrequencyParm(parm) ? "unused" : v;
}

// The map is sorted by parameter number, so the before and after texts list their parameters in
// the same sequence.
std::string valuesText(const std::map<std::int32_t, std::string>& values) {
  std::string out;
  for (const auto& [parm, text] : values)
    out += (out.empty() ? "" : "; ") + parmCaption(parm) + " " + shown(parm, text);
  return out;
}

std::string verifiedText(const TjournalRadio& r, const std::map<std::int32_t, bool>& polled) {
  switch (r.state) {
    case TchangeState::Applied: {
      // Only a recorded poll without an answer adds the remark; a radio missing from the poll
      // results counts as plainly stored.
      const auto p = polled.find(r.radioId);
      if (p != polled.end() && !p->second) return "yes, stored; silent afterwards";
      return "yes, stored";
    }
    case TchangeState::Verified:
      return "read back; " + r.note;
    case TchangeState::Failed:
      return "no: " + r.note;
    case TchangeState::Written:
      return "no: written, not read back";
    default:
      return "not reached";
  }
}
}  // namespace

// One such parameter among the ticked ones makes planCopy order the whole copy along the tree. A
// shared setting missing here would be written in order of selection. The text in showOrder names
// the same settings, so keep the two in step.
bool isSharedParm(std::int32_t parmNo) {
  return parmNo == pnGroupID || parmNo == pnSecurityID || parmNo == pnRfBand ||
         parmNo == pnReTXBroadcasts || parmNo == pnFlushTime || isBlockedFrequencyParm(parmNo);
}

// The dialog pairs its tick boxes with this list by position, so the list must keep its length and
// order while the dialog exists.
const std::vector<std::int32_t>& copyableParms() {
  return comparedParms();
}

TcopyPlan planCopy(const TcopySource& source, const std::vector<std::int32_t>& ticked) {
  TcopyPlan out;
  if (source.targets.empty()) {
    out.problem = copytext::kFewerThanTwo;
    return out;
  }
  if (ticked.empty()) {
    out.problem = copytext::kNothingTicked;
    return out;
  }
  // A parameter the source does not hold is planned as empty text, not skipped.
  for (std::int32_t parm : ticked) out.values[parm] = source.from.text(parm).value_or("");
  out.treeOrder = std::any_of(ticked.begin(), ticked.end(), isSharedParm);
  // Without a shared setting the tree plays no part, so the copy needs no monitoring run.
  if (!out.treeOrder) {
    for (const TcopySource::Target& t : source.targets) out.plan.order.push_back(t.radioId);
    return out;
  }
  if (!source.masterId) {
    out.problem = copytext::kNoTree;
    return out;
  }
  // The whole tree goes in (a target's path runs through radios that are no targets); only the
  // targets come out.
  const TnetworkPlan whole = planNetworkChange(*source.masterId, source.tree);
  // With a whole order of 3, 2, 1 and targets 1 and 3, the plan becomes 3, 1: the tree's sequence
  // survives, radio 2 is dropped and the order of selection is ignored.
  std::set<std::int32_t> targets;
  for (const TcopySource::Target& t : source.targets) targets.insert(t.radioId);
  std::set<std::int32_t> placed;
  for (std::int32_t id : whole.order)
    if (targets.count(id)) {
      out.plan.order.push_back(id);
      placed.insert(id);
    }
  for (const TbyHand& b : whole.byHand)
    if (targets.count(b.radioId)) {
      out.plan.byHand.push_back(b);
      placed.insert(b.radioId);
    }
  // A target that is in neither list, such as one the last poll did not include, would vanish from
  // the plan; it is listed by hand with kNoPath instead.
  for (const TcopySource::Target& t : source.targets)
    if (!placed.count(t.radioId)) out.plan.byHand.push_back({t.radioId, plantext::kNoPath});
  return out;
}

std::string copyJournalPathFor(const std::string& projectFile) {
  return projectFile + ".copy.json";
}

std::vector<TcopyResultRow> copyResultRows(const TcopySource& source,
                                           const TchangeJournal& journal) {
  auto nameOf = [&](std::int32_t id) {
    // Names come from the source, as the journal's entries are looked up by ID; an ID that is no
    // target shows as "Radio (7)".
    for (const TcopySource::Target& t : source.targets)
      if (t.radioId == id) return radioName(t.name, id);
    return radioName("", id);
  };
  std::vector<TcopyResultRow> rows;
  for (const TjournalRadio& r : journal.radios) {
    // Until a radio has new values of its own, the row shows the values the copy intends for it.
    rows.push_back({nameOf(r.radioId), valuesText(r.oldValues),
                    valuesText(r.newValues.empty() ? journal.values : r.newValues),
                    verifiedText(r, journal.finalPoll)});
  }
  // Radios left out have no entry among the journal's radios, so they are added here, with
  // "before" left blank.
  for (const TbyHand& b : journal.plan.byHand)
    rows.push_back({nameOf(b.radioId), "", valuesText(journal.values), "not reachable: " + b.reason});
  return rows;
}

std::vector<TcopyResultRow> plannedRows(const TcopySource& source, const TcopyPlan& plan) {
  std::vector<TcopyResultRow> rows;
  auto target = [&](std::int32_t id) -> const TcopySource::Target* {
    for (const TcopySource::Target& t : source.targets)
      if (t.radioId == id) return &t;
    return nullptr;
  };
  auto row = [&](std::int32_t id, std::string state) {
    const TcopySource::Target* t = target(id);
    std::map<std::int32_t, std::string> before;
    if (t)
      for (const auto& [parm, text] : plan.values) before[parm] = t->stored.text(parm).value_or("");
    rows.push_back({radioName(t ? t->name : "", id), valuesText(before), valuesText(plan.values),
                    std::move(state)});
  };
  for (std::int32_t id : plan.plan.order) row(id, "planned");
  for (const TbyHand& b : plan.plan.byHand) row(b.radioId, "not reachable: " + b.reason);
  // planCopy returns a problem before it places any radio, so both loops above add nothing then
  // and no target is listed twice.
  if (!plan.problem.empty())
    for (const TcopySource::Target& t : source.targets) row(t.radioId, "not planned");
  return rows;
}

TcopySettingsDialog::TcopySettingsDialog(Dialogs& dialogs, UiDispatcher& ui, TchangeRadios* radios)
    : Form("copySettings"), dialogs_(dialogs), ui_(ui), radios_(radios) {
  setCaption("Copy Settings to Radios");
  int top = kGap;
  const int inner = kWidth - 2 * kGap;
  add(fromText).setBounds(kGap, top, inner, 18);
  top += 18 + 4;
  add(toText).setBounds(kGap, top, inner, 36);
  top += 36 + kGap;
  const int columnWidth = inner / kTickColumns;
  // Rounds up so the last column takes the remainder: 20 parameters would give 7 per column, and
  // the box with index 8 would land in column 1, row 1, at x = 8 + 248 = 256.
  const int perColumn =
      static_cast<int>((copyableParms().size() + kTickColumns - 1) / kTickColumns);
  int i = 0;
  for (std::int32_t parm : copyableParms()) {
    // A deque leaves its existing elements in place as it grows, so the references handed to add
    // stay valid; a vector could move the boxes.
    CheckBox& box = parms.emplace_back("parm" + std::to_string(parm));
    add(box).setBounds(kGap + (i / perColumn) * columnWidth, top + (i % perColumn) * kTickHeight,
                       columnWidth - 4, kTickHeight);
    box.setCaption(parmCaption(parm));
    box.onClick = [this] { showPlanned(); };
    ++i;
  }
  top += perColumn * kTickHeight + kGap;
  add(orderText).setBounds(kGap, top, inner, 36);
  top += 36 + 4;
  add(results).setBounds(kGap, top, inner, kResultsHeight);
  results.columns = {{"Radio", 130}, {"Before", 220}, {"After", 220}, {"Verified", 160}};
  top += kResultsHeight + kGap;
  add(copy).setBounds(kWidth - 2 * (kButtonWidth + kGap), top, kButtonWidth, kButtonHeight);
  copy.setCaption("&Copy");
  copy.isDefault = true;
  copy.onClick = [this] { copyClick(); };
  add(cancel).setBounds(kWidth - kButtonWidth - kGap, top, kButtonWidth, kButtonHeight);
  cancel.setCaption("Close");
  cancel.isCancel = true;
  cancel.onClick = [this] { cancelClick(); };
  setBounds(0, 0, kWidth, top + kButtonHeight + kGap);
}

bool TcopySettingsDialog::open(TcopySource source, Tproject* project) {
  if (source.targets.empty()) {
    dialogs_.error(copytext::kFewerThanTwo);
    return false;
  }
  source_ = std::move(source);
  project_ = project;
  journal_.reset();
  lastResult_ = {};
  fromText.setCaption("Copy from " + radioName(source_.fromName, source_.fromId) +
                      ": tick the parameters to copy.");
  std::string to;
  for (const TcopySource::Target& t : source_.targets)
    to += (to.empty() ? "" : ", ") + radioName(t.name, t.radioId);
  toText.setCaption("To: " + to);
  size_t i = 0;
  for (std::int32_t parm : copyableParms()) {
    parms[i].setCaption(parmCaption(parm) + ": " +
                        shown(parm, source_.from.text(parm).value_or("")));
    parms[i].setChecked(false);
    ++i;
  }
  // Needs the new source and the cleared ticks. With nothing ticked the table opens with each
  // target as "not planned", under the general text about the order.
  showPlanned();
  copy.setEnabled(true);
  cancel.setCaption("Close");
  showModal();
  return true;
}

std::vector<std::int32_t> TcopySettingsDialog::ticked() const {
  std::vector<std::int32_t> out;
  size_t i = 0;
  // The index advances for each parameter, ticked or not, to stay paired with its box. The result
  // is in panel order, whatever order the user ticked in.
  for (std::int32_t parm : copyableParms())
    if (parms[i++].checked()) out.push_back(parm);
  return out;
}

void TcopySettingsDialog::showOrder() {
  orderText.setCaption(
      "The radios are written in the order of selection; when a shared setting (Group ID, "
      "Security ID, RF Band, ReTX Broadcasts, Flush Time, blocked frequencies) is ticked, the "
      "farthest from the master first, as the last monitoring run found them.");
}

void TcopySettingsDialog::showPlanned() {
  // A tick made during a copy arrives through processEvents; redrawing the plan would overwrite
  // the progress in the table.
  if (copying_) return;
  const TcopyPlan plan = planCopy(source_, ticked());
  showRows(plannedRows(source_, plan));
  // Having nothing ticked is the normal starting state, so it is not shown as a problem here;
  // copyClick does report it.
  if (!plan.problem.empty() && plan.problem != copytext::kNothingTicked)
    orderText.setCaption(plan.problem);
  else
    showOrder();
}

void TcopySettingsDialog::showResults(const TchangeJournal& journal) {
  showRows(copyResultRows(source_, journal));
}

void TcopySettingsDialog::showRows(const std::vector<TcopyResultRow>& rows) {
  std::vector<ListView::Item> items;
  for (const TcopyResultRow& row : rows) {
    ListView::Item item;
    item.caption = row.radio;
    item.subItems = {row.before, row.after, row.verified};
    // A reason can be longer than its 160 pixel column, so the hint carries the full text.
    item.hint = row.verified;
    items.push_back(std::move(item));
  }
  results.setItems(std::move(items));
}

void TcopySettingsDialog::stepped(const TchangeJournal& journal, std::int32_t) {
  showResults(journal);
  // Runs pending event handlers inside the copy, which also lets the updated table be painted.
  ui_.processEvents();
}

bool TcopySettingsDialog::cancelRequested() {
  // Events are handled before the flag is read, so a Cancel click already waiting counts for this
  // answer and not only for the next.
  ui_.processEvents();
  return cancelled_;
}

void TcopySettingsDialog::saveToProject(const TchangeJournal& journal) {
  if (!project_) return;
  for (const TjournalRadio& r : journal.radios) {
    // Only radios whose change reached Applied are saved; one merely written or read back keeps
    // its old project values, and one the project no longer has is skipped.
    if (r.state != TchangeState::Applied || !project_->radio(r.radioId)) continue;
    // Starts from the project's current settings, so parameters outside the copy keep their
    // values.
    TradioSettings s = project_->radioSettings(r.radioId);
    for (const auto& [parm, text] : r.newValues) s.set(parm, text);
    // The first failed write is reported and ends the saving; radios saved before it stay saved.
    if (TprojectResult w = project_->writeRadioSettings(r.radioId, s); !w) {
      dialogs_.error(w.message);
      return;
    }
  }
}

void TcopySettingsDialog::copyClick() {
  if (copying_) return;
  // Planned again from the ticks as they are now, by the same function as the preview, so what is
  // written matches the table.
  const TcopyPlan plan = planCopy(source_, ticked());
  if (!plan.problem.empty()) {
    dialogs_.error(plan.problem);
    return;
  }
  if (!radios_) {
    dialogs_.error(copytext::kNoLink);
    return;
  }
  // Checked before the question below, which offers to copy to "the others" and so needs at least
  // one reachable radio.
  if (plan.plan.order.empty()) {
    dialogs_.error("None of the radios to copy to can be reached.");
    return;
  }
  if (!plan.plan.byHand.empty()) {
    std::string names;
    for (const TbyHand& b : plan.plan.byHand)
      names += "\nradio " + std::to_string(b.radioId) + ": " + b.reason;
    if (dialogs_.warningYesNo("These radios cannot be reached and are left out:" + names +
                              "\n\nCopy to the others?") != Dialogs::Answer::Yes)
      return;
  }
  // The master is -1 when there was no monitoring run. That happens only for a copy in order of
  // selection, since planCopy refuses tree order without a master.
  journal_ = TchangeJournal::start(std::filesystem::path(source_.projectFile).filename().string(),
                                   source_.masterId.value_or(-1), plan.values, plan.plan,
                                   source_.tree);
  // Must be set before the change starts, because its callbacks handle events and a second click
  // on Copy or a click on Cancel depends on it.
  copying_ = true;
  // Still true after an earlier cancelled copy, which would stop this one at its first check.
  cancelled_ = false;
  copy.setEnabled(false);
  cancel.setCaption("Cancel");
  setBusyCursor(true);
  showResults(*journal_);
  TnetworkChange change(*radios_, *this, copyJournalPathFor(source_.projectFile));
  // Returns only when the copy is over; until then the window reacts solely through the two
  // callbacks.
  lastResult_ = change.change(*journal_);
  setBusyCursor(false);
  copying_ = false;
  cancel.setCaption("Close");
  copy.setEnabled(true);
  // What the radios took, also after a stop part-way: the project follows the radios.
  saveToProject(*journal_);
  // Stays until the next tick, which replaces it with a new plan now that copying_ is false.
  showResults(*journal_);
  switch (lastResult_.end) {
    case TchangeEnd::Done:
      orderText.setCaption("Copied. The table shows each radio before and after.");
      break;
    // Stopping was the user's own choice, so the label is enough; other early ends also raise an
    // error box.
    case TchangeEnd::Cancelled:
      orderText.setCaption("Stopped: " + lastResult_.message + ".");
      break;
    default:
      orderText.setCaption("The copy stopped: " + lastResult_.message + ".");
      dialogs_.error("The copy stopped: " + lastResult_.message + ".");
      break;
  }
}

void TcopySettingsDialog::cancelClick() {
  // The running copy still uses the journal and the project, so Cancel only leaves a request for
  // cancelRequested to report, and the dialog stays open.
  if (copying_) {
    cancelled_ = true;
    return;
  }
  // The project has to outlive the dialog only while it is open, so the pointer is dropped on
  // closing.
  project_ = nullptr;
  endModal(mrCancel);
  hide();
}

}  // namespace z70
