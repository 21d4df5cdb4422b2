#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindowServices.h"
#include "link/Exchange.h"
#include "link/ScanRecord.h"
#include "platform/Form.h"
#include "radio/ParmPanel.h"

namespace z70 {

// The scan's texts.
namespace scantext {
inline constexpr const char* kNeedsProject = "Scanning the network needs an open project file.";
inline constexpr const char* kWhileMonitoring =
    "The network cannot be scanned while it is monitored. Stop monitoring first.";
inline constexpr const char* kWhileTransfer =
    "The network cannot be scanned while a transfer runs. Try again when it has finished.";
inline constexpr const char* kNoFreeId =
    "Every radio ID is in the project already: there is no ID to scan.";
inline constexpr const char* kNoneAnswered = "No radio answered the scan.";
inline constexpr const char* kAddWhileBusy =
    "Radios can be added when no transfer or monitoring runs. Try again when it has finished.";
inline constexpr const char* kCaption = "Scan Network";
// "3 radios answered; 244 IDs were dialled." and, for a cancelled scan, what follows.
std::string summary(size_t found, int32_t dialled, bool cancelled);
}  // namespace scantext

class TradioList;
class Tproject;
class TprojectCommands;
class TradioParms;
class TradioTransfers;
class Dialogs;

// The window that offers the radios a network scan found: one row per radio (a check box
// with its ID, then name, type, mode and RSSI), every row ticked, "Add" and "Cancel". It only
// shows and picks; what Add does belongs to its owner. UI thread only.
class TscanResults : public Form {
 public:
  // One offered radio's row; its controls live as long as the window (rows are reused).
  struct Row {
    explicit Row(size_t n);
    CheckBox pick;  // caption: the radio ID
    Label name;
    Label type;
    Label mode;
    Label rssi;
  };
  // The texts of one row, as offered.
  struct Offer {
    int32_t radioId = -1;
    std::string name, type, mode, rssi;
  };

  static constexpr int kRowHeight = 20;
  static constexpr int kVisibleRows = 12;  // more rows scroll

  TscanResults();

  // Fills the rows (all ticked, rows beyond the offers hidden) and the summary.
  void offer(const std::vector<Offer>& offers, const std::string& summary);
  // The IDs of the ticked rows, in row order.
  std::vector<int32_t> pickedIds() const;
  size_t rowCount() const { return shown_; }
  Row& row(size_t i) { return *rows_.at(i); }
  // Every row made so far, shown or not (a view binds each once).
  size_t rowsMade() const { return rows_.size(); }
  // Height of the rows of the current offer.
  int rowsHeight() const { return static_cast<int>(shown_) * kRowHeight; }

  Label summary{"summary"};
  Label hId{"hId"};
  Label hName{"hName"};
  Label hType{"hType"};
  Label hMode{"hMode"};
  Label hRssi{"hRssi"};
  // The scrolling area the rows are placed in; row bounds are relative to it.
  Panel rowsArea{"rowsArea"};
  Button add{"add"};        // "Add": the ticked radios become radios of the project
  Button cancel{"cancel"};  // "Cancel": nothing is added

 private:
  void layOut();

  std::vector<std::unique_ptr<Row>> rows_;
  size_t shown_ = 0;
};

// "Scan &Network...": checks that a scan may run, hands the project's free radio IDs to the
// poll executor, collects the radios that answer and, at the end, offers them in the results
// window; "Add" there creates the ticked radios in the project with their name, type and
// mode. UI thread only.
class TnetworkScan {
 public:
  // What the scan uses of the main window: the project it fills, the panel's name and mode
  // a found radio is saved with, the commands it disables and the poll executor.
  struct Window {
    Dialogs& dialogs;
    TcommandEnabling& enabling;
    const TprojectCommands& projects;
    TparmPanel& panel;
    TradioParms& radioParms;
    TradioTransfers* const& transfers;
  };

  TnetworkScan(const Window& window, TradioList& list);
  TnetworkScan(const TnetworkScan&) = delete;
  TnetworkScan& operator=(const TnetworkScan&) = delete;

  // The menu command: refuses with a message when no project file is open or the link is
  // busy, else starts the scan.
  void scanNetworkClick();
  // The executor's reports (through the main window's link).
  void scanFound(const TscanHit& hit);
  void scanEnded(TlistEnd end, int32_t dialled);
  // The results window's "Add" and "Cancel".
  void addClick();
  void cancelClick();

  TscanResults& results() { return results_; }
  // A scan was started and has not ended yet (its progress counts IDs, not registers).
  bool scanning() const { return scanning_; }
  // The radios found by the scan that runs or ran last.
  const std::vector<TscanHit>& hits() const { return hits_; }

  // The IDs a scan dials: 1 to 254, less those the project holds.
  static std::vector<int32_t> freeIds(const Tproject& project);
  // The radio mode selector's position for a mode reply (first letter "M" master, "S" slave,
  // any other repeater); -1 for no reply.
  static int modePosition(const std::string& modeReply);

 private:
  bool addRadio(const TscanHit& hit);

  Window w_;
  TradioList& list_;
  std::vector<TscanHit> hits_;
  TscanResults results_;
  bool scanning_ = false;
};

}  // namespace z70
