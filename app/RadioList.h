#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/LastPollText.h"
#include "health/RunTree.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "project/Project.h"
#include "radio/PanelProject.h"
#include "radio/ParmEditor.h"
#include "radio/ParmPanel.h"
#include "radio/RadioParms.h"

namespace z70 {

class Dialogs;

// Where the monitoring records of a radio follow it when the list renumbers it (the network's
// health, TmonitorHealth). UI thread only.
class TradioRenumbering {
 public:
  virtual void radioRenumbered(int32_t from, int32_t to) = 0;

 protected:
  ~TradioRenumbering() = default;
};

// The radio list (`activeGroup`) and the group tree (`allGroups`) over the open project: one
// row per radio, the current radio the panel shows, the commands on the list (select, New /
// Save Radio, Delete), and what the parameter panel needs of the project (TpanelProject:
// incoming values of a radio, the current radio, the write of a project radio). The project
// itself belongs to the project commands, which hand it over with setProject. UI thread only.
class TradioList : public TpanelProject {
 public:
  // What the list uses of the main window: the list and the tree it fills, the panel that
  // shows the current radio, the commands a delete stops or closes, and the health records a
  // renumbered radio keeps.
  struct Window {
    Dialogs& dialogs;
    const Clock& clock;
    const std::uint8_t& configMode;
    TparmPanel& panel;
    TparmEditor& parmEditor;
    TradioParms& radioParms;
    ListView& activeGroup;
    TreeView& allGroups;
    Button& cancel;
    MenuItem* autoDiscovery;
    MenuItem* projectClose;
    TradioRenumbering& monitorHealth;
  };

  explicit TradioList(const Window& window);
  TradioList(const TradioList&) = delete;
  TradioList& operator=(const TradioList&) = delete;

  // The project whose radios the list shows (null: none). Rows are made for the radios it
  // holds, in ID order; the current radio is cleared. Call with null before the project goes.
  void setProject(Tproject* project);
  Tproject* project() const { return project_; }

  // ---- The list's commands
  // A mouse button pressed over the list: row under the pointer, or -1.
  void activeGroupMouseDown(int row);
  // Makes the radio of currentListItem the current radio.
  void selectListedRadio();
  // Creates a radio with the ID given, or with the first free one for -1; it becomes current.
  // Null when the project has no room.
  Tradio* addRadio(std::int32_t id);
  // "New &Radio": a new radio; "Save Radio": saves the current radio. The save may be refused
  // (its message is shown); the caption then stays "Save Radio".
  void newRadioClick();
  // "&Delete": the radio of the highlighted row (the keyboard moves the highlight without
  // selecting) and its section go, after a question naming it.
  void Delete1Click();
  // After a project was opened: the first master becomes current (else the last row).
  void selectFirstMaster();
  // Asks "Radio configuration changes made, save them?" when the current radio has unsaved
  // changes and saves on Yes; offerCancel adds Cancel to the question. False when the caller
  // must stop: the save was refused, could not run while a read fills the panel (said so), or
  // Cancel was chosen. The edits stay in the panel then.
  bool askToSaveChanges(bool offerCancel = false);
  // A transfer has ended (however it ended): the replies kept back reach the file, radio
  // controls locked while an unnamed radio was read are given back, and the next write loads
  // its radio from the project again.
  void transferEnded();

  // ---- Monitoring
  // A monitoring run starts: the "Last Poll" texts count its day from now, and the project's
  // masters become the roots of the group tree.
  void startMonitorRun();
  // The poll mark of the first row whose ID is radioID: state image 11 when the poll
  // succeeded, else 10 with the reason as the row's hint.
  void markPolled(int32_t radioID, bool succeeded, const std::string& problem);
  // The health of the first row whose ID is radioID: the texts of sub-items (column, text),
  // a background for a radio past a limit (none: the list's own) and the row's hint.
  void showHealth(int32_t radioID, const std::vector<std::pair<size_t, std::string>>& columns,
                  std::optional<std::uint32_t> background, const std::string& hint);
  // A column's header was clicked: the rows are sorted by its values, numbers as numbers and
  // empty cells last; the same column again reverses the order. The current row stays current.
  void sortByColumn(int column);
  // The group tree empties and every radio forgets its entry in it.
  void forgetTree();
  // The group tree as it stands, in drawing order: which radio hangs under which.
  std::vector<TrunTreeNode> treeNodes() const;

  Tradio* currentRadioEntry() const { return currentRadio_; }
  // The radios of the selected rows: the current radio first, then those added to the
  // selection (Ctrl+click) in the order they were added.
  std::vector<Tradio*> selectedRadios() const;
  int currentListItem() const { return currentListItem_; }
  Tradio* radioOfRow(int row) const;
  // The first row showing this ID; -1 when none does.
  int rowOfID(int32_t radioID) const;
  int rowOf(const Tradio* radio) const;

  // ---- TpanelProject
  bool storeValue(int32_t parmNo, int32_t value, const std::string& text) override;
  void discoverRadioName(int32_t radioID, const std::string& text, int32_t detectedType) override;
  void rejectRadioID(const std::string& text) override;
  std::optional<TpollEntry> currentRadio() const override;
  bool listShowsRadioID(int32_t radioID) const override;
  void renumberRadio() override;
  bool saveRenumberedRadio() override;
  void setCurrentRadioName(const std::string& name) override;
  void setCurrentRadioType(int32_t type) override;
  void showRadioMode(int32_t position) override;
  void setTreeImage(int32_t image) override;
  void selectRadioForWrite(int32_t radioID) override;
  TpollArray getPollArray() const override;
  std::array<std::string, blockedFrequencyCount> readBlockedValues() const override;
  std::vector<std::string> storedValueProblems(int32_t radioID) const override;
  std::optional<TradioSettings> storedSettings(int32_t radioID) const override;

  // The state image of a row that answers (or was never polled), and of one whose last poll
  // failed.
  static constexpr int kNormalState = 11;
  static constexpr int kFailedState = 10;

 private:
  bool discovering() const;
  static ListView::Item rowFor(Tradio& radio);
  void appendRow(Tradio& radio);
  void setCurrent(Tradio* radio);
  void setRowImage(Tradio* radio, int image);
  void setRowState(Tradio* radio, int state);
  void placeUnderMaster(int32_t masterID);
  // Saves the current radio from the panel (renumbering and its section in one write); the
  // refusal is shown and false returned. Its row follows, and so do its monitoring records.
  bool saveCurrentRadio();
  // Sub-item `column` (1 RSSI, 2 V, 3 degrees, 4 Last Poll) of a radio's row.
  void setMonitorColumn(Tradio* radio, size_t column, const std::string& text);
  // Shows a failed write once; the same failure again (key by key during a read) stays quiet
  // until a write succeeds.
  void report(const TprojectResult& result);

  Window w_;
  Tproject* project_ = nullptr;
  Tradio* currentRadio_ = nullptr;
  int currentListItem_ = -1;
  std::map<const Tradio*, TreeView::Node*> nodes_;
  // The radio incoming values belong to (parmRadioID); none after a reply that is no ID.
  std::optional<int32_t> parmRadioID_;
  int32_t lastMasterID_ = 0;
  bool controlsLockedByRead_ = false;
  std::string lastFailure_;
  SystemLocaleFormat locale_;
  TlastPollText lastPoll_;
  ListView::SortMark sort_;
};

}  // namespace z70
