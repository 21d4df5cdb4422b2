#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/ChangeJournal.h"
#include "link/NetworkChange.h"
#include "link/NetworkPlan.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/UiDispatcher.h"
#include "radio/RadioSettings.h"

namespace z70 {

class Tproject;

// What a copy is made of, taken when the command starts: the radio copied from (the current
// one) with its project settings, the radios copied to in the order they were selected, and the
// group tree of the last monitoring run for the order of a shared setting.
struct TcopySource {
  std::string projectFile;
  std::int32_t fromId = 0;
  std::string fromName;
  TradioSettings from;
  struct Target {
    std::int32_t radioId = 0;
    std::string name;
    TradioSettings stored;  // what the project holds for it
  };
  std::vector<Target> targets;
  // The local master and the project's radios as the last poll found them; none: no run yet.
  std::optional<std::int32_t> masterId;
  std::vector<TplanRadio> tree;
};

// The settings a whole group must share: a radio that differs in one is cut off.
bool isSharedParm(std::int32_t parmNo);
// The parameters a copy offers, in the panel's order: those a comparison shows, which leave
// out the Radio ID (no two radios of a group may share it).
const std::vector<std::int32_t>& copyableParms();

// What a copy will do.
struct TcopyPlan {
  std::map<std::int32_t, std::string> values;  // parameter -> the text written
  TnetworkPlan plan;  // the targets' order (the master, if a target, last) and those by hand
  bool treeOrder = false;  // ordered along the group tree (a shared setting is among them)
  std::string problem;     // why there is no plan; empty when there is
  bool operator==(const TcopyPlan&) const = default;
};

namespace copytext {
inline constexpr const char* kFewerThanTwo =
    "Select the radio to copy from and one or more radios to copy to: the current radio is "
    "copied from, Ctrl+click adds the radios to copy to.";
inline constexpr const char* kNothingTicked = "Tick at least one parameter to copy.";
inline constexpr const char* kNoTree =
    "A shared setting (Group ID, Security ID, RF Band, ...) must be changed along the group "
    "tree, farthest radio first: monitor the network once, then copy.";
inline constexpr const char* kNoLink =
    "The program cannot reach the radios for a copy: no radio link is connected to this command.";
}  // namespace copytext

// The plan for copying the ticked parameters: the source's values; the order of the group tree
// when a shared setting is among them (radios behind a repeater before it, the master last),
// else the order of selection. Plain function; any thread.
TcopyPlan planCopy(const TcopySource& source, const std::vector<std::int32_t>& ticked);

// "<project>.copy.json": a copy's own journal, apart from a network change's.
std::string copyJournalPathFor(const std::string& projectFile);

// One radio's row of the result table.
struct TcopyResultRow {
  std::string radio;     // "Tank (2)"
  std::string before;    // "Retries 20; Parity None"
  std::string after;     // "Retries 5; Parity Even"
  std::string verified;  // "yes", "no: refused the write", "not reachable: ..."
  bool operator==(const TcopyResultRow&) const = default;
};
std::vector<TcopyResultRow> copyResultRows(const TcopySource& source,
                                           const TchangeJournal& journal);
// Before Copy: the rows in the plan's order, "before" what the project holds.
std::vector<TcopyResultRow> plannedRows(const TcopySource& source, const TcopyPlan& plan);

// "Copy Settings to Radios": the current radio's parameters with tick boxes, the other selected
// radios as targets; "Copy" writes each target's settings with the ticked values as one
// snapshot, reads them back, stores and restarts the radio (a network change over these radios,
// journalled beside the project), saves what the radios took in the project and shows a table
// (radio, before, after, verified). The radios are reached through the TchangeRadios given, on
// the UI thread: each of its calls is one whole transfer, and the window's events are handled
// between radios so Cancel is seen. UI thread only.
class TcopySettingsDialog : public Form, private TchangeProgress {
 public:
  // radios: the program's link to the radios; null until one is connected (Copy says so).
  TcopySettingsDialog(Dialogs& dialogs, UiDispatcher& ui, TchangeRadios* radios);

  void setRadios(TchangeRadios* radios) { radios_ = radios; }
  // Shows the dialog for the source (modal where a view runs it); fewer than two radios are
  // refused with a message (false). The project takes the values copied: it must stay open
  // while the dialog is.
  bool open(TcopySource source, Tproject* project);

  Label fromText{"fromText"};
  Label toText{"toText"};
  // One per copyable parameter, in copyableParms() order; the caption names the value.
  std::deque<CheckBox> parms;
  Label orderText{"orderText"};  // the order the radios will be changed in
  ListView results{"results"};   // radio, before, after, verified
  Button copy{"copy"};           // "&Copy": writes the targets
  Button cancel{"cancel"};       // "Cancel" while copying, "Close" otherwise

  std::vector<std::int32_t> ticked() const;
  void copyClick();
  void cancelClick();
  bool copying() const { return copying_; }
  const std::optional<TchangeJournal>& journal() const { return journal_; }
  const TchangeResult& lastResult() const { return lastResult_; }

 private:
  void stepped(const TchangeJournal& journal, std::int32_t radioId) override;
  bool cancelRequested() override;
  void showResults(const TchangeJournal& journal);
  void showRows(const std::vector<TcopyResultRow>& rows);
  // A tick changed: the plan as it stands.
  void showPlanned();
  void showOrder();
  void saveToProject(const TchangeJournal& journal);

  Dialogs& dialogs_;
  UiDispatcher& ui_;
  TchangeRadios* radios_;
  Tproject* project_ = nullptr;
  TcopySource source_;
  std::optional<TchangeJournal> journal_;
  TchangeResult lastResult_;
  bool copying_ = false;
  bool cancelled_ = false;
};

}  // namespace z70
