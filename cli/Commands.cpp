#include "cli/Commands.h"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CliDialogs.h"
#include "cli/CliMonitor.h"
#include "cli/CliPublish.h"
#include "cli/CliTransfer.h"
#include "cli/ExitCodes.h"
#include "project/RecordSettings.h"
#include "health/HistoryCsv.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/posix/ComPortResolver.h"
#include "project/Project.h"
#include "project/ProjectKeys.h"
#include "radio/BlockedFrequencies.h"
#include "radio/FieldNumber.h"
#include "serial/AutoConfig.h"
#include "serial/SettingsIndex.h"

namespace z70::cli {

std::unique_ptr<Tproject> openExistingProject(TcliContext& ctx, const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    ctx.err << "z70cli: " << file << ": no such project file\n";
    return nullptr;
  }
  auto project = openProjectFile(ctx.names, file);
  if (!project)
    ctx.err << "z70cli: " << file << ": " << kOpenFailedMessage << " (it is not a "
            << ctx.names.productLabel << " project)\n";
  return project;
}

namespace {

// A record file's text; "-" is the standard input.
std::optional<std::string> readText(const std::string& file, std::ostream& err) {
  if (file == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "z70cli: cannot read " << file << '\n';
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<TradioRecord> readRecord(const std::string& file, std::ostream& err) {
  const auto text = readText(file, err);
  if (!text) return std::nullopt;
  TrecordParse parsed = parseRecord(*text);
  if (!parsed.record) err << "z70cli: " << file << ": " << parsed.problem << '\n';
  return parsed.record;
}

bool reportProblems(const std::vector<std::string>& problems, std::ostream& err) {
  for (const auto& p : problems) err << "z70cli: " << p << '\n';
  return problems.empty();
}

// A port opened for a transfer, with the link's dispatcher and transfer around it. The main
// thread becomes the UI thread.
struct RadioSession {
  explicit RadioSession(TcliContext& ctx, const TportChoice& choice)
      : dialogs(ctx.err), port(ui, choice) {}
  QueueUiDispatcher ui;
  CliDialogs dialogs;
  CliPort port;
  std::unique_ptr<CliTransfer> transfer;

  int open(std::ostream& err) {
    std::string message;
    if (!port.open(message)) {
      err << "z70cli: " << message << '\n';
      return kExitPort;
    }
    transfer = std::make_unique<CliTransfer>(ui, port, dialogs);
    return kExitOk;
  }
};

// Reads the target radio; its values (every parameter, see RecordSettings) on success.
int readRadio(TcliContext& ctx, RadioSession& session, const TradioTarget& target,
              TradioRecord& values) {
  if (int rc = session.open(ctx.err)) return rc;
  if (int rc = session.transfer->get(target.remoteId)) return rc;
  values = recordValues(session.transfer->settings());
  return kExitOk;
}

// The settings a write of values sends, checked; nothing when a check fails (its reasons are
// out).
std::optional<TradioSettings> checkedSettings(TcliContext& ctx, const TradioRecord& values,
                                              std::int32_t shownType) {
  const SystemClock clock;
  TradioSettings settings = writeSettings(values, shownType, clock);
  if (!reportProblems(writeProblems(settings), ctx.err)) return std::nullopt;
  return settings;
}

// The record's values checked without a radio: applied over the factory values, with the
// checks of a write. Nothing is sent when this fails.
bool checkOffline(TcliContext& ctx, const TradioRecord& record) {
  TradioRecord values = recordValues(factorySettings());
  // Until the radio has said what it is, the type with the most parameters.
  std::int32_t type = rtIoExpansion;
  if (!reportProblems(applyRecord(record, values, type), ctx.err)) return false;
  return checkedSettings(ctx, values, shownRadioType(type)).has_value();
}

// create: a missing file becomes a new, empty project of the running brand.
std::unique_ptr<Tproject> openProject(TcliContext& ctx, const std::string& file,
                                      bool create = false) {
  std::error_code ec;
  if (create && !std::filesystem::exists(file, ec)) {
    auto project = std::make_unique<Tproject>(ctx.names, file);
    if (TprojectResult r = project->writeProgramInfo(); !r) {
      ctx.err << "z70cli: " << r.message << '\n';
      return nullptr;
    }
    return project;
  }
  return openExistingProject(ctx, file);
}

// Monitor records as CSV: a header, then one row per poll.
// A monitor record that did not reach the standard output ends the run, said once with the
// write's reason (errno is still the failed write's here).
bool written(std::ostream& out, std::ostream& err) {
  if (out) return true;
  cli::outputFailed(err, errno);
  return false;
}

class CsvSink : public CliMonitor::Sink {
 public:
  CsvSink(std::ostream& out, std::ostream& err) : out_(out), err_(err) {
    out_ << "time,radio,answered,rssi,voltage,temperature,master,attached\n" << std::flush;
  }
  bool record(const TcliPoll& p) override {
    out_ << field(p.time) << ',' << p.radioId << ',' << (p.answered ? "yes" : "no") << ','
         << field(p.rssi) << ',' << field(p.voltage) << ',' << field(p.temperature) << ','
         << field(p.master) << ',' << field(p.attached) << '\n'
         << std::flush;
    return written(out_, err_);
  }

 private:
  // A text from a radio may hold a comma or a quote.
  static std::string field(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  }
  std::ostream& out_;
  std::ostream& err_;
};

// Monitor records as JSON, one object per line, so a reader can take each poll as it comes.
class JsonLinesSink : public CliMonitor::Sink {
 public:
  JsonLinesSink(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  bool record(const TcliPoll& p) override {
    nlohmann::ordered_json j = {{"time", p.time},         {"radio", p.radioId},
                                {"answered", p.answered}, {"rssi", p.rssi},
                                {"voltage", p.voltage},   {"temperature", p.temperature},
                                {"master", p.master},     {"attached", p.attached}};
    // The learned reply time-out; null while the radio has answered nothing.
    j["timeout-ms"] = p.timeoutMs >= 0 ? nlohmann::ordered_json(p.timeoutMs) : nullptr;
    out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    return written(out_, err_);
  }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

int ports(TcliContext& ctx, bool json) {
  ComPortResolver resolver;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int n = 1; n <= ComPortResolver::kMaxPorts; ++n) {
    const std::string name = "COM" + std::to_string(n);
    if (!resolver.exists(name)) continue;
    const std::string device = resolver.resolve(name).value_or("");
    const std::string adapter = resolver.describe(name);
    const std::string byId = resolver.identity(name);
    if (json) {
      list.push_back({{"port", name}, {"device", device}, {"adapter", adapter}, {"by-id", byId}});
    } else {
      ctx.out << name << '\t' << device << '\t' << adapter << '\t' << byId << '\n';
    }
  }
  if (json) ctx.out << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return kExitOk;
}

int get(TcliContext& ctx, const TradioTarget& target, TrecordFormat format) {
  RadioSession session(ctx, target.port);
  TradioRecord values;
  if (int rc = readRadio(ctx, session, target, values)) return rc;
  ctx.out << formatRecord(printedRecord(values, session.transfer->radioType()), format);
  return kExitOk;
}

int set(TcliContext& ctx, const TradioTarget& target, const std::string& fromFile,
        const std::vector<std::string>& assignments) {
  std::optional<TradioRecord> record;
  if (!fromFile.empty()) {
    record = readRecord(fromFile, ctx.err);
  } else {
    TrecordParse parsed = parseAssignments(assignments);
    if (!parsed.record) ctx.err << "z70cli: " << parsed.problem << '\n';
    record = parsed.record;
  }
  if (!record) return kExitUsage;
  if (record->empty()) {
    ctx.err << "z70cli: nothing to set\n";
    return kExitUsage;
  }
  if (!checkOffline(ctx, *record)) return kExitUsage;

  // What the record does not name keeps the radio's value: read, change, write.
  RadioSession session(ctx, target.port);
  TradioRecord values;
  if (int rc = readRadio(ctx, session, target, values)) return rc;
  std::int32_t type = session.transfer->radioType();
  if (!reportProblems(applyRecord(*record, values, type), ctx.err)) return kExitUsage;
  // The write is for the type the radio showed, unless the record names one.
  const std::int32_t shownType =
      record->find(kRadioTypeName) ? shownRadioType(type) : session.transfer->settings().radioType;
  const auto settings = checkedSettings(ctx, values, shownType);
  if (!settings) return kExitUsage;
  return session.transfer->set(target.remoteId, *settings);
}

int diff(TcliContext& ctx, const std::string& file1, const std::string& file2,
         const TradioTarget& target, bool json) {
  const auto left = readRecord(file1, ctx.err);
  if (!left) return kExitUsage;
  std::optional<TradioRecord> right;
  if (!file2.empty()) {
    right = readRecord(file2, ctx.err);
    if (!right) return kExitUsage;
  } else {
    RadioSession session(ctx, target.port);
    TradioRecord values;
    if (int rc = readRadio(ctx, session, target, values)) return rc;
    right = printedRecord(values, session.transfer->radioType());
  }
  // Names in the order of the first record, then those only the second has.
  std::vector<std::string> names;
  for (const auto& e : left->entries()) names.push_back(e.name);
  for (const auto& e : right->entries())
    if (!left->find(e.name)) names.push_back(e.name);
  nlohmann::ordered_json changes = nlohmann::ordered_json::object();
  for (const auto& name : names) {
    const auto a = left->find(name);
    const auto b = right->find(name);
    if (a && b && TradioRecord::foldName(*a) == TradioRecord::foldName(*b)) continue;
    if (json) {
      changes[name] = {a ? nlohmann::ordered_json(*a) : nlohmann::ordered_json(nullptr),
                       b ? nlohmann::ordered_json(*b) : nlohmann::ordered_json(nullptr)};
    } else {
      ctx.out << name << ": " << (a ? *a : "(absent)") << " -> " << (b ? *b : "(absent)") << '\n';
    }
  }
  if (json)
    ctx.out << changes.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return kExitOk;
}

int projectExport(TcliContext& ctx, const std::string& projectFile, std::int32_t radioId,
                  TrecordFormat format) {
  auto project = openProject(ctx, projectFile);
  if (!project) return kExitUsage;
  const Tradio* radio = radioId >= 0 && radioId < kRadioSlots ? project->radio(radioId) : nullptr;
  if (!radio) {
    ctx.err << "z70cli: " << projectFile << " holds no radio " << radioId << '\n';
    return kExitUsage;
  }
  // What is printed is what an import takes back: a stored value a record cannot carry (the
  // radio's units "9027" for a blocked frequency, a number out of its range) is named and
  // nothing is printed.
  std::vector<std::string> problems = project->blockedValueProblems();
  const TradioSettings settings = project->radioSettings(radioId);
  const TradioRecord printed = printedRecord(recordValues(settings), radio->radioType);
  TradioRecord checked = recordValues(factorySettings());
  std::int32_t type = rtIoExpansion;
  for (std::string& p : applyRecord(printed, checked, type)) problems.push_back(std::move(p));
  if (!problems.empty()) {
    ctx.err << "z70cli: " << projectFile << ": radio " << radioId
            << " holds values that no record can carry:\n";
    reportProblems(problems, ctx.err);
    return kExitUsage;
  }
  ctx.out << formatRecord(printed, format);
  return kExitOk;
}

int projectImport(TcliContext& ctx, const std::string& projectFile, const std::string& fromFile,
                  std::optional<std::int32_t> radioId) {
  auto record = readRecord(fromFile, ctx.err);
  if (!record) return kExitUsage;
  const TparmRow& idRow = projectRow(pnRadioID);
  if (radioId) record->set(std::string(idRow.projectKey), std::to_string(*radioId));
  const auto idText = record->find(idRow.projectKey);
  if (!idText) {
    ctx.err << "z70cli: the record names no " << idRow.projectKey << "; give --radio\n";
    return kExitUsage;
  }
  if (auto problem = rangeProblem(idRow, *idText)) {
    ctx.err << "z70cli: " << *problem << '\n';
    return kExitUsage;
  }
  const std::int32_t id = *fieldInteger(*idText);
  if (!checkOffline(ctx, *record)) return kExitUsage;

  auto project = openProject(ctx, projectFile, true);
  if (!project) return kExitUsage;
  // What the record does not name keeps what the project holds (a new radio: the defaults of
  // a radio's section, the group's keys).
  const bool isNew = project->radio(id) == nullptr;
  // A blocked frequency the file keeps in a form the program cannot hold is neither carried
  // over as another frequency nor dropped: the record must give it.
  std::vector<std::string> kept;
  const auto blocked = project->readBlockedValues();
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i) {
    const std::string key = "s" + std::to_string(pnBlockedFirst + i);
    if (record->find(key)) continue;
    if (auto problem = blockedFrequencyProblem(projectFile + ": " + key,
                                               blocked[static_cast<size_t>(i)]))
      kept.push_back(*problem + "; give " + key + " in the record");
  }
  if (!reportProblems(kept, ctx.err)) {
    project->abandon();
    return kExitUsage;
  }
  TradioSettings stored = project->radioSettings(id);
  TradioRecord values = recordValues(stored);
  std::int32_t type = stored.radioType;
  if (!reportProblems(applyRecord(*record, values, type), ctx.err)) return kExitUsage;
  // The radio keeps its own type (a type 2 radio its empty model) unless the record names one.
  const TradioSettings settings = settingsOf(values, type);
  TprojectResult written = project->writeRadioSettings(id, settings);
  if (written && isNew) written = project->nameUnnamedRadio(id);
  if (written) written = project->close();
  if (!written) {
    ctx.err << "z70cli: " << written.message << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

int autoconfig(TcliContext& ctx, const TportChoice& port, bool json,
               const volatile std::sig_atomic_t* stop) {
  QueueUiDispatcher ui;
  CliPort link(ui, port);
  std::string message;
  if (!link.open(message)) {
    ctx.err << "z70cli: " << message << '\n';
    return kExitPort;
  }
  TautoConfigSearch search(link);
  const auto tickTime = search.timing().tick;
  TautoConfigEnd end = search.start();
  while (end == TautoConfigEnd::None) {
    // The device's notifications (received bytes, line errors) arrive through the queue.
    ui.pumpFor(tickTime);
    if ((stop && *stop) || link.failed())
      end = search.cancel();
    else
      end = search.tick();
  }
  if (link.failed()) {
    ctx.err << "z70cli: " << link.failureText() << '\n';
    return kExitPort;
  }
  if (end == TautoConfigEnd::Cancelled) {
    ctx.err << "z70cli: Auto-Configure cancelled by user!\n";
    return kExitRadio;
  }
  if (end != TautoConfigEnd::Found) {
    ctx.err << "z70cli: Unable to Contact Radio, check power and cables\n";
    return kExitRadio;
  }
  const int index = search.autoConfig();
  const TportChoice& found = link.choice();
  const char* parity = found.parity == Parity::Even ? "e" : found.parity == Parity::Odd ? "o" : "n";
  if (json) {
    nlohmann::ordered_json j = {{"baud", found.baud},
                                {"parity", found.parity == Parity::Even  ? "even"
                                           : found.parity == Parity::Odd ? "odd"
                                                                         : "none"},
                                {"dataBits", found.dataBits},
                                {"stopBits", found.stopBits},
                                {"index", index}};
    ctx.out << j.dump(2) << '\n';
  } else {
    ctx.out << found.baud << ',' << found.dataBits << ',' << parity << ',' << found.stopBits << '\t'
            << index << '\n';
  }
  ctx.err << "Communication parameters found!\n";
  return kExitOk;
}

int monitor(TcliContext& ctx, const TportChoice& port, const std::string& projectFile, int cycles,
            bool json, const volatile std::sig_atomic_t* stop, const TpublishOptions& publish) {
  TpollArray radios;
  TpublishProject published{
      std::filesystem::path(projectFile).stem().string(), {}, 0, publish.version};
  {
    auto project = openProject(ctx, projectFile);
    if (!project) return kExitUsage;
    radios = project->getPollArray();
    for (const TpollEntry& r : radios)
      if (const Tradio* radio = project->radio(r.radioId))
        published.radioNames[r.radioId] = radio->radioName;
  }
  if (radios.empty()) {
    ctx.err << "z70cli: " << projectFile << " holds no radios\n";
    return kExitUsage;
  }
  published.radioCount = radios.size();
  CliPublish publishing(publish, std::move(published), ctx.err);
  if (const std::string failure = publishing.start(); !failure.empty()) {
    ctx.err << "z70cli: " << failure << '\n';
    return kExitUsage;
  }
  QueueUiDispatcher ui;
  CliDialogs dialogs(ctx.err);
  CliPort link(ui, port);
  std::string message;
  if (!link.open(message)) {
    ctx.err << "z70cli: " << message << '\n';
    return kExitPort;
  }
  std::unique_ptr<CliMonitor::Sink> sink;
  if (json)
    sink = std::make_unique<JsonLinesSink>(ctx.out, ctx.err);
  else
    sink = std::make_unique<CsvSink>(ctx.out, ctx.err);
  CliMonitor monitor(ui, link, dialogs, *sink);
  monitor.setObserver(&publishing);
  return monitor.run(radios, cycles, stop);
}

}  // namespace z70::cli
