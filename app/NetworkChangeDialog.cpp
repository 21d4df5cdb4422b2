/*
 * Lets the user choose shared settings, shows the order in which the radios will be changed and
 * follows the pass while it runs. The stage rules the controls: Plan leads from Values to Planned,
 * Start to Running and the result to Ended, while an unfinished journal opens the dialog at Offer
 * with Resume and Roll Back. journal_ is both what the table shows and what run hands to the host;
 * stepped and finished replace it with the worker's latest copy. back_ holds the direction of the
 * pass and selects which of a radio's two states is counted. The radios and the project are
 * reached only through the host.
 */
#include "app/NetworkChangeDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "project/ProjectKeys.h"
#include "project/SharedSettings.h"
#include "radio/ParmNumbers.h"
#include "radio/ParmTable.h"

namespace z70 {

namespace {
constexpr int kGap = 8;
constexpr int kWidth = 1080;
constexpr int kRow = 24;
constexpr int kTickWidth = 170;
constexpr int kValueWidth = 230;
constexpr int kButtonWidth = 100;
constexpr int kTableHeight = 240;

constexpr std::array<const char*, TnetworkChangeDialog::kSettings> kCaptions = {
    "&Group ID",        "S&ecurity ID", "RF &Band",
    "Re&TX Broadcasts", "&Flush Time",  "Bloc&ked Frequencies"};
// In the order of kCaptions but one entry shorter: the blocked frequencies cover a range of
// parameters and have no single number. An index into this array must therefore stay below
// kBlocked.
constexpr std::array<int32_t, TnetworkChangeDialog::kSettings - 1> kParms = {
    pnGroupID, pnSecurityID, pnRfBand, pnReTXBroadcasts, pnFlushTime};

// What a box takes, from the parameter table where it has a range.
std::string hintOf(size_t setting) {
  // Has to return before the table lookup below, since kParms has no entry for this setting.
  if (setting == TnetworkChangeDialog::kBlocked)
    return "frequencies in MHz, separated by commas (at most " +
           std::to_string(pnBlockedLast - pnBlockedFirst + 1) + "); blank: none";
  const TparmRow& row = projectRow(kParms[setting]);
  if (row.kind == TparmKind::Number)
    return std::to_string(row.min) + " to " + std::to_string(row.max) +
           (row.parmNo == pnFlushTime ? " seconds" : "");
  if (row.parmNo == pnRfBand) return "the band as the parameter panel lists it";
  return "Yes or No";
}

// Strips spaces and tabs only. For " 12 " the first kept index is 1 and the last is 2, so 2 - 1 +
// 1 = 2 characters remain; a text of nothing but blanks gives an empty string.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

ListView::Item row(std::string caption, std::vector<std::string> cells,
                   std::optional<std::uint32_t> background = std::nullopt, std::string hint = {}) {
  ListView::Item item;
  item.caption = std::move(caption);
  item.subItems = std::move(cells);
  item.background = background;
  item.hint = std::move(hint);
  return item;
}

std::vector<ListView::Column> planColumns() {
  return {{"Step", 40}, {"Radio ID", 64}, {"Name", 150, true}, {"Role", 70}, {"Note", 300}};
}

// Rows to change by hand are marked pale yellow, failed or silent radios pale red.
constexpr std::uint32_t kByHandColour = 0xFFF2CC;
constexpr std::uint32_t kFailedColour = 0xF8D0D0;

// Lists the values in order of parameter number, as the map holds them. An empty value is written
// as "(none)", so that a cleared setting can be told from one that is not in the list.
std::string valuesText(const std::map<int32_t, std::string>& values) {
  std::string out;
  for (const auto& [parm, text] : values) {
    if (!out.empty()) out += ", ";
    out += sharedParmKey(parm) + " " + (text.empty() ? std::string("(none)") : text);
  }
  return out;
}
}  // namespace

TnetworkChangeDialog::TnetworkChangeDialog(Dialogs& dialogs, TnetworkChangeHost& host)
    : Form("networkChange"), dialogs_(dialogs), host_(host) {
  setCaption("Change Network Settings");
  int top = kGap;
  for (size_t i = 0; i < kSettings; ++i) {
    add(ticks_[i]).setBounds(kGap, top, kTickWidth, kRow);
    ticks_[i].setCaption(kCaptions[i]);
    add(values_[i]).setBounds(kGap + kTickWidth, top, kValueWidth, kRow);
    values_[i].setHint(hintOf(i));
    ticks_[i].setHint("Change it on every radio: " + hintOf(i));
    // A box takes text only while its setting is ticked. setStage applies the same rule when it
    // enables the boxes again.
    ticks_[i].onClick = [this, i] { values_[i].setEnabled(ticks_[i].checked()); };
    values_[i].setEnabled(false);
    top += kRow + 4;
  }
  const int right = kGap * 2 + kTickWidth + kValueWidth;
  // Six setting rows of 24 + 4 pixels less the last gap: 6 * 28 - 4 = 164, so the problems text
  // ends level with the last row. The 6 has to follow the number of settings.
  add(problems).setBounds(right, kGap, kWidth - right - kGap, 6 * (kRow + 4) - 4);
  top += kGap;
  add(heading).setBounds(kGap, top, kWidth - 2 * kGap, 18);
  top += 20;
  add(table).setBounds(kGap, top, kWidth - 2 * kGap, kTableHeight);
  top += kTableHeight + kGap;
  add(state).setBounds(kGap, top, kWidth - 2 * kGap, 18);
  top += 20;
  add(progress).setBounds(kGap, top, kWidth - 2 * kGap, 20);
  top += 20 + kGap;
  // Resume and Roll Back take the places of Plan and Start: one pair shows at a time.
  const int left = kWidth - 3 * (kButtonWidth + kGap);
  // The first button starts at 1080 - 3 * (100 + 8) = 756, the second at 864 and Cancel at 972,
  // which leaves the usual gap at the right edge.
  add(plan).setBounds(left, top, kButtonWidth, 26);
  add(start).setBounds(left + kButtonWidth + kGap, top, kButtonWidth, 26);
  add(resume).setBounds(left, top, kButtonWidth, 26);
  add(rollback).setBounds(left + kButtonWidth + kGap, top, kButtonWidth, 26);
  add(cancel).setBounds(kWidth - kButtonWidth - kGap, top, kButtonWidth, 26);
  plan.setCaption("&Plan");
  plan.setHint("Check the values and show the order in which the radios are changed");
  plan.onClick = [this] { planClick(); };
  start.setCaption("&Start");
  start.setHint("Write the new values radio by radio, the master last");
  start.isDefault = true;
  start.onClick = [this] { startClick(); };
  resume.setCaption("&Resume");
  resume.setHint("Finish the unfinished change from its journal");
  resume.onClick = [this] { resumeClick(); };
  rollback.setCaption("Roll &Back");
  rollback.setHint("Return the radios already changed to their old values");
  rollback.onClick = [this] { rollbackClick(); };
  cancel.setCaption("Cancel");
  cancel.isCancel = true;
  cancel.onClick = [this] { cancelClick(); };
  setBounds(0, 0, kWidth, top + 26 + kGap);
}

void TnetworkChangeDialog::open(TnetworkChangeSource source) {
  source_ = std::move(source);
  // Forgets the plan of an earlier opening; roleOf would otherwise still take its master from it.
  journal_.reset();
  cancelAsked_ = false;
  problems.setCaption(source_.journalProblem);
  progress.setProgress(0, 1, "");
  state.setCaption("");
  // Only a journal that stopped while changing or rolling back is offered. Any other phase, like
  // no journal at all, leads to entering new values.
  const bool unfinished = source_.journal && (source_.journal->phase == TchangePhase::Change ||
                                              source_.journal->phase == TchangePhase::Rollback);
  if (unfinished) {
    journal_ = source_.journal;
    showPlan(*journal_);
    heading.setCaption("An unfinished change was found in " +
                       std::filesystem::path(source_.journalPath).filename().string() +
                       (journal_->phase == TchangePhase::Rollback ? " (while rolling back)" : "") +
                       ": resume it, or roll back the radios already changed.");
    setStage(Tstage::Offer);
  } else {
    showValues();
  }
  show();
}

void TnetworkChangeDialog::showValues() {
  table.setColumns(planColumns());
  table.clear();
  heading.setCaption(source_.lastRun
                         ? "Tick the settings to change and give their new values, then Plan."
                         : "Tick the settings to change and give their new values. The plan "
                           "needs a monitoring run: monitor the network once first.");
  setStage(Tstage::Values);
}

// Gives one "key=value" text for each ticked setting, the form parseSharedSettings takes; no tick
// gives an empty list, which planClick refuses. Values are trimmed but not checked here.
std::vector<std::string> TnetworkChangeDialog::assignments() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < kBlocked; ++i)
    if (ticks_[i].checked())
      out.push_back(sharedParmKey(kParms[i]) + "=" + trimmed(values_[i].text()));
  if (ticks_[kBlocked].checked()) {
    std::vector<std::string> mhz;
    std::stringstream in(values_[kBlocked].text());
    // Blank parts are skipped, so "461.5, ,462.25" gives two frequencies in neighbouring slots and
    // a trailing comma does no harm.
    for (std::string part; std::getline(in, part, ',');)
      if (!trimmed(part).empty()) mhz.push_back(trimmed(part));
    // Every slot gets an assignment, the unused ones an empty value. With two frequencies entered,
    // the first two slots take them and the others are cleared, so no old frequency stays behind
    // on a radio.
    const int32_t slots = pnBlockedLast - pnBlockedFirst + 1;
    // More than the radio holds is left for the record's rules to refuse by name.
    for (int32_t i = 0; i < std::max<int32_t>(slots, static_cast<int32_t>(mhz.size())); ++i)
      out.push_back(sharedParmKey(pnBlockedFirst + i) + "=" +
                    (i < static_cast<int32_t>(mhz.size()) ? mhz[i] : std::string()));
  }
  return out;
}

std::string TnetworkChangeDialog::nameOf(int32_t id) const {
  for (const auto& r : source_.radios)
    if (r.radioId == id) return r.name;
  return {};
}

// The journal's master comes first, because planInput finds it from the run's tree and the
// project's modes may say otherwise. An ID that is neither the master nor in the project has an
// empty role.
std::string TnetworkChangeDialog::roleOf(int32_t id) const {
  if (journal_ && journal_->masterId == id) return "master";
  for (const auto& r : source_.radios)
    if (r.radioId == id) return r.isMaster ? "master" : r.isRepeater ? "repeater" : "remote";
  return {};
}

// Combines the project's radios with the last run's tree and returns the master's ID. Returns
// nothing, with radios left as it was, when there is no run or no master can be found.
std::optional<int32_t> TnetworkChangeDialog::planInput(std::vector<TplanRadio>& radios) const {
  if (!source_.lastRun) return std::nullopt;
  std::map<int32_t, const TrunTreeNode*> inTree;
  // The pointers lead into source_.lastRun, so the map may be used only while source_ stays
  // unchanged, as it does in this call.
  for (const TrunTreeNode& n : source_.lastRun->nodes) inTree[n.radioId] = &n;
  // The master is the root the run's radios hung under.
  std::optional<int32_t> master;
  for (const TrunTreeNode& n : source_.lastRun->nodes)
    if (n.parentId && !master) {
      // Climbs from the first node that has a parent until an ID has none or is not in the tree.
      // If 7 hangs under 5 and 5 under 1, top goes from 5 to 1 and stops there.
      int32_t top = *n.parentId;
      while (inTree.count(top) && inTree[top]->parentId) top = *inTree[top]->parentId;
      master = top;
    }
  // Without a single parent link the tree has no visible root. The project's master mode then
  // decides, but only for a radio that appears in the run; if several do, the last one is taken.
  if (!master) {
    for (const auto& r : source_.radios)
      if (r.isMaster && inTree.count(r.radioId)) master = r.radioId;
  }
  if (!master) return std::nullopt;
  for (const auto& r : source_.radios) {
    TplanRadio p;
    p.radioId = r.radioId;
    p.isRepeater = r.isRepeater;
    p.roaming = r.roaming;
    const auto it = inTree.find(r.radioId);
    // A radio the run never placed under a master or repeater did not answer it.
    p.answered = it != inTree.end() && (it->second->parentId || r.radioId == *master);
    // An answered radio is known to be in the tree, so the iterator can be followed here. The
    // master's parent stays empty, which makes it the root of the plan.
    if (p.answered) p.parent = it->second->parentId;
    radios.push_back(p);
  }
  return master;
}

void TnetworkChangeDialog::planClick() {
  if (stage_ == Tstage::Running) return;
  const std::vector<std::string> sets = assignments();
  if (sets.empty()) {
    problems.setCaption("Tick at least one setting to change.");
    return;
  }
  TsharedValues parsed = parseSharedSettings(sets);
  // All problems appear together, one to a line, so several wrong values can be corrected before
  // the next Plan.
  if (!parsed.problems.empty()) {
    std::string text;
    for (const auto& p : parsed.problems) text += p + "\n";
    problems.setCaption(text);
    return;
  }
  std::vector<TplanRadio> radios;
  const std::optional<int32_t> master = planInput(radios);
  if (!master) {
    problems.setCaption(
        "No monitoring run shows the network's tree yet: monitor the network for a cycle, "
        "stop, and plan again.");
    return;
  }
  problems.setCaption("");
  TnetworkPlan plan = planNetworkChange(*master, radios);
  std::map<int32_t, int32_t> types;
  for (const auto& r : source_.radios) types[r.radioId] = r.radioType;
  // Has to come before the journal is built: the journal takes the plan as it stands at that
  // point, and the table and the pass then work from the journal.
  explainFirstGeneration(plan, types);
  journal_ = TchangeJournal::start(std::filesystem::path(source_.projectFile).filename().string(),
                                   *master, parsed.values, plan, radios);
  showPlan(*journal_);
  heading.setCaption("Set " + valuesText(parsed.values) +
                     ". Order: farthest from the master first, the master last. Nothing is "
                     "written before Start.");
  setStage(Tstage::Planned);
}

void TnetworkChangeDialog::showPlan(const TchangeJournal& journal) {
  table.setColumns(planColumns());
  std::vector<ListView::Item> rows;
  // The rows follow journal.radios one for one and come before the radios to change by hand.
  // stepped relies on this when it selects a row by a radio's position in that list.
  int step = 1;
  for (const TjournalRadio& r : journal.radios) {
    std::string note = stateName(r.state);
    if (r.back != TchangeState::None) note += ", rollback " + std::string(stateName(r.back));
    if (!r.note.empty()) note += ": " + r.note;
    rows.push_back(
        row(std::to_string(step++),
            {std::to_string(r.radioId), nameOf(r.radioId), roleOf(r.radioId), note},
            r.state == TchangeState::Failed ? std::optional(kFailedColour) : std::nullopt));
  }
  for (const TbyHand& b : journal.plan.byHand)
    rows.push_back(row("-",
                       {std::to_string(b.radioId), nameOf(b.radioId), roleOf(b.radioId),
                        "not reachable, change by hand: " + b.reason},
                       kByHandColour, b.reason));
  table.setItems(std::move(rows));
}

// Brings every control in line with the stage. The caller has to set cancelAsked_ first, because
// it decides whether Cancel can be pressed while a pass runs.
void TnetworkChangeDialog::setStage(Tstage stage) {
  stage_ = stage;
  const bool values = stage == Tstage::Values || stage == Tstage::Planned;
  for (size_t i = 0; i < kSettings; ++i) {
    ticks_[i].setEnabled(values);
    // The ticks keep their state through a pass, so a box is enabled only if its own setting is
    // ticked.
    values_[i].setEnabled(values && ticks_[i].checked());
  }
  plan.setEnabled(values);
  plan.setVisible(stage != Tstage::Offer);
  start.setEnabled(stage == Tstage::Planned);
  start.setVisible(stage != Tstage::Offer);
  resume.setVisible(stage == Tstage::Offer);
  rollback.setVisible(stage == Tstage::Offer);
  resume.setEnabled(stage == Tstage::Offer);
  rollback.setEnabled(stage == Tstage::Offer);
  // One button has two tasks: during a pass it asks the worker to stop, at other times it closes
  // the window, as cancelClick does.
  cancel.setCaption(stage == Tstage::Running ? "Cancel" : "Close");
  cancel.setEnabled(!(stage == Tstage::Running && cancelAsked_));
}

void TnetworkChangeDialog::startClick() {
  if (stage_ != Tstage::Planned || !journal_) return;
  if (!journal_->plan.byHand.empty()) {
    const size_t n = journal_->plan.byHand.size();
    const std::string text = std::to_string(n) + (n == 1 ? " radio is" : " radios are") +
                             " not reachable and must be changed by hand; until then "
                             "they cannot talk to the network. Change the others now?";
    // Any answer but Yes leaves the dialog at Planned with nothing written, so Start can be
    // pressed again.
    if (dialogs_.warningYesNo(text) != Dialogs::Answer::Yes) return;
  }
  run(false);
}

void TnetworkChangeDialog::resumeClick() {
  // Goes on in the direction the journal was interrupted in: a change that was being rolled back
  // continues as a rollback.
  if (stage_ == Tstage::Offer && journal_) run(journal_->phase == TchangePhase::Rollback);
}

void TnetworkChangeDialog::rollbackClick() {
  if (stage_ != Tstage::Offer || !journal_) return;
  if (dialogs_.warningYesNo("Return every radio already changed to its old values?") !=
      Dialogs::Answer::Yes)
    return;
  run(true);
}

void TnetworkChangeDialog::run(bool back) {
  back_ = back;
  cancelAsked_ = false;
  const size_t total = journal_->radios.size();
  // At least 1, so that an empty radio list does not give the bar a range of zero.
  progress.setProgress(0, static_cast<int>(std::max<size_t>(total, 1)), "");
  state.setCaption(back ? "Rolling back..." : "Starting...");
  heading.setCaption(std::string(back ? "Returning" : "Changing") +
                     " the radios in this order. Cancel stops before the next radio; the "
                     "command offers to resume later.");
  // Set before the host is asked, so the buttons are already off while it prepares the radios or
  // shows an error box.
  setStage(Tstage::Running);
  if (!host_.startChange(*journal_, source_.journalPath, back)) {
    state.setCaption("");
    // The host refused, so the stage goes back to where run was called from. A journal equal to
    // the one found at opening was being offered; a different one was planned here.
    setStage(source_.journal && journal_ == source_.journal ? Tstage::Offer : Tstage::Planned);
  }
}

void TnetworkChangeDialog::cancelClick() {
  if (stage_ == Tstage::Running) {
    cancelAsked_ = true;
    // This only raises the flag. The stage stays Running until finished arrives, so until then the
    // button does not close the window.
    host_.cancelChange();
    // Added to the text on show; the next progress report replaces the whole line.
    state.setCaption(state.caption() + "  (stopping after this radio...)");
    cancel.setEnabled(false);
    return;
  }
  close();
}

void TnetworkChangeDialog::stepped(const TchangeJournal& journal, int32_t radioId) {
  journal_ = journal;
  showPlan(journal);
  const auto& radios = journal.radios;
  const auto it = std::find_if(radios.begin(), radios.end(),
                               [&](const TjournalRadio& r) { return r.radioId == radioId; });
  // The table already shows the new journal; without a matching radio there is no step to describe
  // or row to select.
  if (it == radios.end()) return;
  // Counted afresh from the journal's states and not from the number of reports, so a resumed pass
  // starts with the radios finished earlier.
  int done = 0;
  for (const auto& r : radios)
    if ((back_ ? r.back : r.state) == TchangeState::Applied) ++done;
  // During a rollback, a radio that has no rollback state yet is described by its state from the
  // change.
  const TchangeState now = back_ && it->back != TchangeState::None ? it->back : it->state;
  const std::string name = nameOf(radioId);
  state.setCaption("Radio " + std::to_string(radioId) + (name.empty() ? "" : " (" + name + ")") +
                   (it->bridge ? ", as a bridge" : "") + ": " + stateName(now) + " — step " +
                   std::to_string(it - radios.begin() + 1) + " of " +
                   std::to_string(radios.size()) + (back_ ? " (rollback)" : ""));
  // The bar shows radios applied, while the text gives the radio's position. At the third of eight
  // radios, with one of the first two failed, the text says step 3 of 8 and the bar stands at 1.
  progress.setProgress(done, static_cast<int>(std::max<size_t>(radios.size(), 1)), "");
  table.setSelectedIndex(static_cast<int>(it - radios.begin()));
}

void TnetworkChangeDialog::polling() {
  state.setCaption("Polling every changed radio with the new settings...");
}

void TnetworkChangeDialog::finished(const TchangeResult& result, const TchangeJournal& journal) {
  journal_ = journal;
  source_.journal = journal;
  // Uses back_ for its heading, which still holds the direction that run set.
  showResult(journal);
  std::string text;
  switch (result.end) {
    case TchangeEnd::Done: {
      text = back_ ? "Rolled back." : "Done.";
      // The project is written only after a pass that ended as Done. One that stopped earlier
      // leaves it alone, as its radios may hold a mixture of old and new values.
      const std::string kept = host_.keepValues(valuesRunNow(journal, back_));
      text += kept.empty() ? " The project keeps the values the radios now run with."
                           : " The project was not saved: " + kept;
      // Names only radios with a recorded final poll that went unanswered; a radio without an
      // entry was not recorded as polled and is passed over.
      for (int32_t id : journal.plan.order)
        if (auto p = journal.finalPoll.find(id); p != journal.finalPoll.end() && !p->second)
          text += " Radio " + std::to_string(id) + " did not answer after the change.";
      break;
    }
    case TchangeEnd::NothingToDo:
      text = "Nothing to do: " + result.message;
      break;
    default:
      text = result.message;
      // toupper is undefined for negative values other than EOF, so the first byte goes through
      // unsigned char in case it is not ASCII.
      if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      // The message becomes a sentence: "radio 5 failed" turns into "Radio 5 failed." The test for
      // empty comes first because back() needs at least one character.
      if (!text.empty() && text.back() != '.') text += '.';
      text += " Choose the command again to resume or roll back.";
      break;
  }
  state.setCaption(text);
  int done = 0;
  for (const auto& r : journal.radios)
    if ((back_ ? r.back : r.state) == TchangeState::Applied) ++done;
  progress.setProgress(done, static_cast<int>(std::max<size_t>(journal.radios.size(), 1)), "");
  // Neither planning nor starting is possible in this stage. Resume and Roll Back appear only
  // after the command is chosen again and open finds the journal unfinished.
  setStage(Tstage::Ended);
}

void TnetworkChangeDialog::showResult(const TchangeJournal& journal) {
  heading.setCaption(back_ ? "Rollback result" : "Result");
  // Replaces the plan's columns with the result's; showValues and showPlan set theirs again before
  // they fill the table.
  table.setColumns({{"Radio ID", 56},
                    {"Name", 120, true},
                    {"Before", 160, true},
                    {"After", 160, true},
                    {"Final poll", 70},
                    {"State", 180}});
  std::vector<ListView::Item> rows;
  for (const TjournalRadio& r : journal.radios) {
    const auto polled = journal.finalPoll.find(r.radioId);
    // No recorded poll shows as "-", which keeps it apart from "silent", a radio that was polled
    // and gave no answer.
    const std::string answered =
        polled == journal.finalPoll.end() ? "-" : (polled->second ? "answered" : "silent");
    std::string st = stateName(r.state);
    if (r.back != TchangeState::None) st += ", rollback " + std::string(stateName(r.back));
    if (!r.note.empty()) st += ": " + r.note;
    // A radio that took its values but was silent in the final poll is coloured like a failed one,
    // since it too needs attention.
    const bool bad = r.state == TchangeState::Failed || r.back == TchangeState::Failed ||
                     (polled != journal.finalPoll.end() && !polled->second);
    rows.push_back(
        row(std::to_string(r.radioId),
            {nameOf(r.radioId), valuesText(r.oldValues), valuesText(r.newValues), answered, st},
            bad ? std::optional(kFailedColour) : std::nullopt, r.note));
  }
  // These radios have no journal entry of their own, so their old values show as "-" and the After
  // column lists the change's values, the ones to enter by hand.
  for (const TbyHand& b : journal.plan.byHand)
    rows.push_back(row(
        std::to_string(b.radioId),
        {nameOf(b.radioId), "-", valuesText(journal.values), "-", "change by hand: " + b.reason},
        kByHandColour, b.reason));
  table.setItems(std::move(rows));
}

}  // namespace z70
