/*
 * Turns each finished poll into what the user sees: the row's colour and hint, the summary line, a
 * sample in an open CSV file and news for the history windows. startRun resets the run's state,
 * pollEnded records into health_ and then updates the displays from it, and endRun keeps the
 * list's tree for lastRunTree. The menu handlers draw on the same health_ and list_ to export the
 * history, edit the limits or fill the history windows.
 */
#include "app/MonitorHealth.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/HealthLimitsDialog.h"
#include "app/HistoryWindow.h"
#include "app/ProjectTexts.h"
#include "app/RadioList.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"

namespace z70 {

namespace {

// A regular file at the path (a device such as /dev/full or a folder is no file to ask about).
bool isExistingFile(const std::string& path) {
  // The error_code overload does not throw for a path that cannot be examined: that counts as no
  // file, and the user is not asked.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The settings key below the brand's that holds the limits.
constexpr const char* kLimitsKey = "\\Health";
constexpr const char* kCsvFilter = "CSV Files (*.csv)|*.csv";

std::string percentText(double percent) {
  char buf[16];
  // Whole percent while it is one, else one decimal: "100", "97.5".
  if (percent == std::floor(percent)) {
    std::snprintf(buf, sizeof buf, "%.0f", percent);
  } else {
    // The decimal is rounded, so a value just below a whole one can look whole: 99.96 gives
    // "100.0".
    std::snprintf(buf, sizeof buf, "%.1f", percent);
  }
  return buf;
}

}  // namespace

TmonitorHealth::TmonitorHealth(const Window& window, TradioList& list) : w_(window), list_(list) {}

// Any of the three may be null: each use tests its pointer first and leaves that window out.
void TmonitorHealth::setWindows(ThistoryWindow* radioHistory, ThistoryWindow* overview,
                                ThealthLimitsDialog* limits) {
  radioHistory_ = radioHistory;
  overview_ = overview;
  limitsDialog_ = limits;
}

void TmonitorHealth::loadLimits() {
  std::unique_ptr<SettingsKey> key =
      w_.settings.openUserKey(w_.brand.settingsKey + kLimitsKey, false);
  // When no key is opened the default limits apply, replacing whatever health_ held before.
  health_.setLimits(key ? loadHealthLimits(*key) : ThealthLimits{});
}

void TmonitorHealth::startRun() {
  loadLimits();
  health_.startRun();
  aliases_.clear();
  running_ = true;
  // Without a poll time, lastRunTree goes on giving the previous run's tree until the first poll
  // of this run ends.
  lastPollMs_.reset();
  showSummary("Waiting for the first poll...");
  for (ThistoryWindow* window : {radioHistory_, overview_})
    if (window) window->historyRestarted();
}

void TmonitorHealth::endRun() {
  // A run that ends without a poll leaves the earlier tree in place, and a second call changes
  // nothing because running_ is already false.
  if (running_ && lastPollMs_) keptTree_ = TrunTree{*lastPollMs_, list_.treeNodes()};
  running_ = false;
  showSummary("");
}

std::optional<TrunTree> TmonitorHealth::lastRunTree() const {
  // During a run the tree is read afresh from the list and stamped with the latest poll's time.
  if (running_ && lastPollMs_) return TrunTree{*lastPollMs_, list_.treeNodes()};
  return keptTree_;
}

void TmonitorHealth::showSummary(const std::string& text) {
  Label& line = w_.healthSummary;
  line.setCaption(text);
  // The line takes room from the list and tree only while it says something.
  if (line.visible() != !text.empty()) {
    line.setVisible(!text.empty());
    w_.geometry.alignControls();
  }
}

std::string TmonitorHealth::nameOf(int32_t radioId) const {
  Tproject* project = list_.project();
  const Tradio* radio = project ? project->radio(radioId) : nullptr;
  return radio ? radio->radioName : std::string();
}

void TmonitorHealth::pollEnded(const TpollRecord& poll) {
  // Recording comes first: the row, the summary and the sample to append are all read back from
  // health_.
  health_.record(poll);
  lastPollMs_ =
      std::chrono::duration_cast<std::chrono::milliseconds>(poll.time.time_since_epoch()).count();
  showRow(poll.radioId, poll.problem);
  showSummary(health_.cycleSummary());
  if (appender_.isOpen()) {
    const ThistorySample& last = health_.history().at(health_.history().size() - 1);
    const TappendResult appended = appender_.append(last, nameOf(poll.radioId));
    // A failed append closes the file and unticks the command, so the error is shown once and not
    // again at every later poll.
    if (!appended) {
      appender_.close();
      w_.appendPolls->setChecked(false);
      w_.dialogs.error(appended.failure + " The polls are no longer appended to it.");
    } else if (!appended.restarted.empty()) {
      w_.dialogs.info(appended.restarted);
    }
  }
  for (ThistoryWindow* window : {radioHistory_, overview_})
    if (window) window->pollsAdded();
}

void TmonitorHealth::showRow(int32_t radioId, const std::string& failure) {
  const TradioStats* stats = health_.stats(radioId);
  if (!stats) return;
  const std::vector<std::string> problems = health_.problems(radioId);
  // The hint is built in order: the poll's failure, the problems, then the learned time-out. A
  // newline goes in only when text stands before it, so the hint never starts with an empty line.
  std::string hint = failure;
  for (const std::string& p : problems) hint += (hint.empty() ? "" : "\n") + p;
  if (stats->learnedTimeoutMs >= 0)
    hint += (hint.empty() ? "" : "\n") +
            ("Reply time-out learned: " + std::to_string(stats->learnedTimeoutMs) + " ms");
  std::optional<std::uint32_t> background;
  // Silence outranks the other problems: with a limit of 3, the third miss in a row gives
  // kSilentColour whatever else is listed. If neither case holds, the background stays unset.
  if (stats->missedInRow >= health_.limits().missedInRow) {
    background = kSilentColour;
  } else if (!problems.empty()) {
    background = kPastLimitColour;
  }
  // A negative response time means there is none to show, so the cell is left blank.
  const std::string ms =
      stats->lastResponseMs < 0 ? std::string() : std::to_string(stats->lastResponseMs);
  list_.showHealth(radioId,
                   {{kSuccessColumn, percentText(stats->successPercent())}, {kResponseColumn, ms}},
                   background, hint);
}

void TmonitorHealth::radioRenumbered(int32_t from, int32_t to) {
  health_.renumber(from, to);
}

void TmonitorHealth::exportHistoryClick() {
  Dialogs& dialogs = w_.dialogs;
  if (health_.history().size() == 0) {
    dialogs.info("There is no monitoring history to export yet: start monitoring first.");
    return;
  }
  const std::string path =
      dialogs.saveFile("Export Monitoring History", kCsvFilter, std::string(), "csv");
  if (path.empty()) return;
  if (isExistingFile(path) &&
      dialogs.warningOkCancel(projectMsg::replaceExisting(path)) != Dialogs::Answer::Ok)
    return;
  const std::string failure = historycsv::exportTo(
      health_.history(), [this](int32_t id) { return nameOf(id); }, path);
  if (!failure.empty()) {
    dialogs.error(failure);
    return;
  }
  dialogs.info(std::to_string(health_.history().size()) + " polls were written to " + path + ".");
}

void TmonitorHealth::appendPollsClick() {
  // The command is a toggle: chosen while a file is open, it closes that file and asks nothing.
  if (appender_.isOpen()) {
    appender_.close();
    w_.appendPolls->setChecked(false);
    return;
  }
  Dialogs& dialogs = w_.dialogs;
  const std::string path =
      dialogs.saveFile("Append Polls to CSV File", kCsvFilter, std::string(), "csv");
  if (path.empty()) return;
  // The file box asks nothing about a file that exists: what happens to it is said here.
  if (isExistingFile(path) && dialogs.warningOkCancel(path + " already exists. Append the polls "
                                                             "to it?") != Dialogs::Answer::Ok)
    return;
  const std::string failure = appender_.open(path);
  if (!failure.empty()) {
    dialogs.error(failure);
    return;
  }
  // Reached only after a successful open, so the tick agrees with appender_.isOpen().
  w_.appendPolls->setChecked(true);
}

void TmonitorHealth::healthLimitsClick() {
  if (!limitsDialog_) return;
  loadLimits();
  // The callback puts the new limits into health_ before storing them, so they take effect even if
  // the store refuses them.
  limitsDialog_->edit(health_.limits(), [this](const ThealthLimits& limits) {
    health_.setLimits(limits);
    std::unique_ptr<SettingsKey> key =
        w_.settings.openUserKey(w_.brand.settingsKey + kLimitsKey, true);
    if (!key || !saveHealthLimits(*key, limits))
      w_.dialogs.error("The limits could not be stored; they hold until the program ends.");
    // Every row polled so far is judged again.
    for (const auto& [id, stats] : health_.allStats()) showRow(id, std::string());
  });
}

void TmonitorHealth::radioHistoryClick() {
  if (!radioHistory_) return;
  const Tradio* radio = list_.currentRadioEntry();
  if (!radio) {
    w_.dialogs.info("Select a radio in the list to see its history.");
    return;
  }
  // An alias entry shows the history of the radio that answers for it.
  const int32_t id = answeringRadio(radio->radioID);
  std::map<int32_t, std::string> names;
  // The selected entry's own name is at hand; for an alias, the answering radio's name is looked
  // up and is empty if the project lacks that radio.
  names[id] = id == radio->radioID ? radio->radioName : nameOf(id);
  radioHistory_->showHistory(id, std::move(names));
}

void TmonitorHealth::rssiOverviewClick() {
  if (!overview_) return;
  std::map<int32_t, std::string> names;
  // Ids 0 to 255 are tried and those without a radio skipped; with no project the map stays empty.
  if (Tproject* project = list_.project())
    for (std::int32_t id = 0; id < 256; ++id)
      if (const Tradio* r = project->radio(id)) names[id] = r->radioName;
  // The -1 takes the place of a radio id, since the overview is not tied to one radio.
  overview_->showHistory(-1, std::move(names));
}

}  // namespace z70
