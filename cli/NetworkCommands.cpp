// z70cli network-change and the project form of diff.

#include <filesystem>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <set>

#include "cli/CliNetworkChange.h"
#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "link/NetworkPlan.h"
#include "project/Project.h"
#include "project/ProjectKeys.h"
#include "project/RadioComparison.h"
#include "project/RecordSettings.h"
#include "project/SharedSettings.h"
#include "radio/FieldNumber.h"
#include "radio/ParmNumbers.h"

namespace z70::cli {

namespace {

using json = nlohmann::ordered_json;

// The record key of a parameter, as get prints it.
std::string keyOf(int32_t parm) {
  // Thin wrapper, so that the plan, the JSON output and the result table all print one and the
  // same name for a parameter number.
  return sharedParmKey(parm);
}

// "Group ID=13" ... as (parameter number -> the text a write sends), checked by the record's
// rules; nullopt after the reasons are out.
std::optional<std::map<int32_t, std::string>> parseSets(TcliContext& ctx,
                                                        const std::vector<std::string>& sets) {
  // Problems go out one per line before the function gives up, so one run shows all the reasons. A
  // single bad setting discards the good ones too: a change is never planned from half of what was
  // typed.
  TsharedValues parsed = parseSharedSettings(sets);
  for (const auto& p : parsed.problems) ctx.err << "z70cli: " << p << '\n';
  if (!parsed.problems.empty()) return std::nullopt;
  return parsed.values;
}

// An ID the project does not hold gives an empty name instead of an error, so the tables can still
// print a row for it.
std::string nameOf(const Tproject& project, int32_t id) {
  const Tradio* r = project.radio(id);
  return r ? r->radioName : std::string();
}

// The JSON type keeps keys in insertion order, so "order" comes out before "by-hand", and an empty
// by-hand list is still written as an empty array.
json planJson(const TnetworkPlan& plan) {
  json byHand = json::array();
  for (const TbyHand& b : plan.byHand)
    byHand.push_back({{"radio", b.radioId}, {"reason", b.reason}});
  return {{"order", plan.order}, {"by-hand", byHand}};
}

void printPlan(TcliContext& ctx, const TnetworkPlan& plan, const Tproject& project,
               int32_t masterId, const std::map<int32_t, std::string>& values) {
  ctx.out << "Set:";
  for (const auto& [parm, text] : values) ctx.out << "  " << keyOf(parm) << "=" << text;
  ctx.out << "\nOrder (farthest from the master first, the master last):\n";
  int step = 1;
  for (int32_t id : plan.order) {
    // setw holds only for the next item written, so it is repeated before each number.
    ctx.out << std::setw(3) << step++ << "  radio " << std::setw(3) << id << "  "
            << nameOf(project, id) << (id == masterId ? "  (master)" : "") << '\n';
  }
  if (!plan.byHand.empty()) {
    ctx.out << "Not reachable, change by hand:\n";
    for (const TbyHand& b : plan.byHand)
      ctx.out << "       radio " << std::setw(3) << b.radioId << "  " << nameOf(project, b.radioId)
              << ": " << b.reason << '\n';
  }
}

// Column widths only pad, they never cut, so names are cut to 25 characters inside a 26 wide
// column to keep a gap. std::left stays set on the stream, which is why each row ends by putting
// std::right back for later output.
void printResult(TcliContext& ctx, const TchangeJournal& journal, const Tproject& project) {
  ctx.out << "radio  name                      state      rollback   answered  values\n";
  for (const TjournalRadio& r : journal.radios) {
    std::string values;
    for (const auto& [parm, text] : r.oldValues) {
      // A parameter with an old value but no new one yet is shown as, for example, "12 -> ?", so
      // an interrupted change can be told from a finished one.
      const auto after = r.newValues.find(parm);
      values += keyOf(parm) + " " + text + " -> " +
                (after != r.newValues.end() ? after->second : std::string("?")) + "  ";
    }
    const auto polled = journal.finalPoll.find(r.radioId);
    // Three outcomes: "-" for a radio with no entry in the final poll, otherwise "yes" or "no". A
    // radio that was not asked must not look like one that stayed silent.
    const std::string answered =
        polled == journal.finalPoll.end() ? "-" : (polled->second ? "yes" : "no");
    ctx.out << std::left << std::setw(7) << r.radioId << std::setw(26)
            << nameOf(project, r.radioId).substr(0, 25) << std::setw(11) << stateName(r.state)
            << std::setw(11) << stateName(r.back) << std::setw(10) << answered << values
            << (r.note.empty() ? "" : "(" + r.note + ")") << std::right << '\n';
  }
  for (const TbyHand& b : journal.plan.byHand)
    ctx.out << std::left << std::setw(7) << b.radioId << std::setw(26)
            << nameOf(project, b.radioId).substr(0, 25) << "change by hand: " << b.reason
            << std::right << '\n';
}

// Progress on stderr, one line per step.
class ProgressLines : public TchangeProgress {
 public:
  ProgressLines(std::ostream& err, const volatile std::sig_atomic_t* stop)
      : err_(err), stop_(stop) {}
  // A radio ID the journal does not hold prints nothing. As soon as a radio has a rollback state,
  // that state is reported in place of its forward state, and the bridge mark is shown only on the
  // way forward.
  void stepped(const TchangeJournal& journal, int32_t radioId) override {
    const TjournalRadio* r = journal.radio(radioId);
    if (!r) return;
    const bool back = r->back != TchangeState::None;
    err_ << "radio " << radioId << (back ? " rollback: " : (r->bridge ? " bridge: " : ": "))
         << stateName(back ? r->back : r->state) << (r->note.empty() ? "" : " (" + r->note + ")")
         << '\n';
  }
  void polling() override { err_ << "polling the changed radios\n"; }
  // The flag is read anew at each call; volatile sig_atomic_t is the type a signal handler may
  // write. A null pointer means the run cannot be cancelled. The flag is not copied, so it must
  // outlive this object.
  bool cancelRequested() override { return stop_ && *stop_; }

 private:
  std::ostream& err_;
  const volatile std::sig_atomic_t* stop_;
};

// The project keeps the values the radios now run with.
void saveValues(TcliContext& ctx, Tproject& project, const TchangeJournal& journal, bool back) {
  // An empty text from keepRadioValues means success; otherwise it is the reason, which goes to
  // the error stream.
  if (const std::string problem = keepRadioValues(project, valuesRunNow(journal, back));
      !problem.empty())
    ctx.err << "z70cli: " << problem << '\n';
}

// For the ends not named here a failed port takes precedence over the radio: when the port is
// gone, the radios' silence says nothing about them.
int endOf(const TchangeResult& result, bool portFailed) {
  switch (result.end) {
    case TchangeEnd::Done:
    case TchangeEnd::NothingToDo:
      return kExitOk;
    case TchangeEnd::JournalFailed:
      return kExitUsage;
    case TchangeEnd::Busy:
      return kExitBusy;
    default:
      return portFailed ? kExitPort : kExitRadio;
  }
}

}  // namespace

int networkChange(TcliContext& ctx, const TportChoice& port, const std::string& projectFile,
                  const TnetworkChangeOptions& options, const volatile std::sig_atomic_t* stop) {
  // From here on each return path has to abandon or close the project. The early ones call abandon
  // themselves; after the port is open a guard object does it.
  auto project = openExistingProject(ctx, projectFile);
  if (!project) return kExitUsage;
  const std::string journalPath = journalPathFor(projectFile);
  // Held from before the journal is read until the end, so that a second run neither plans
  // over this one's journal nor sends anything; a dry run changes nothing and needs none.
  TchangeLock lock;
  if (!options.dryRun) {
    lock = TchangeLock::take(journalPath);
    if (!lock.held()) {
      ctx.err << "z70cli: " << projectFile << ": " << lock.problem() << '\n';
      project->abandon();
      return lock.busy() ? kExitBusy : kExitUsage;
    }
  }
  std::optional<TchangeJournal> journal;
  std::map<int32_t, std::string> values;
  // After this branch an empty journal means a fresh change, which still needs a poll and a plan.
  // With resume or rollback the plan comes from the loaded journal, and values stays empty.
  if (options.resume || options.rollback) {
    std::string problem;
    journal = loadJournal(journalPath, &problem);
    if (!journal) {
      ctx.err << "z70cli: " << problem << '\n';
      project->abandon();
      return kExitUsage;
    }
  } else {
    const auto parsed = parseSets(ctx, options.sets);
    if (!parsed) {
      project->abandon();
      return kExitUsage;
    }
    values = *parsed;
    bool missing = false;
    std::string problem;
    // loadJournal returns nothing both for a file that is not there and for one it cannot read;
    // only the first sets missing. An unreadable journal therefore blocks a new change just like
    // one still in the change or rollback phase, since starting over would overwrite the old
    // values needed to undo it.
    const auto earlier = loadJournal(journalPath, &problem, &missing);
    if (!options.dryRun && !missing &&
        (!earlier || earlier->phase == TchangePhase::Change ||
         earlier->phase == TchangePhase::Rollback)) {
      ctx.err << "z70cli: " << journalPath
              << " records an unfinished change: finish it with --resume or undo it with "
                 "--rollback (or remove the file)\n";
      project->abandon();
      return kExitUsage;
    }
  }

  std::map<int32_t, int32_t> types;
  std::vector<int32_t> ids;
  // The project's poll list decides which radios take part: ids keeps its order for the poll and
  // the plan, types gives the radio classes their type by ID.
  for (const TpollEntry& e : project->getPollArray()) {
    types[e.radioId] = e.radioType;
    ids.push_back(e.radioId);
  }
  // The later objects hold references to the earlier ones, so the order of these declarations
  // matters: destruction runs backwards, and the dispatcher goes last.
  QueueUiDispatcher ui;
  CliDialogs dialogs(ctx.err);
  CliPort link(ui, port);
  std::string message;
  if (!link.open(message)) {
    ctx.err << "z70cli: " << message << '\n';
    project->abandon();
    return kExitPort;
  }
  // The project file is written only when a change or a rollback is over.
  struct Tabandon {
    Tproject& project;
    bool keep = false;
    // Covers the returns below that do not abandon by themselves. It is declared after project, so
    // it runs while the project still exists.
    ~Tabandon() {
      if (!keep) project.abandon();
    }
  } unwritten{*project};
  CliChangeRadios radios(ui, link, dialogs, types);
  dialogs.setQuiet(true);

  if (!journal) {
    // No settings means the read failed, and the exit code tells whether the port or the radio was
    // the cause. The master check comes before the poll, so a wrong local radio is refused early.
    const auto local = radios.readLocal();
    if (!local) return radios.portFailed() ? kExitPort : kExitRadio;
    if (!local->isMaster()) {
      ctx.err << "z70cli: the local radio is no master: a network change runs through the "
                 "group's master\n";
      return kExitRadio;
    }
    const int32_t masterId = fieldInteger(local->text(pnRadioID).value_or("")).value_or(-1);
    // The tree as a fresh poll cycle finds it.
    std::vector<TplanRadio> tree;
    std::map<int32_t, TcliPoll> polled;
    // Keyed by radio ID for the lookup below; if an ID came twice, the later record would win.
    for (const TcliPoll& p : radios.pollRecords(ids)) polled[p.radioId] = p;
    if (radios.portFailed()) return kExitPort;
    // Each project radio gets an entry, silent ones too, so the planner can account for them. Mode
    // and roaming come from the project file, answered and parent from the poll; without a poll
    // record those two keep the defaults of TplanRadio.
    for (int32_t id : ids) {
      const TradioSettings s = project->radioSettings(id);
      TplanRadio r;
      r.radioId = id;
      r.isRepeater = s.text(pnRadioMode).value_or("") == "R";
      r.roaming = s.text(pnRoaming).value_or("") == "Y";
      if (auto it = polled.find(id); it != polled.end()) {
        r.answered = it->second.answered;
        r.parent = fieldInteger(it->second.attached);
      }
      tree.push_back(r);
    }
    TnetworkPlan plan = planNetworkChange(masterId, tree);
    explainFirstGeneration(plan, types);
    // The dry run ends after the poll but before a journal is started. It still needs a working
    // port and a master as the local radio, because the order depends on the tree as it is now.
    if (options.dryRun) {
      project->abandon();
      if (options.json) {
        json j = planJson(plan);
        j["master"] = masterId;
        json set = json::object();
        for (const auto& [parm, text] : values) set[keyOf(parm)] = text;
        j["set"] = set;
        ctx.out << j.dump(2) << '\n';
      } else {
        printPlan(ctx, plan, *project, masterId, values);
      }
      return kExitOk;
    }
    // Only the file name goes into the journal, without its directory. The tree is handed over
    // with the plan, so both describe the same poll.
    journal = TchangeJournal::start(std::filesystem::path(projectFile).filename().string(),
                                    masterId, values, plan, tree);
    // With JSON output the plan is left out here, since standard output must hold nothing but the
    // journal text written at the end.
    if (!options.json) printPlan(ctx, plan, *project, masterId, values);
  } else if (options.dryRun) {
    // For resume or rollback a dry run shows the journal as it was loaded; no poll and no new plan
    // are made.
    project->abandon();
    ctx.out << journalText(*journal);
    return kExitOk;
  }

  ProgressLines progress(ctx.err, stop);
  TnetworkChange change(radios, progress, journalPath);
  // Resume has no call of its own: it runs change on the loaded journal, where a fresh run passes
  // the one just started. The journal is read again below for the saved values and the result, and
  // the lock taken at the top is handed on, not taken anew.
  const TchangeResult result =
      options.rollback ? change.rollback(*journal, lock) : change.change(*journal, lock);
  if (result.end == TchangeEnd::Done) {
    // Set before close, so that the guard does not abandon a project that is being written.
    unwritten.keep = true;
    saveValues(ctx, *project, *journal, options.rollback);
    if (TprojectResult closed = project->close(); !closed)
      ctx.err << "z70cli: " << closed.message << '\n';
  } else {
    project->abandon();
  }
  if (options.json)
    ctx.out << journalText(*journal);
  else
    printResult(ctx, *journal, *project);
  // Each end but Done prints its message, NothingToDo included, although that one still exits with
  // kExitOk.
  if (result.end != TchangeEnd::Done) ctx.err << "z70cli: " << result.message << '\n';
  int rc = endOf(result, radios.portFailed());
  // A radio of the plan silent under the new settings is a failure the user must see.
  if (result.end == TchangeEnd::Done) {
    // Looks only at radios the final poll has an entry for. Each silent one is named, and one is
    // enough to turn kExitOk into kExitRadio.
    for (int32_t id : journal->plan.order) {
      const auto it = journal->finalPoll.find(id);
      if (it != journal->finalPoll.end() && !it->second) {
        ctx.err << "z70cli: radio " << id << " did not answer after the change\n";
        rc = kExitRadio;
      }
    }
  }
  return rc;
}

int diffProject(TcliContext& ctx, const std::string& projectFile,
                const std::vector<std::int32_t>& radioIds, bool json) {
  auto project = openExistingProject(ctx, projectFile);
  if (!project) return kExitUsage;
  // Without IDs on the command line the whole poll list is compared, in its order; the IDs also
  // set the order of the columns.
  std::vector<int32_t> ids = radioIds;
  if (ids.empty())
    for (const TpollEntry& e : project->getPollArray()) ids.push_back(e.radioId);
  std::vector<TradioRecord> records;
  for (int32_t id : ids) {
    // The range is checked before the lookup, so a number outside the slots is reported like an
    // empty slot. One unknown ID ends the command before anything is compared.
    const Tradio* radio = id >= 0 && id < kRadioSlots ? project->radio(id) : nullptr;
    if (!radio) {
      ctx.err << "z70cli: " << projectFile << " holds no radio " << id << '\n';
      project->abandon();
      return kExitUsage;
    }
    records.push_back(printedRecord(recordValues(project->radioSettings(id)), radio->radioType));
  }
  // The records hold all the output needs, so the project is released before the comparison
  // starts.
  project->abandon();
  // Names in record order, then those only later radios have (I/O expansion keys).
  std::vector<std::string> names;
  // Holds folded names, so spellings that fold alike share one row, shown in the spelling met
  // first.
  std::set<std::string> seen;
  for (const auto& r : records)
    for (const auto& e : r.entries())
      if (seen.insert(TradioRecord::foldName(e.name)).second) names.push_back(e.name);
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  std::vector<std::vector<std::string>> table;
  for (const auto& name : names) {
    std::vector<std::string> cells;
    std::vector<std::string> folded;
    for (const auto& r : records) {
      // A radio without this parameter gets an empty cell, which keeps the columns aligned with
      // the IDs. The comparison uses folded texts, while the cells show them unchanged.
      cells.push_back(r.find(name).value_or(""));
      folded.push_back(TradioRecord::foldName(cells.back()));
    }
    const bool differs = valuesDiffer(folded);
    if (json) {
      rows.push_back({{"name", name}, {"values", cells}, {"differs", differs}});
    } else {
      // Both inserts go to the front, so the mark, put in second, ends up before the name: mark,
      // name, then one value per radio.
      cells.insert(cells.begin(), name);
      cells.insert(cells.begin(), differs ? "*" : " ");
      table.push_back(std::move(cells));
    }
  }
  if (json) {
    // The replace handler puts a substitute character for bytes that are not valid UTF-8; the
    // default handler would throw on them.
    ctx.out << nlohmann::ordered_json{{"radios", ids}, {"rows", rows}}.dump(
                   2, ' ', false, nlohmann::json::error_handler_t::replace)
            << '\n';
    return kExitOk;
  }
  // The blank first heading stands over the mark column. Heading and rows each have the number of
  // IDs plus two cells, so widths can be indexed by any row.
  std::vector<std::string> head = {" ", "Parameter"};
  for (int32_t id : ids) head.push_back("Radio " + std::to_string(id));
  table.insert(table.begin(), head);
  std::vector<size_t> widths(head.size(), 0);
  for (const auto& row : table)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  for (const auto& row : table) {
    // Cells are padded to the column's width plus two: an 8 character name in a 9 wide column gets
    // 3 spaces. The last cell gets none, and blanks left by empty cells at the end are trimmed.
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    ctx.out << line << '\n';
  }
  return kExitOk;
}

}  // namespace z70::cli
