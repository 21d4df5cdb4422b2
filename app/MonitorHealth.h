#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/BrandProfile.h"
#include "app/MainWindowServices.h"
#include "app/RadioList.h"
#include "health/HistoryCsv.h"
#include "health/NetworkHealth.h"
#include "health/RunTree.h"
#include "link/PollRecord.h"
#include "platform/Controls.h"

namespace z70 {

class Dialogs;
class SettingsStore;
class TradioList;
class ThistoryWindow;
class ThealthLimitsDialog;

// The network's health as the main window shows it while monitoring: the statistics and the
// history of every poll (kept by TnetworkHealth), the "OK %" and "ms" columns, rows past a
// limit coloured and explained, the status bar's cycle summary, the CSV export, the CSV file
// each poll is appended to, the history windows it feeds, and the last run's group tree kept
// for the site report. UI thread only.
class TmonitorHealth : public TradioRenumbering {
 public:
  // What the health part uses of the main window: the summary line under the list (and the
  // alignment that makes room for it), "&Append Polls to CSV File..." it ticks, and the
  // settings its limits are kept in.
  struct Window {
    TwindowGeometry& geometry;
    Dialogs& dialogs;
    SettingsStore& settings;
    const TbrandProfile& brand;
    Label& healthSummary;
    MenuItem* appendPolls;
  };

  TmonitorHealth(const Window& window, TradioList& list);
  TmonitorHealth(const TmonitorHealth&) = delete;
  TmonitorHealth& operator=(const TmonitorHealth&) = delete;

  // The windows this part drives (the program makes them; null: none).
  void setWindows(ThistoryWindow* radioHistory, ThistoryWindow* overview,
                  ThealthLimitsDialog* limits);

  // A run starts: statistics and history start empty, the limits are read from the settings.
  void startRun();
  // The run is ending, its tree still shown: the summary leaves the status bar; the history
  // stays for export, the tree as a value for the site report.
  void endRun();
  // A poll has ended (after its row was marked).
  void pollEnded(const TpollRecord& poll);
  // A radio took another ID.
  void radioRenumbered(int32_t from, int32_t to) override;
  // Dialling entry `entry` reached the radio `answered` (another ID): the entry is an alias,
  // and its history is that radio's.
  void aliasAnswered(int32_t entry, int32_t answered) { aliases_[entry] = answered; }
  // The radio whose history an entry shows: the one that answers for it, else itself.
  int32_t answeringRadio(int32_t entry) const {
    const auto it = aliases_.find(entry);
    return it == aliases_.end() ? entry : it->second;
  }

  // ---- Menu commands
  void exportHistoryClick();
  void appendPollsClick();
  void healthLimitsClick();
  // The current radio's history window (also a double-click on a row).
  void radioHistoryClick();
  void rssiOverviewClick();

  const TnetworkHealth& health() const { return health_; }
  const TcsvAppender& appender() const { return appender_; }
  // The group tree of the last run that polled, as its last poll left it (while a run polls,
  // the tree as it stands); none before a run of this session has polled.
  std::optional<TrunTree> lastRunTree() const;

  // Row colours: a reading past its limit, and a radio that stopped answering.
  static constexpr std::uint32_t kPastLimitColour = 0xFFE699;
  static constexpr std::uint32_t kSilentColour = 0xF4B6B6;
  // The columns this part fills, as sub-items of a row (after RSSI, V, degrees, Last Poll).
  static constexpr size_t kSuccessColumn = 5;
  static constexpr size_t kResponseColumn = 6;

 private:
  // The radio's project name in UTF-8, for the CSV files.
  std::string nameOf(int32_t radioId) const;
  void showRow(int32_t radioId, const std::string& failure);
  // Entries that another radio answered for in this run: entry ID -> answering ID.
  std::map<int32_t, int32_t> aliases_;
  void loadLimits();
  // The line under the list and tree; empty hides it.
  void showSummary(const std::string& text);

  Window w_;
  TradioList& list_;
  TnetworkHealth health_;
  TcsvAppender appender_;
  ThistoryWindow* radioHistory_ = nullptr;
  ThistoryWindow* overview_ = nullptr;
  ThealthLimitsDialog* limitsDialog_ = nullptr;
  bool running_ = false;
  std::optional<int64_t> lastPollMs_;  // the running run's last poll
  std::optional<TrunTree> keptTree_;
};

}  // namespace z70
