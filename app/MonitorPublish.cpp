/*
 * Ties a monitoring run to the publishing thread and keeps the publishing options in the settings.
 * startRun reads the options, collects the polled radios' names and starts the thread under a new
 * run number; pollEnded feeds it and endRun stops it. The thread's reports return through
 * publishRefused and publishNews, which ignore a report that carries another run's number or comes
 * when nothing is being published. Options accepted in the dialog are only stored, so they take
 * effect when the next run starts.
 */
#include "app/MonitorPublish.h"

#include "app/ProgramVersion.h"
#include "app/PublishDialog.h"
#include "app/RadioList.h"
#include "platform/Dialogs.h"
#include "serial/PortWindow.h"

namespace z70 {

namespace {

// The settings key below the brand's that holds the options, and its values.
constexpr const char* kPublishKey = "\\Publish";
constexpr const char* kBroker = "Broker";
constexpr const char* kTopic = "Topic";
constexpr const char* kCredentials = "Credentials";
constexpr const char* kCaFile = "CaFile";
constexpr const char* kMetrics = "Metrics";

constexpr const char* kPublishing = "Publishing";
constexpr const char* kBrokerAway = "Broker away";

}  // namespace

TpublishOptions loadPublishOptions(const SettingsKey& key) {
  TpublishOptions o;
  o.mqttUrl = key.readString(kBroker);
  o.mqttTopic = key.readString(kTopic);
  o.mqttCredentials = key.readString(kCredentials);
  o.mqttCaFile = key.readString(kCaFile);
  o.metricsListen = key.readString(kMetrics);
  return o;
}

bool savePublishOptions(SettingsKey& key, const TpublishOptions& o) {
  // Each write stands before `&& ok`, so one failure does not keep the later values from being
  // written; the result is true only when all five succeeded.
  bool ok = key.writeString(kBroker, o.mqttUrl);
  ok = key.writeString(kTopic, o.mqttTopic) && ok;
  ok = key.writeString(kCredentials, o.mqttCredentials) && ok;
  ok = key.writeString(kCaFile, o.mqttCaFile) && ok;
  return key.writeString(kMetrics, o.metricsListen) && ok;
}

TmonitorPublish::TmonitorPublish(const Window& window, TradioList& list)
    : w_(window), list_(list) {}

// The thread goes first: it says "offline" for a run still publishing.
TmonitorPublish::~TmonitorPublish() = default;

void TmonitorPublish::setParts(TpublishDialog* dialog, UiDispatcher* ui) {
  dialog_ = dialog;
  ui_ = ui;
}

TpublishOptions TmonitorPublish::options() const {
  std::unique_ptr<SettingsKey> key =
      w_.settings.openUserKey(w_.brand.settingsKey + kPublishKey, false);
  return key ? loadPublishOptions(*key) : TpublishOptions{};
}

std::string TmonitorPublish::projectName() const {
  Tproject* project = list_.project();
  // stem() drops the last extension only: "north.v2.prj" gives "north.v2".
  return project && project->hasFile() ? project->fileName().stem().string() : std::string();
}

void TmonitorPublish::startRun() {
  // The number grows even for a run that publishes nothing, so that reports still queued from the
  // run before no longer match.
  ++run_;
  publishing_ = false;
  brokerAway_ = false;
  faultBoxShown_ = false;
  if (!ui_) return;
  TpublishOptions options = this->options();
  options.version = std::string(programVersion());
  TpublishProject project{projectName(), {}, 0, options.version};
  const TpollArray polled = list_.getPollArray();
  // Counts every polled entry, whereas a name is added only for an entry the project has a radio
  // for; there may be fewer names than radios.
  project.radioCount = polled.size();
  if (Tproject* p = list_.project())
    for (const TpollEntry& r : polled)
      if (const Tradio* radio = p->radio(r.radioId))
        project.radioNames[r.radioId] = radio->radioName;
  publishing_ = publishesAnything(options);
  if (!publishing_) return;
  // Made by the first run that publishes, then reused by later runs under their own numbers.
  if (!thread_) thread_ = std::make_unique<TpublishThread>(*ui_, *this);
  thread_->start(run_, std::move(options), std::move(project));
}

void TmonitorPublish::pollEnded(const TpollRecord& poll) {
  if (publishing_ && thread_) thread_->polled(poll);
}

void TmonitorPublish::endRun() {
  if (publishing_ && thread_) thread_->stop();
  publishing_ = false;
  brokerAway_ = false;
}

std::string TmonitorPublish::statusText() const {
  if (!publishing_) return {};
  return brokerAway_ ? kBrokerAway : kPublishing;
}

void TmonitorPublish::showStatus() {
  if (auto* port = w_.comPort) port->showStatus();
}

void TmonitorPublish::publishRefused(uint64_t run, const std::string& text, bool restGoesOn) {
  if (run != run_ || !publishing_) return;
  if (!restGoesOn) {
    // Cleared before the status is refreshed, so statusText is already empty by then and pollEnded
    // hands over no more polls.
    publishing_ = false;
    showStatus();
  }
  w_.dialogs.error(text);
}

void TmonitorPublish::publishNews(uint64_t run, std::vector<TpublishNote> notes, bool brokerAway) {
  if (run != run_ || !publishing_) return;
  const bool changed = brokerAway != brokerAway_;
  brokerAway_ = brokerAway;
  if (changed) showStatus();
  for (const TpublishNote& n : notes) {
    // A broker fault repeats while it lasts: a box for the first of the run, then the status
    // bar alone says it.
    if (!n.fault || faultBoxShown_) continue;
    // Set before the box opens, so that news handled while it is open cannot bring up a second
    // one.
    faultBoxShown_ = true;
    w_.dialogs.error(n.text);
  }
}

void TmonitorPublish::publishClick() {
  if (!dialog_) return;
  dialog_->edit(options(), projectName(), [this](const TpublishOptions& accepted) {
    std::unique_ptr<SettingsKey> key =
        w_.settings.openUserKey(w_.brand.settingsKey + kPublishKey, true);
    if (!key || !savePublishOptions(*key, accepted))
      w_.dialogs.error("The publishing options could not be stored.");
  });
}

}  // namespace z70
