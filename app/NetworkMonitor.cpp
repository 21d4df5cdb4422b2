#include "app/NetworkMonitor.h"

#include <algorithm>
#include <optional>

#include "app/FormLayout.h"
#include "app/MonitorHealth.h"
#include "app/MonitorPublish.h"
#include "app/ProjectCommands.h"
#include "app/ProjectTexts.h"
#include "app/RadioList.h"
#include "link/RadioTransfers.h"
#include "platform/Trace.h"
#include "radio/ParmEditor.h"
#include "radio/ParmNumbers.h"
#include "serial/PortWindow.h"

namespace z70 {

namespace {

constexpr const char* kClass = "TTopoConfig";
constexpr const char* kMonitoring = "Monitoring";
constexpr int kMonitorColumns = 3;
constexpr int kProjectColumns = 0;
// Name and ID stay when the monitoring columns go.
constexpr size_t kFixedColumns = 2;
// Columns sized to their contents still start this wide, so that the first values fit, and
// the list is made wide enough to show them all.
constexpr int kMonitorColumnWidths[] = {45, 45, 40, 75, 45, 45};
constexpr int kListMargin = 24;  // frame and a vertical scroll bar
// The "OK %" cell of a first-generation radio, "cannot be monitored", in the list's font with
// the cell's margins.
constexpr int kCannotMonitorWidth = 135;

}  // namespace

TnetworkMonitor::TnetworkMonitor(const Window& window, TradioList& list, TprojectCommands& projects,
                                 TmonitorHealth& health, TmonitorPublish& publish)
    : w_(window), list_(list), projects_(projects), health_(health), publish_(publish) {}

std::string TnetworkMonitor::statusText() const {
  if (!w_.autoDiscovery->checked()) return {};
  const std::string publishing = publish_.statusText();
  return publishing.empty() ? std::string(kMonitoring) : publishing;
}

const std::vector<std::string>& TnetworkMonitor::columnCaptions() {
  static const std::vector<std::string> captions = {"RSSI", "V", "°C", "Last Poll", "OK %", "ms"};
  return captions;
}

void TnetworkMonitor::enableRadioCommands(bool enable) {
  w_.configCom->setEnabled(enable);
  w_.GetLocal->setEnabled(enable);
  w_.ok.setEnabled(enable);
  w_.Delete1->setEnabled(enable);
}

void TnetworkMonitor::discoverThisClick() {
  TradioTransfers* transfers = w_.transfers;
  if (!transfers) return;
  if (!transfers->monitorBusy()) {
    resumeProject_.clear();
    Tproject* project = projects_.currentProject();
    if (!project || !project->hasFile()) {
      projects_.projectLoadClick();
      project = projects_.currentProject();
      // Load cancelled or refused: everything stays as it was.
      if (!project || !project->hasFile()) return;
    }
    Trace::writeRaw("TTopoConfig   .discoverThisClick-> start monitor");
    showMonitorColumns(kMonitorColumns);
    w_.autoDiscovery->setChecked(true);
    w_.cancel.setEnabled(true);
    enableRadioCommands(false);
    list_.startMonitorRun();
    health_.startRun();
    publish_.startRun();
    if (auto* port = w_.comPort) port->showStatus();
    transfers->startMonitorTask(list_.getPollArray());
  } else if (w_.autoDiscovery->checked()) {
    Trace::writeRaw("TTopoConfig   .discoverThisClick-> stop monitor");
    w_.cancel.setEnabled(false);
    transfers->stopMonitorTask();
  }
  // Otherwise a get or set of the local radio runs: nothing to do.
}

void TnetworkMonitor::showMonitorColumns(int mode) {
  ListView& list = w_.activeGroup;
  if (mode == kMonitorColumns) {
    if (list.columns.size() < 5) {
      std::vector<ListView::Column> columns = list.columns;
      // The stored width; -1 sizes the columns to their contents.
      const bool fit = w_.gpNameWidth < 0;
      for (size_t i = 0; i < columnCaptions().size(); ++i)
        columns.push_back(
            {columnCaptions()[i], fit ? kMonitorColumnWidths[i] : w_.gpNameWidth, fit});
      list.setColumns(std::move(columns));
    }
    w_.modes.FormMode(layoutmode::cfgDiscovery);
    widenListToColumns();
  } else if (mode == kProjectColumns) {
    dropMonitorColumns();
    list_.forgetTree();
    w_.modes.FormMode(layoutmode::cfgProject);
  }
}

void TnetworkMonitor::widenListToColumns() {
  int needed = kListMargin;
  for (const ListView::Column& c : w_.activeGroup.columns) needed += c.width;
  w_.layout.widenListTo(needed);
}

void TnetworkMonitor::widenColumn(size_t column, int width) {
  ListView& list = w_.activeGroup;
  if (column >= list.columns.size() || list.columns[column].width >= width) return;
  std::vector<ListView::Column> columns = list.columns;
  columns[column].width = width;
  list.setColumns(std::move(columns));
  widenListToColumns();
}

void TnetworkMonitor::dropMonitorColumns() {
  ListView& list = w_.activeGroup;
  if (list.columns.size() <= kFixedColumns) return;
  list.setColumns(std::vector<ListView::Column>(list.columns.begin(),
                                                list.columns.begin() + kFixedColumns));
}

void TnetworkMonitor::discoverThisCleanup() {
  Trace::write(kClass, "discoverThisCleanup",
               "configMode : " + std::to_string(static_cast<int>(w_.configMode)));
  // Before the tree empties: the run's tree is kept.
  health_.endRun();
  if (w_.configMode == layoutmode::cfgDiscovery) {
    showMonitorColumns(kProjectColumns);
    w_.parmEditor.manageRadioParms(true);
  } else {
    // The project was closed or replaced while the run stopped: its layout stays, without the
    // run's columns.
    dropMonitorColumns();
    w_.modes.FormMode(w_.configMode);
  }
  w_.autoDiscovery->setChecked(false);
  w_.cancel.setEnabled(false);
  enableRadioCommands(true);
  publish_.endRun();
  auto* port = w_.comPort;
  // The link closes the port before a run ends for its loss; a stop leaves it open.
  const Tproject* project = projects_.currentProject();
  if (port && !port->link().isOpen() && project && project->hasFile())
    resumeProject_ = project->fileName().string();
  if (port) port->showStatus();
}

void TnetworkMonitor::portBack() {
  if (resumeProject_.empty()) return;
  const Tproject* project = projects_.currentProject();
  const bool sameProject =
      project && project->hasFile() && project->fileName().string() == resumeProject_;
  TradioTransfers* transfers = w_.transfers;
  if (!sameProject || !transfers || transfers->monitorBusy()) {
    resumeProject_.clear();
    return;
  }
  Trace::writeRaw("TTopoConfig   .portBack-> monitor again");
  discoverThisClick();
}

void TnetworkMonitor::N051Click(MenuItem& item) {
  item.setChecked(true);
  const std::string head = item.caption().substr(0, 4);
  const size_t dot = head.find('.');
  if (dot == std::string::npos || dot == 0) return;
  const char whole = head[dot - 1];
  if (whole < '0' || whole > '9') return;
  int interval = (whole - '0') * 1000;
  if (dot + 1 < head.size() && head[dot + 1] == '5') interval += 500;
  if (auto* port = w_.comPort) port->pollInterval = interval;
}

namespace {

// The radio ID a poll's radio gave, when it gave a valid one.
std::optional<int32_t> answeringID(const TpollRecord& poll) {
  const std::string text = poll.valueOf(pnRadioID);
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int32_t id = std::stoi(text);
  if (id > 254) return std::nullopt;
  return id;
}

}  // namespace

void TnetworkMonitor::pollEnded(const TpollRecord& poll) {
  if (poll.cannotBeMonitored) {
    // It answered, so it is no miss; and nothing of it can be read, so it leaves nothing in
    // the history, the plots, the CSV or what is published. Its row says so, by name.
    Tproject* project = list_.project();
    const Tradio* radio = project ? project->radio(poll.radioId) : nullptr;
    const std::string text =
        projectMsg::cannotBeMonitored(radio ? radio->radioName : std::string(), poll.radioId);
    list_.markPolled(poll.radioId, true, std::string());
    list_.showHealth(poll.radioId,
                     {{TmonitorHealth::kSuccessColumn, std::string(projectMsg::cannotMonitorCell)},
                      {TmonitorHealth::kResponseColumn, std::string()}},
                     std::nullopt, text);
    // The row's text shows whole: its column (after the name, which is no sub-item) and the
    // list grow for it.
    widenColumn(TmonitorHealth::kSuccessColumn + 1, kCannotMonitorWidth);
    return;
  }
  // A radio that answers under another ID than the entry dialled is that radio: its poll,
  // its readings, its plots and its CSV rows are filed under the ID it gave; the entry's row
  // only points to it.
  TpollRecord record = poll;
  if (const auto answered = answeringID(poll); answered && *answered != poll.radioId) {
    record.radioId = *answered;
    health_.aliasAnswered(poll.radioId, *answered);
    Tproject* project = list_.project();
    const Tradio* radio = project ? project->radio(*answered) : nullptr;
    list_.markPolled(poll.radioId, true, std::string());
    list_.showHealth(
        poll.radioId,
        {{1, std::string()},
         {2, std::string()},
         {3, std::string()},
         {4, std::string()},
         {TmonitorHealth::kSuccessColumn, projectMsg::aliasCell(*answered)},
         {TmonitorHealth::kResponseColumn, std::string()}},
        std::nullopt,
        projectMsg::aliasHint(poll.radioId, radio ? radio->radioName : std::string(), *answered));
  }
  list_.markPolled(record.radioId, record.answered, record.problem);
  health_.pollEnded(record);
  publish_.pollEnded(record);
}

}  // namespace z70
