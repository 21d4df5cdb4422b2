#include "report/SiteReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "project/Project.h"
#include "project/ProjectKeys.h"
#include "radio/IoExpansionValues.h"
#include "radio/ParmTable.h"
#include "radio/RadioParms.h"
#include "radio/RadioTypes.h"

namespace z70 {

namespace {

// A parameter panel of the report's own, standing in for the main window towards the project:
// the project reads each radio's section into it and the report reads the panel back, so every
// value is named as the program's panel names it.
class ReportPanel : public TprojectWindow {
 public:
  ReportPanel() { parms_.io = io_.controls(); }

  TradioParms& radioParms() override { return parms_; }
  void setCaption(const std::string&) override {}
  void setFillingForm(bool) override {}
  // A report only reads: in the local layout a project keeps no reply and writes nothing.
  TconfigMode configMode() const override { return cfgLocal; }

  TparmPanel& panel() { return panel_; }
  TioExpansionValues& io() { return io_; }

 private:
  TparmPanel panel_;
  TioExpansionValues io_;
  TradioParms parms_{panel_};
};

std::string selectorText(const RadioGroup& g) {
  const int at = g.itemIndex();
  return at >= 0 && at < static_cast<int>(g.items().size()) ? g.items()[static_cast<size_t>(at)]
                                                            : std::string();
}

// A row's value as the panel shows it.
std::string panelText(const TparmRow& row, TparmPanel& panel) {
  switch (row.kind) {
    case TparmKind::Number:
      return (panel.*row.field).text();
    case TparmKind::List:
      return (panel.*row.list).text();
    case TparmKind::Selector:
      return selectorText(panel.*row.selector);
  }
  return {};
}

bool isGroupRow(const TparmRow& row) {
  return !row.untitledText.empty();
}

// The radio parameters in the panel's order of the radio's section, the serial ones last.
const std::vector<int32_t>& radioParmOrder() {
  static const std::vector<int32_t> order = {pnRadioID,  pnRadioMode, pnRoaming,    pnMasterID,
                                             pnRetries,  pnProtocol,  pnBufferMode, pnBaudRate,
                                             pnDataBits, pnStopBits,  pnParity,     pnHandShaking};
  return order;
}

// The factory values, as a panel shows them after "Defaults": the reference a radio's values are
// compared with.
struct FactoryValues {
  std::map<int32_t, std::string> rows;
  std::vector<std::string> io;
};

std::vector<std::pair<std::string, std::string>> ioValues(TioExpansionValues& io) {
  return {{std::string(kEmulationModeKey), selectorText(io.emulationMode)},
          {std::string(kMainSerialPortKey), io.mainSerialPort.text()},
          {std::string(kSleepModeKey), selectorText(io.sleepMode)},
          {std::string(kPlcAddressKey), io.plcAddress.text()},
          {std::string(kStartTimeKey), io.startTime.text()},
          {std::string(kRadioOnTimeKey), io.onTimer.text()},
          {std::string(kRadioOffTimeKey), io.offTimer.text()}};
}

FactoryValues factoryValues() {
  ReportPanel scratch;
  FactoryValues f;
  for (const TparmRow& row : parmRows()) {
    if (isGroupRow(row) || row.parmNo == pnRadioID) continue;
    if (row.factoryText.empty() && row.factoryPosition < 0) continue;
    applyFactoryValue(row, scratch.panel());
    f.rows[row.parmNo] = panelText(row, scratch.panel());
  }
  scratch.io().defaultsClick();
  for (const auto& kv : ioValues(scratch.io())) f.io.push_back(kv.second);
  return f;
}

std::string radioLabel(int32_t id, const std::string& name) {
  return "Radio " + std::to_string(id) + (name.empty() ? "" : " " + name);
}

TreportRadio readRadio(Tradio& radio, ReportPanel& window, const FactoryValues& factory,
                       const std::string& modelKey) {
  radio.getParms();
  TparmPanel& panel = window.panel();
  TreportRadio r;
  r.id = radio.radioID;
  r.name = radio.radioName == kNoRadioName ? std::string() : radio.radioName;
  r.type = isRadioType(radio.radioType)
               ? std::string(radioTypeCaptions[static_cast<size_t>(radio.radioType)])
               : std::string();
  for (int32_t parmNo : radioParmOrder()) {
    const TparmRow& row = *rowOfParm(parmNo);
    TreportParm p{std::string(row.label), panelText(row, panel), std::nullopt};
    if (auto f = factory.rows.find(parmNo); f != factory.rows.end()) p.factory = f->second;
    r.parms.push_back(std::move(p));
    if (parmNo == pnRetries)
      r.parms.push_back({modelKey.empty() ? "Radio Type" : modelKey, r.type, std::nullopt});
  }
  if (radio.radioType == rtIoExpansion) {
    const auto io = ioValues(window.io());
    for (size_t i = 0; i < io.size(); ++i)
      r.parms.push_back({io[i].first, io[i].second, factory.io[i], true});
  }
  r.mode = selectorText(panel.radioMode);
  // "9600 8-N-1", as serial settings are written on site; handshaking only when there is some.
  r.serial = panel.baudRate.text() + " " + selectorText(panel.dataBits) + "-" +
             selectorText(panel.parity).substr(0, 1) + "-" + selectorText(panel.stopBits);
  if (panel.handShaking.itemIndex() > 0) r.serial += ", " + selectorText(panel.handShaking);
  return r;
}

// Bound to a master: roaming not allowed. The master ID names the radio it must attach to.
std::optional<int32_t> boundMaster(const TreportRadio& r) {
  std::string roaming, master;
  for (const auto& p : r.parms) {
    if (p.label == rowOfParm(pnRoaming)->label) roaming = p.value;
    if (p.label == rowOfParm(pnMasterID)->label) master = p.value;
  }
  if (roaming != rowOfParm(pnRoaming)->entries[1]) return std::nullopt;
  try {
    return std::stoi(master);
  } catch (...) {
    return std::nullopt;
  }
}

std::string treeText(const TreportRadio& r) {
  return radioLabel(r.id, r.name) + " (" + r.mode + ")";
}

// The radio each radio is bound to by its settings, for the table of radios; and the tree as
// the project defines it: masters at the top with the radios bound to them below; a radio that
// roams hangs below the only master when there is one, else stands at the top with the masters.
void buildTree(TsiteReport& report, bool drawTree) {
  std::map<int32_t, const TreportRadio*> byId;
  std::vector<const TreportRadio*> masters;
  for (const auto& r : report.radios) {
    byId[r.id] = &r;
    if (r.mode == "Master") masters.push_back(&r);
  }
  std::map<int32_t, int32_t> parentOf;
  for (auto& r : report.radios) {
    if (r.mode == "Master") {
      r.attachedTo = "-";
      continue;
    }
    const auto bound = boundMaster(r);
    if (bound) {
      const auto m = byId.find(*bound);
      r.attachedTo = m != byId.end() ? radioLabel(*bound, m->second->name)
                                     : "Radio " + std::to_string(*bound) + " (not in the project)";
      if (m != byId.end() && m->second != &r) parentOf[r.id] = *bound;
    } else {
      r.attachedTo = "Roaming";
      if (masters.size() == 1) parentOf[r.id] = masters.front()->id;
    }
  }
  if (!drawTree) return;
  for (const auto& r : report.radios) {
    if (parentOf.count(r.id)) continue;
    report.tree.push_back({r.id, treeText(r), 0});
    for (const auto& c : report.radios)
      if (auto p = parentOf.find(c.id); p != parentOf.end() && p->second == r.id)
        report.tree.push_back({c.id, treeText(c), 1});
  }
}

// The tree as a monitoring run showed it, each radio named and moded as the project has it;
// the project's radios it did not hold are listed beside it.
void takeRunTree(TsiteReport& report, const TrunTree& run) {
  std::map<int32_t, const TreportRadio*> byId;
  for (const auto& r : report.radios) byId[r.id] = &r;
  std::set<int32_t> placed;
  for (const TrunTreeNode& n : run.nodes) {
    const auto r = byId.find(n.radioId);
    report.tree.push_back({n.radioId,
                           r != byId.end()
                               ? treeText(*r->second)
                               : radioLabel(n.radioId, n.name) + " (not in the project)",
                           n.depth});
    placed.insert(n.radioId);
  }
  for (const auto& r : report.radios)
    if (!placed.count(r.id)) report.notInTree.push_back(radioLabel(r.id, r.name));
  report.treePolledAtMs = run.polledAtMs;
}

// A blocked frequency as the project keeps it: MHz from the panel ("902.7"), or the radio's own
// 100 kHz units when a radio reported it ("9027"); "0" or nothing is a free slot.
std::optional<std::string> blockedMHz(const std::string& text) {
  if (text.empty() || text == "0") return std::nullopt;
  const bool allDigits =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (allDigits && text.size() >= 4) return text.substr(0, text.size() - 1) + "." + text.back();
  return text;
}

}  // namespace

std::string localDateTime(int64_t timeMs) {
  const std::time_t t = static_cast<std::time_t>(timeMs / 1000);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
  return std::string(buf, n);
}

TreportHealth healthOf(int32_t id, const std::vector<ThistorySample>& polls,
                       const ThealthLimits& limits) {
  TreportHealth h;
  h.id = id;
  int64_t responseSum = 0, rssiSum = 0, rssiCount = 0;
  int32_t missed = 0;
  for (const ThistorySample& s : polls) {
    ++h.polls;
    if (!s.answered) {
      h.longestMissedRun = std::max(h.longestMissedRun, ++missed);
      continue;
    }
    missed = 0;
    ++h.answered;
    if (s.responseMs >= 0) {
      responseSum += s.responseMs;
      h.worstResponseMs = std::max(h.worstResponseMs, s.responseMs);
    }
    if (auto v = s.rssi()) {
      h.rssiMin = std::min(h.rssiMin.value_or(*v), *v);
      h.rssiMax = std::max(h.rssiMax.value_or(*v), *v);
      rssiSum += *v;
      ++rssiCount;
    }
    if (s.centiVolts != ThistorySample::kNone) {
      h.centiVoltsMin = std::min<int64_t>(h.centiVoltsMin.value_or(s.centiVolts), s.centiVolts);
      h.centiVoltsMax = std::max<int64_t>(h.centiVoltsMax.value_or(s.centiVolts), s.centiVolts);
    }
    if (s.deciCelsius != ThistorySample::kNone) {
      h.deciCelsiusMin = std::min<int64_t>(h.deciCelsiusMin.value_or(s.deciCelsius), s.deciCelsius);
      h.deciCelsiusMax = std::max<int64_t>(h.deciCelsiusMax.value_or(s.deciCelsius), s.deciCelsius);
    }
  }
  if (h.polls > 0)
    h.okPercent = 100.0 * static_cast<double>(h.answered) / static_cast<double>(h.polls);
  if (h.answered > 0 && h.worstResponseMs >= 0)
    h.meanResponseMs = static_cast<int32_t>(
        std::llround(static_cast<double>(responseSum) / static_cast<double>(h.answered)));
  if (rssiCount > 0) h.rssiMean = static_cast<double>(rssiSum) / static_cast<double>(rssiCount);

  // Judged at the radio's worst over the run, by the same limits and words as the monitor.
  TradioStats worst;
  worst.rssiDbm = h.rssiMin;
  if (h.centiVoltsMin) worst.volts = static_cast<double>(*h.centiVoltsMin) / 100.0;
  if (h.deciCelsiusMax) worst.celsius = static_cast<double>(*h.deciCelsiusMax) / 10.0;
  worst.missedInRow = h.longestMissedRun;
  h.problems = healthProblems(worst, limits);
  return h;
}

TreportBuild buildSiteReport(const TreportInput& input, TreportProgress* progress) {
  ReportPanel window;
  auto project = openProjectFile(window, input.names, input.projectFile);
  if (!project)
    return {std::nullopt, "Cannot read " + input.projectFile.string() +
                              ": it is no project file of " + input.names.productLabel + "."};
  // Nothing of a report goes back into the file, not even the group keys a close writes.
  project->abandon();

  TsiteReport report;
  report.brand = input.names.productLabel;
  report.projectName = input.projectFile.stem().string();
  report.projectFile = input.projectFile.string();
  report.date = input.date;
  report.note = input.note;
  report.version = input.programVersion;
  report.limits = input.limits;

  for (const TparmRow& row : parmRows())
    if (isGroupRow(row))
      report.group.push_back(
          {std::string(row.label), panelText(row, window.panel()), std::nullopt});
  for (const std::string& f : project->readBlockedValues())
    if (auto mhz = blockedMHz(f)) report.blockedMHz.push_back(*mhz);

  const FactoryValues factory = factoryValues();
  const TpollArray radios = project->getPollArray();
  const size_t historyRadios = input.history ? 1 : 0;
  const size_t total = radios.size() + historyRadios;
  size_t done = 0;
  for (const TpollEntry& e : radios) {
    if (progress && !progress->step(TreportStage::Contents, done, total))
      return {std::nullopt, "Cancelled."};
    if (Tradio* r = project->radio(e.radioId))
      report.radios.push_back(readRadio(*r, window, factory, input.names.modelKey));
    ++done;
  }
  buildTree(report, !input.runTree);
  if (input.runTree) takeRunTree(report, *input.runTree);

  if (input.history) {
    const std::vector<ThistorySample>& polls = *input.history;
    std::map<int32_t, std::vector<ThistorySample>> byRadio;
    for (const ThistorySample& s : polls) byRadio[s.radioId].push_back(s);
    if (!polls.empty()) {
      report.hasHealth = true;
      report.historyPolls = polls.size();
      report.historySkippedRows = input.historySkippedRows;
      const auto [lo, hi] = std::minmax_element(
          polls.begin(), polls.end(),
          [](const ThistorySample& a, const ThistorySample& b) { return a.timeMs < b.timeMs; });
      report.historyFromMs = lo->timeMs;
      report.historyToMs = hi->timeMs;
    }
    std::map<int32_t, std::string> names;
    for (const auto& r : report.radios) names[r.id] = r.name;
    for (auto& [id, samples] : byRadio) {
      std::stable_sort(
          samples.begin(), samples.end(),
          [](const ThistorySample& a, const ThistorySample& b) { return a.timeMs < b.timeMs; });
      TreportHealth h = healthOf(id, samples, input.limits);
      h.name = names.count(id) ? names[id] : std::string();
      std::vector<TplotPoint> points;
      for (const ThistorySample& s : samples)
        if (auto v = s.rssi()) points.push_back({static_cast<double>(s.timeMs), double(*v)});
      report.plots.push_back(
          {id, h.name,
           decimate(points, static_cast<double>(report.historyFromMs),
                    static_cast<double>(report.historyToMs), input.plotColumns)});
      report.health.push_back(std::move(h));
    }
    ++done;
  }
  if (progress && !progress->step(TreportStage::Contents, total, total))
    return {std::nullopt, "Cancelled."};
  return {std::move(report), {}};
}

}  // namespace z70
