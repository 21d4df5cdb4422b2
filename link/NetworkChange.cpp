#include "link/NetworkChange.h"

#include <set>

namespace z70 {

namespace changetext {
std::string readBack(int32_t parmNo, const std::string& wanted, const std::string& read) {
  return "parameter " + std::to_string(parmNo) + " read back as \"" + read + "\", not \"" + wanted +
         "\"";
}
}  // namespace changetext

TnetworkChange::TnetworkChange(TchangeRadios& radios, TchangeProgress& progress,
                               std::string journalPath)
    : radios_(radios), progress_(progress), journalPath_(std::move(journalPath)) {}

bool TnetworkChange::save(const TchangeJournal& journal, int32_t radioId) {
  journalProblem_ = saveJournal(journal, journalPath_);
  if (!journalProblem_.empty()) return false;
  progress_.stepped(journal, radioId);
  return true;
}

bool TnetworkChange::move(TchangeJournal& journal, TjournalRadio& radio, Tpass pass) {
  const bool back = pass == Tpass::Back;
  TchangeState& state = back ? radio.back : radio.state;
  const int32_t id = radio.radioId;
  auto fail = [&](std::string note) {
    state = TchangeState::Failed;
    radio.note = std::move(note);
    save(journal, id);
    return false;
  };
  const std::optional<TradioSettings> live = radios_.read(id);
  if (!live && state == TchangeState::Verified) {
    // Its store and restart went out unconfirmed, and now it is cut off as a radio with the
    // new values is: taken as applied; the final poll tells.
    state = TchangeState::Applied;
    radio.note = changetext::kTakenAsApplied;
    return save(journal, id);
  }
  if (!live)
    return fail(state == TchangeState::Written ? changetext::kMayHoldNew : changetext::kNoAnswer);
  if (!back && radio.newValues.empty()) {
    // First time: what it holds now is what a rollback returns to.
    radio.newValues = journal.values;
    for (const auto& [parm, text] : journal.values)
      radio.oldValues[parm] = live->text(parm).value_or("");
  }
  const std::map<int32_t, std::string>& wanted = back ? radio.oldValues : radio.newValues;
  TradioSettings snapshot = *live;
  for (const auto& [parm, text] : wanted) snapshot.set(parm, text);

  if (!radios_.write(id, snapshot)) {
    // Part of the snapshot may have gone in: nothing half-written stays in effect.
    radios_.discard(id);
    return fail(changetext::kRefused);
  }
  state = TchangeState::Written;
  radio.note.clear();
  if (!save(journal, id)) return false;

  const std::optional<TradioSettings> read = radios_.read(id);
  if (!read) return fail(changetext::kNoAnswer);
  for (const auto& [parm, text] : wanted) {
    const std::string got = read->text(parm).value_or("");
    if (got != text) {
      // Nothing half-written stays in effect: back to what it has stored.
      radios_.discard(id);
      return fail(changetext::readBack(parm, text, got));
    }
  }
  state = TchangeState::Verified;
  if (!save(journal, id)) return false;

  if (!radios_.store(id)) {
    // Verified it stays: the store and restart may have taken place all the same.
    radio.note = changetext::kNotStored;
    save(journal, id);
    return false;
  }
  state = TchangeState::Applied;
  return save(journal, id);
}

void TnetworkChange::finalPoll(TchangeJournal& journal) {
  progress_.polling();
  // The radios of the order only: a radio left to be changed by hand still has the other
  // settings, so its silence tells nothing and costs every attempt of a silent radio.
  journal.finalPoll = radios_.poll(journal.plan.order);
}

std::optional<TchangeResult> TnetworkChange::refusedBy(const TchangeLock& held) const {
  if (held.held() && held.journalPath() == journalPath_) return std::nullopt;
  if (held.held()) return TchangeResult{TchangeEnd::Failed, "the lock held is another journal's"};
  return TchangeResult{held.busy() ? TchangeEnd::Busy : TchangeEnd::JournalFailed, held.problem()};
}

TchangeResult TnetworkChange::stoppedAt(const TjournalRadio& radio) {
  if (!journalProblem_.empty()) return {TchangeEnd::JournalFailed, journalProblem_};
  const std::string what = "radio " + std::to_string(radio.radioId) + " " + radio.note;
  std::string fault = radios_.linkFault();
  while (!fault.empty() && (fault.back() == '.' || fault.back() == ' ')) fault.pop_back();
  return {TchangeEnd::Failed, fault.empty() ? what : fault + ": " + what};
}

TchangeResult TnetworkChange::change(TchangeJournal& journal) {
  const TchangeLock held = TchangeLock::take(journalPath_);
  return change(journal, held);
}

TchangeResult TnetworkChange::rollback(TchangeJournal& journal) {
  const TchangeLock held = TchangeLock::take(journalPath_);
  return rollback(journal, held);
}

TchangeResult TnetworkChange::change(TchangeJournal& journal, const TchangeLock& held) {
  if (auto refused = refusedBy(held)) return *refused;
  if (journal.phase == TchangePhase::Complete || journal.phase == TchangePhase::RolledBack)
    return {TchangeEnd::NothingToDo,
            std::string("the change is over already (") + phaseName(journal.phase) + ")"};
  if (journal.phase == TchangePhase::Rollback)
    return {TchangeEnd::Failed, "a rollback is under way: resume the rollback"};
  if (!save(journal, -1)) return {TchangeEnd::JournalFailed, journalProblem_};
  for (TjournalRadio& radio : journal.radios) {
    if (radio.state == TchangeState::Applied) continue;
    if (progress_.cancelRequested())
      return {TchangeEnd::Cancelled, "cancelled before radio " + std::to_string(radio.radioId)};
    if (!move(journal, radio, Tpass::Forward)) return stoppedAt(radio);
  }
  finalPoll(journal);
  journal.phase = TchangePhase::Complete;
  if (!save(journal, -1)) return {TchangeEnd::JournalFailed, journalProblem_};
  return {TchangeEnd::Done, "changed"};
}

TchangeResult TnetworkChange::rollback(TchangeJournal& journal, const TchangeLock& held) {
  if (auto refused = refusedBy(held)) return *refused;
  if (journal.phase == TchangePhase::RolledBack)
    return {TchangeEnd::NothingToDo, "the change is rolled back already"};
  if (journal.phase != TchangePhase::Rollback) {
    journal.phase = TchangePhase::Rollback;
    // Written but not stored: while their paths still run with the old values, a restart
    // without storing returns them.
    for (TjournalRadio& radio : journal.radios) {
      if (radio.state != TchangeState::Written && radio.state != TchangeState::Verified) continue;
      if (radios_.discard(radio.radioId)) {
        radio.state = TchangeState::Planned;
        radio.note = changetext::kDiscarded;
      }
    }
    if (!save(journal, -1)) return {TchangeEnd::JournalFailed, journalProblem_};
  }

  // The bridges: every repeater on a changed radio's path, and the master.
  std::set<int32_t> needed;
  bool anyChanged = false;
  for (const TjournalRadio& radio : journal.radios) {
    if (radio.state != TchangeState::Applied || radio.bridge) continue;
    anyChanged = true;
    std::set<int32_t> seen;
    for (std::optional<int32_t> up = radio.parent; up && seen.insert(*up).second;) {
      needed.insert(*up);
      const TjournalRadio* parent = journal.radio(*up);
      up = parent ? parent->parent : std::nullopt;
    }
  }
  if (anyChanged) needed.insert(journal.masterId);
  for (TjournalRadio& radio : journal.radios) {
    if (!needed.count(radio.radioId) || radio.state == TchangeState::Applied) continue;
    if (progress_.cancelRequested())
      return {TchangeEnd::Cancelled, "cancelled before radio " + std::to_string(radio.radioId)};
    radio.bridge = true;
    if (!move(journal, radio, Tpass::Forward)) return stoppedAt(radio);
  }

  for (TjournalRadio& radio : journal.radios) {
    if (radio.state != TchangeState::Applied || radio.back == TchangeState::Applied) continue;
    if (progress_.cancelRequested())
      return {TchangeEnd::Cancelled, "cancelled before radio " + std::to_string(radio.radioId)};
    if (radio.back == TchangeState::None) radio.back = TchangeState::Planned;
    if (!move(journal, radio, Tpass::Back)) return stoppedAt(radio);
  }
  finalPoll(journal);
  journal.phase = TchangePhase::RolledBack;
  if (!save(journal, -1)) return {TchangeEnd::JournalFailed, journalProblem_};
  return {TchangeEnd::Done, "rolled back"};
}

}  // namespace z70
