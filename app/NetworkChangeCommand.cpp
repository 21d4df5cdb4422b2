/*
 * Carries out a network change on behalf of its dialog. choose collects the project's radios, the
 * last run's tree and the journal for the dialog, whose buttons call back into startChange,
 * cancelChange and keepValues. startChange moves the radios into a worker thread that changes them
 * or rolls them back, working on its own copy of the journal. Progress and the result come back as
 * posts to the UI thread, and Cancel goes the other way as an atomic flag. The posts share alive_,
 * which turns false when the command is destroyed, so a late one does nothing.
 */
#include "app/NetworkChangeCommand.h"

#include <chrono>

#include "app/MainWindowServices.h"
#include "app/MonitorHealth.h"
#include "app/ProjectCommands.h"
#include "app/RadioList.h"
#include "link/RadioTransfers.h"
#include "radio/FormValues.h"
#include "project/SharedSettings.h"
#include "radio/FieldNumber.h"
#include "radio/ParmNumbers.h"

namespace z70 {

namespace {

// The worker's reports, posted to the UI thread as values; Cancel comes back as the flag.
class PostedProgress : public TchangeProgress {
 public:
  PostedProgress(UiDispatcher& ui, TnetworkChangeDialog& dialog, std::atomic<bool>& cancel,
                 std::shared_ptr<std::atomic<bool>> alive)
      : ui_(ui), dialog_(dialog), cancel_(cancel), alive_(std::move(alive)) {}
  // Runs on the worker. The journal is copied into the post because the worker goes on changing
  // its own, and alive is tested inside the post, on the UI thread, where the destructor clears
  // it, so the two cannot overlap.
  void stepped(const TchangeJournal& journal, int32_t radioId) override {
    ui_.post([&d = dialog_, alive = alive_, journal, radioId] {
      if (*alive) d.stepped(journal, radioId);
    });
  }
  void polling() override {
    ui_.post([&d = dialog_, alive = alive_] {
      if (*alive) d.polling();
    });
  }
  bool cancelRequested() override { return cancel_.load(); }

 private:
  UiDispatcher& ui_;
  TnetworkChangeDialog& dialog_;
  std::atomic<bool>& cancel_;
  std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace

TnetworkChangeCommand::TnetworkChangeCommand(Window main, Dialogs& dialogs, UiDispatcher& ui)
    : main_(main), dialogs_(dialogs), ui_(ui), dialog_(dialogs, *this) {}

// alive_ turns false before any events are served here, so reports and the result arriving during
// the wait are dropped. The result's post then returns before its own join, which is why the
// thread is joined at the end of this destructor.
TnetworkChangeCommand::~TnetworkChangeCommand() {
  *alive_ = false;
  cancel_.store(true);
  // The worker's radio calls run their link work on this thread: it keeps serving them until
  // the worker stops before its next radio.
  while (worker_.joinable() && !workerDone_.load()) {
    ui_.processEvents();
    // Keeps the wait from spinning at full speed while the worker finishes its radio.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // workerDone_ is set before the worker's last post, so the thread may still be in its closing
  // lines when the loop ends.
  join();
}

void TnetworkChangeCommand::join() {
  if (worker_.joinable()) worker_.join();
}

std::string TnetworkChangeCommand::blockedBecause() const {
  const Tproject* project = main_.projects.currentProject();
  if (!project || !project->hasFile())
    return "Open a project first: a network change works on a project file's radios.";
  // Stays true until the result's post has joined the thread, so the command is also blocked
  // between the worker's end and that post.
  if (running()) return "A network change is running.";
  if (const TradioTransfers* t = main_.transfers; t && (t->isMonitoring() || t->monitorBusy()))
    return "Stop monitoring (or wait for the transfer) first: the change needs the radio link "
           "to itself.";
  return {};
}

void TnetworkChangeCommand::choose() {
  // Shows the running pass again; opening the dialog anew would replace the journal it is
  // following.
  if (running()) {
    dialog_.show();
    return;
  }
  if (const std::string why = blockedBecause(); !why.empty()) {
    dialogs_.error(why);
    return;
  }
  Tproject& project = *main_.projects.currentProject();
  project.flushReplies();
  TnetworkChangeSource source;
  source.projectFile = project.fileName().string();
  source.journalPath = journalPathFor(source.projectFile);
  for (const TpollEntry& e : project.getPollArray()) {
    const TradioSettings s = project.radioSettings(e.radioId);
    const Tradio* r = project.radio(e.radioId);
    // Mode "M", mode "R" and roaming "Y" each set one flag; a setting the project lacks leaves its
    // flag false.
    source.radios.push_back({e.radioId, r ? r->radioName : std::string(), e.radioType,
                             s.text(pnRadioMode).value_or("") == "M",
                             s.text(pnRadioMode).value_or("") == "R",
                             s.text(pnRoaming).value_or("") == "Y"});
  }
  source.lastRun = main_.health.lastRunTree();
  bool missing = false;
  std::string problem;
  source.journal = loadJournal(source.journalPath, &problem, &missing);
  // A missing journal is the ordinary case and stays silent. Only one that exists but cannot be
  // loaded passes its problem to the dialog.
  if (!source.journal && !missing) source.journalProblem = problem;
  dialog_.open(std::move(source));
}

bool TnetworkChangeCommand::startChange(const TchangeJournal& journal,
                                        const std::string& journalPath, bool rollback) {
  // Assigning to a std::thread that is still joinable ends the program, so an earlier worker has
  // to be joined before worker_ is set below.
  join();
  if (const TradioTransfers* t = main_.transfers; t && (t->isMonitoring() || t->monitorBusy())) {
    dialogs_.error("Stop monitoring (or wait for the transfer) first.");
    return false;
  }
  // The text shown when no radios source is set, or when the source returns null without giving a
  // reason.
  std::string problem = "The radio link is not ready for a network change.";
  std::map<int32_t, int32_t> types;
  if (Tproject* project = main_.projects.currentProject())
    for (const TpollEntry& e : project->getPollArray()) types[e.radioId] = e.radioType;
  std::unique_ptr<TchangeRadios> radios =
      radios_ ? radios_->radiosForChange(journal, types, &problem) : nullptr;
  if (!radios) {
    dialogs_.error(problem);
    return false;
  }
  // Both flags are reset before the thread exists; a Cancel left from the last pass would
  // otherwise stop this one at once.
  cancel_.store(false);
  workerDone_.store(false);
  // Comes after the checks that can refuse, so those returns have nothing to switch back on. The
  // result's post enables the commands again.
  main_.commands.mainFormProcsEnable(false);
  // The worker gets its values now and reaches the window only through posts.
  worker_ = std::thread(
      [this, radios = std::move(radios), journal, journalPath, rollback, alive = alive_]() mutable {
        PostedProgress progress(ui_, dialog_, cancel_, alive);
        TnetworkChange change(*radios, progress, journalPath);
        TchangeJournal j = journal;
        const TchangeResult result = rollback ? change.rollback(j) : change.change(j);
        // The radios are destroyed on this thread and before workerDone_ is set, while the
        // destructor's loop would still serve link work they ask for.
        radios.reset();
        workerDone_.store(true);
        ui_.post([this, alive, result, j] {
          if (!*alive) return;
          // Joined first, so running() is false again by the time the dialog shows the result.
          join();
          main_.commands.mainFormProcsEnable(true);
          dialog_.finished(result, j);
        });
      });
  return true;
}

std::string TnetworkChangeCommand::keepValues(
    const std::map<int32_t, std::map<int32_t, std::string>>& values) {
  Tproject* project = main_.projects.currentProject();
  if (!project) return "the project was closed";
  // A project write shows the radio written in the panel, and the panel's name box names the
  // current radio: the current radio's name and fields come back after the writes.
  Tradio* shown = main_.radioList.currentRadioEntry();
  const std::string shownName = shown ? shown->radioName : std::string();
  const std::string nameBox = main_.radioName.text();
  // The problem is only returned at the end, so the panel is restored after a failed write too.
  std::string problem = keepRadioValues(*project, values);
  if (shown && project->radio(shown->radioID) == shown) {
    if (project->radioSectionExists(shown->radioID)) shown->getParms();
    // The box's text and the entry's name were saved separately because they can differ; each goes
    // back to its own place.
    main_.radioName.setText(nameBox);
    main_.radioList.setCurrentRadioName(shownName);
  }
  // The group fields show the shared values as the radios now hold them; the project writes
  // them back when it closes, so they must not keep the old ones.
  if (!values.empty())
    for (const auto& [parm, text] : values.begin()->second)
      main_.formValues.setFormValue(parm, fieldInteger(text).value_or(0), text);
  return problem;
}

}  // namespace z70
