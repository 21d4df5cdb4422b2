#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "health/RunTree.h"
#include "link/ChangeJournal.h"
#include "link/NetworkChange.h"
#include "link/NetworkPlan.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

namespace z70 {

// One radio of the open project as the change sees it, taken when the command starts.
struct TchangeProjectRadio {
  int32_t radioId = 0;
  std::string name;
  int32_t radioType = 0;
  bool isMaster = false;  // radio mode "M" in the project
  bool isRepeater = false;
  bool roaming = false;
  bool operator==(const TchangeProjectRadio&) const = default;
};

// What the command starts from, taken when it is chosen: the project's radios, the tree of the
// last monitoring run (none: no run polled yet) and the journal beside the project.
struct TnetworkChangeSource {
  std::string projectFile;
  std::string journalPath;
  std::vector<TchangeProjectRadio> radios;
  std::optional<TrunTree> lastRun;
  // A journal found beside the project; its phase says whether it is unfinished.
  std::optional<TchangeJournal> journal;
  std::string journalProblem;  // a journal file that could not be read
};

// What the dialog asks of the program: the worker that runs a change or a rollback, and the
// project that keeps the values at the end. UI thread.
class TnetworkChangeHost {
 public:
  virtual ~TnetworkChangeHost() = default;
  // Starts the pass on a worker thread with these values; false (after saying why) when the
  // radios cannot be reached now. The worker reports through the dialog's stepped, polling and
  // finished, on the UI thread.
  virtual bool startChange(const TchangeJournal& journal, const std::string& journalPath,
                           bool rollback) = 0;
  // Cancel: the worker stops before the next radio (resumable).
  virtual void cancelChange() = 0;
  // The values the radios now run with go into the open project and it is saved; empty, else
  // why not.
  virtual std::string keepValues(
      const std::map<int32_t, std::map<int32_t, std::string>>& values) = 0;
};

// "&Project › Change Network Settings...": the user ticks the shared settings to change and
// types their new values (checked by the record rules), sees the plan as a table (the order, the
// master last, the radios to change by hand) before anything is written, starts it, follows its
// progress with Cancel, and ends with the result table. A journal left by an unfinished change
// is offered to resume or to roll back. Toolkit-free; UI thread only.
class TnetworkChangeDialog : public Form {
 public:
  // The settings a user may tick, top to bottom.
  enum Setting : size_t { kGroup, kSecurity, kBand, kRetx, kFlush, kBlocked, kSettings };
  // What the dialog shows.
  enum class Tstage { Values, Planned, Offer, Running, Ended };

  TnetworkChangeDialog(Dialogs& dialogs, TnetworkChangeHost& host);

  // Shows the dialog for the source: the offer to resume or roll back when it holds an
  // unfinished journal, else the boxes.
  void open(TnetworkChangeSource source);

  CheckBox& tick(size_t n) { return ticks_[n]; }
  Edit& value(size_t n) { return values_[n]; }
  Label problems{"problems"};  // why the values cannot be taken
  Label heading{"heading"};    // what the table shows
  ListView table{"table"};     // the plan, then the result
  ProgressBar progress{"progress"};
  Label state{"state"};         // current radio, step N of M, its state
  Button plan{"plan"};          // "&Plan": checks the values and shows the plan
  Button start{"start"};        // "&Start": writes, after the plan was shown
  Button resume{"resume"};      // "&Resume": the unfinished journal's change to its end
  Button rollback{"rollback"};  // "Roll &Back": returns the changed radios
  Button cancel{"cancel"};      // "Cancel": stops a running change, or closes

  Tstage stage() const { return stage_; }
  const std::optional<TchangeJournal>& journal() const { return journal_; }

  void planClick();
  void startClick();
  void resumeClick();
  void rollbackClick();
  void cancelClick();

  // ---- The worker's reports (UI thread)
  void stepped(const TchangeJournal& journal, int32_t radioId);
  void polling();
  void finished(const TchangeResult& result, const TchangeJournal& journal);

  // The assignments the ticked boxes stand for ("Group ID=13"; the blocked frequencies as
  // s30..s41, blanks clearing the rest).
  std::vector<std::string> assignments() const;

 private:
  void showValues();
  void showPlan(const TchangeJournal& journal);
  void showResult(const TchangeJournal& journal);
  void setStage(Tstage stage);
  void run(bool back);
  std::string nameOf(int32_t id) const;
  std::string roleOf(int32_t id) const;
  // The plan's input from the last run's tree; the master's ID, none when the tree shows none.
  std::optional<int32_t> planInput(std::vector<TplanRadio>& radios) const;

  Dialogs& dialogs_;
  TnetworkChangeHost& host_;
  std::array<CheckBox, kSettings> ticks_{CheckBox{"tGroup"}, CheckBox{"tSecurity"},
                                         CheckBox{"tBand"},  CheckBox{"tRetx"},
                                         CheckBox{"tFlush"}, CheckBox{"tBlocked"}};
  std::array<Edit, kSettings> values_{Edit{"vGroup"}, Edit{"vSecurity"}, Edit{"vBand"},
                                      Edit{"vRetx"},  Edit{"vFlush"},    Edit{"vBlocked"}};
  TnetworkChangeSource source_;
  std::optional<TchangeJournal> journal_;
  Tstage stage_ = Tstage::Values;
  bool back_ = false;
  bool cancelAsked_ = false;
};

}  // namespace z70
