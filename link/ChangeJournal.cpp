/*
 * Keeps the record of a network change as JSON. TchangeJournal::start builds it from a plan,
 * journalText and parseJournal turn it into text and back, and saveJournal and loadJournal do the
 * same against a path. States and phases pass through one name table each, so writing and reading
 * agree on the words. Text that does not parse gives a problem and no journal, not a half-filled
 * one. TchangeLock works apart from this on a lock file named after the journal; saving and
 * loading do not check that it is held.
 */
#include "link/ChangeJournal.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/DurableFile.h"

namespace z70 {

namespace {

using json = nlohmann::ordered_json;

// parseJournal turns away any other number, so raising it makes the journals already on disk
// unreadable.
constexpr int kFormat = 1;

// These words are stored in the files: renaming one makes journals that hold it fail to parse. A
// state without an entry here would be written as "none".
const std::pair<TchangeState, const char*> kStates[] = {
    {TchangeState::None, "none"},       {TchangeState::Planned, "planned"},
    {TchangeState::Written, "written"}, {TchangeState::Verified, "verified"},
    {TchangeState::Applied, "applied"}, {TchangeState::Failed, "failed"},
};
const std::pair<TchangePhase, const char*> kPhases[] = {
    {TchangePhase::Change, "change"},
    {TchangePhase::Complete, "complete"},
    {TchangePhase::Rollback, "rollback"},
    {TchangePhase::RolledBack, "rolled back"},
};

// JSON object keys are strings, so the parameter numbers are written in decimal and valuesFrom
// turns them back.
json valuesJson(const std::map<int32_t, std::string>& values) {
  json j = json::object();
  for (const auto& [parm, text] : values) j[std::to_string(parm)] = text;
  return j;
}

std::map<int32_t, std::string> valuesFrom(const json& j) {
  std::map<int32_t, std::string> values;
  for (const auto& [key, text] : j.items()) values[std::stoi(key)] = text.get<std::string>();
  return values;
}

// A missing key, a value that is not a string and an unknown name all throw, and parseJournal
// turns each into its problem text.
TchangeState stateAt(const json& j, const char* key) {
  const auto state = stateFromName(j.at(key).get<std::string>());
  if (!state) throw std::invalid_argument(std::string("unknown state in ") + key);
  return *state;
}

}  // namespace

const char* stateName(TchangeState state) {
  for (const auto& [s, name] : kStates)
    if (s == state) return name;
  return "none";
}

std::optional<TchangeState> stateFromName(const std::string& name) {
  for (const auto& [s, n] : kStates)
    if (name == n) return s;
  return std::nullopt;
}

const char* phaseName(TchangePhase phase) {
  for (const auto& [p, name] : kPhases)
    if (p == phase) return name;
  return "change";
}

// The pointer goes into the radios vector, so adding or removing radios can leave it dangling.
TjournalRadio* TchangeJournal::radio(int32_t radioId) {
  for (TjournalRadio& r : radios)
    if (r.radioId == radioId) return &r;
  return nullptr;
}

const TjournalRadio* TchangeJournal::radio(int32_t radioId) const {
  for (const TjournalRadio& r : radios)
    if (r.radioId == radioId) return &r;
  return nullptr;
}

TchangeJournal TchangeJournal::start(std::string project, int32_t masterId,
                                     std::map<int32_t, std::string> values, TnetworkPlan plan,
                                     const std::vector<TplanRadio>& radios) {
  TchangeJournal j;
  j.project = std::move(project);
  j.masterId = masterId;
  j.values = std::move(values);
  // The journal's radios follow the plan's order. One listed only under byHand gets no entry, and
  // one not found in radios keeps its default parent.
  for (int32_t id : plan.order) {
    TjournalRadio r;
    r.radioId = id;
    for (const TplanRadio& p : radios)
      if (p.radioId == id) r.parent = p.parent;
    j.radios.push_back(std::move(r));
  }
  // Moved only now, because the loop above still reads plan.order.
  j.plan = std::move(plan);
  return j;
}

// The suffix is added to the full name: "site.json" gives "site.json.change.json".
std::string journalPathFor(const std::string& projectFile) {
  return projectFile + ".change.json";
}

std::string journalText(const TchangeJournal& journal) {
  json j;
  j["format"] = kFormat;
  j["project"] = journal.project;
  j["master"] = journal.masterId;
  j["phase"] = phaseName(journal.phase);
  j["values"] = valuesJson(journal.values);
  j["order"] = journal.plan.order;
  json byHand = json::array();
  for (const TbyHand& b : journal.plan.byHand)
    byHand.push_back({{"radio", b.radioId}, {"reason", b.reason}});
  j["by-hand"] = byHand;
  json radios = json::array();
  for (const TjournalRadio& r : journal.radios) {
    radios.push_back({{"radio", r.radioId},
                      {"state", stateName(r.state)},
                      {"rollback", stateName(r.back)},
                      {"bridge", r.bridge},
                      {"parent", r.parent ? json(*r.parent) : json(nullptr)},
                      {"old", valuesJson(r.oldValues)},
                      {"new", valuesJson(r.newValues)},
                      {"note", r.note}});
  }
  j["radios"] = radios;
  json poll = json::object();
  for (const auto& [id, answered] : journal.finalPoll) poll[std::to_string(id)] = answered;
  j["final-poll"] = poll;
  // The replace handler puts a substitute character for invalid UTF-8 in a name or note; the
  // default handler would throw and leave no text to save.
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<TchangeJournal> parseJournal(const std::string& text, std::string* problem) {
  try {
    const json j = json::parse(text);
    // Checked before the other fields, so a journal with another layout is reported as such and
    // not as one with a missing key.
    if (j.at("format").get<int>() != kFormat) {
      if (problem) *problem = "a journal of another format";
      return std::nullopt;
    }
    TchangeJournal out;
    out.project = j.at("project").get<std::string>();
    out.masterId = j.at("master").get<int32_t>();
    const std::string phase = j.at("phase").get<std::string>();
    bool known = false;
    for (const auto& [p, name] : kPhases) {
      if (phase == name) {
        out.phase = p;
        known = true;
      }
    }
    // An unknown phase is refused because out.phase would otherwise keep its default and pass for
    // a phase that was read.
    if (!known) throw std::invalid_argument("unknown phase " + phase);
    out.values = valuesFrom(j.at("values"));
    out.plan.order = j.at("order").get<std::vector<int32_t>>();
    for (const json& b : j.at("by-hand"))
      out.plan.byHand.push_back({b.at("radio").get<int32_t>(), b.at("reason").get<std::string>()});
    for (const json& r : j.at("radios")) {
      TjournalRadio radio;
      radio.radioId = r.at("radio").get<int32_t>();
      radio.state = stateAt(r, "state");
      radio.back = stateAt(r, "rollback");
      radio.bridge = r.at("bridge").get<bool>();
      // A null parent is how journalText writes a radio without one, so the field is left unset.
      if (!r.at("parent").is_null()) radio.parent = r.at("parent").get<int32_t>();
      radio.oldValues = valuesFrom(r.at("old"));
      radio.newValues = valuesFrom(r.at("new"));
      radio.note = r.at("note").get<std::string>();
      out.radios.push_back(std::move(radio));
    }
    for (const auto& [key, answered] : j.at("final-poll").items())
      out.finalPoll[std::stoi(key)] = answered.get<bool>();
    return out;
  } catch (const std::exception& e) {
    if (problem) *problem = std::string("not a change journal (") + e.what() + ")";
    return std::nullopt;
  }
}

std::string saveJournal(const TchangeJournal& journal, const std::string& path) {
  return writeFileDurably(path, journalText(journal));
}

std::optional<TchangeJournal> loadJournal(const std::string& path, std::string* problem,
                                          bool* missing) {
  // Cleared first, so a caller can tell the cases apart: true means the file could not be opened,
  // false with no result means its content did not parse.
  if (missing) *missing = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (missing) *missing = true;
    if (problem) *problem = "no change journal " + path;
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  std::string why;
  auto journal = parseJournal(s.str(), &why);
  if (!journal && problem) *problem = path + ": " + why;
  return journal;
}

// Returns an object in every case; when the lock was not taken, problem_ says why, with separate
// texts for a lock held elsewhere and for one that failed.
TchangeLock TchangeLock::take(const std::string& journalPath) {
  TchangeLock lock;
  lock.journalPath_ = journalPath;
  lock.lock_ = FileLock::tryTake(journalPath + ".lock");
  if (lock.busy()) {
    lock.problem_ = "a change of this project's network is running";
    // The process is named only when the lock reports a positive holder.
    if (lock.lock_.holder() > 0)
      lock.problem_ += " in process " + std::to_string(lock.lock_.holder());
    lock.problem_ += "; wait until it ends";
  } else if (!lock.held()) {
    lock.problem_ = "cannot lock " + lock.lock_.path() + ": " + std::strerror(lock.lock_.error());
  }
  return lock;
}

bool TchangeLock::busy() const {
  // EWOULDBLOCK means the lock is held by someone else, so waiting helps; another error is a
  // failure to lock. The error counts only while the lock is not held.
  return !lock_.held() && lock_.error() == EWOULDBLOCK;
}

std::map<int32_t, std::map<int32_t, std::string>> valuesRunNow(const TchangeJournal& journal,
                                                               bool back) {
  std::map<int32_t, std::map<int32_t, std::string>> out;
  for (const TjournalRadio& r : journal.radios) {
    // Only Applied counts as moved; a radio in another state is left out of the result. With state
    // Applied and back None, a radio appears with its new values when back is false and not at all
    // when it is true.
    const bool moved = back ? r.back == TchangeState::Applied : r.state == TchangeState::Applied;
    if (moved) out[r.radioId] = back ? r.oldValues : r.newValues;
  }
  return out;
}

}  // namespace z70
