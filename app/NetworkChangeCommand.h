#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/NetworkChangeDialog.h"
#include "link/NetworkChange.h"
#include "platform/Dialogs.h"
#include "platform/UiDispatcher.h"

namespace z70 {

class Edit;
class TcommandEnabling;
class TformValues;
class TmonitorHealth;
class TprojectCommands;
class TradioList;
class TradioTransfers;

// Gives a network change its radios for one pass: a TchangeRadios the worker thread may call,
// each call one whole transfer. Null: the radios cannot be reached now (why in *problem).
// UI thread; the radios it returns are used on the worker thread only, then destroyed there.
class TchangeRadiosSource {
 public:
  virtual ~TchangeRadiosSource() = default;
  // types: each radio's type as the project knows it.
  virtual std::unique_ptr<TchangeRadios> radiosForChange(const TchangeJournal& journal,
                                                         const std::map<int32_t, int32_t>& types,
                                                         std::string* problem) = 0;
};

// "&Project › Change Network Settings...": takes the open project, the last monitoring run's
// tree and the journal beside the project when chosen, opens the dialog, runs each pass on a
// worker thread of its own (TnetworkChange with the values it got at its start; its reports
// are posted to the UI thread, Cancel reaches it as a flag) and keeps the values in the project
// at the end. While a pass runs the main window's radio commands and monitoring stay off.
//
// Threads: the UI thread, except the worker's body, which touches nothing but its own values,
// the radios it was given, the flag and posts.
class TnetworkChangeCommand : private TnetworkChangeHost {
 public:
  // What the command uses of the main window.
  struct Window {
    TprojectCommands& projects;          // the open project
    TradioTransfers* const& transfers;   // whether monitoring or a transfer holds the link
    TmonitorHealth& health;              // the last monitoring run's tree
    TcommandEnabling& commands;          // the radio commands, off while a pass runs
    TradioList& radioList;               // the current radio, kept across the project writes
    Edit& radioName;                     // the panel's name box
    TformValues& formValues;             // the group fields take the values the radios now hold
  };

  TnetworkChangeCommand(Window main, Dialogs& dialogs, UiDispatcher& ui);
  // Waits for a running pass (it stops before its next radio).
  ~TnetworkChangeCommand() override;

  void setRadiosSource(TchangeRadiosSource* source) { radios_ = source; }
  TnetworkChangeDialog& dialog() { return dialog_; }
  // Why the command cannot start now (no project file, monitoring or a transfer running);
  // empty when it can.
  std::string blockedBecause() const;
  // The menu item's click.
  void choose();
  bool running() const { return worker_.joinable(); }

 private:
  bool startChange(const TchangeJournal& journal, const std::string& journalPath,
                   bool rollback) override;
  void cancelChange() override { cancel_.store(true); }
  std::string keepValues(const std::map<int32_t, std::map<int32_t, std::string>>& values) override;
  void join();

  Window main_;
  Dialogs& dialogs_;
  UiDispatcher& ui_;
  TnetworkChangeDialog dialog_;
  TchangeRadiosSource* radios_ = nullptr;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> workerDone_{true};
  // Shared with posted reports: false once this object is gone, so a late report is dropped.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace z70
