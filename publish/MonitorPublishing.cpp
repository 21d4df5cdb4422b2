#include "publish/MonitorPublishing.h"

#include "publish/RadioState.h"

namespace z70 {

namespace {

// Statistics only: the history lives in the CSV file, not in memory, for an unattended run.
constexpr size_t kHistoryKept = 1;

}  // namespace

std::string defaultTopicPrefix(const std::string& projectName) {
  std::string name = projectName.empty() ? std::string("project") : projectName;
  for (char& c : name)
    if (c == '+' || c == '#' || c == '/') c = '_';
  return "z70/" + name;
}

TmonitorPublishing::TmonitorPublishing(TpublishOptions options, TpublishProject project)
    : options_(std::move(options)),
      project_(std::move(project)),
      health_(kHistoryKept),
      board_(project_.name, project_.version) {
  for (const auto& [id, name] : project_.radioNames) board_.setName(id, name);
}

TmonitorPublishing::~TmonitorPublishing() {
  stop();
}

bool TmonitorPublishing::publishing() const {
  return !options_.appendCsv.empty() || !options_.metricsListen.empty() ||
         !options_.mqttUrl.empty();
}

std::string TmonitorPublishing::start() {
  health_.startRun();
  TmqttSettings mqtt;
  TlistenAddress listen;
  // Every option is checked before anything starts.
  if (!options_.metricsListen.empty())
    if (std::string e = parseListenAddress(options_.metricsListen, listen); !e.empty()) return e;
  if (!options_.mqttUrl.empty()) {
    if (std::string e = parseBrokerUrl(options_.mqttUrl, mqtt); !e.empty()) return e;
    if (std::string e = loadMqttCredentials(options_.mqttCredentials, mqtt); !e.empty()) return e;
    mqtt.caFile = options_.mqttCaFile;
    if (!mqtt.caFile.empty() && !mqtt.tls)
      return "A CA file is for an mqtts:// broker; " + options_.mqttUrl + " is not one.";
    mqtt.topicPrefix =
        options_.mqttTopic.empty() ? defaultTopicPrefix(project_.name) : options_.mqttTopic;
    if (mqtt.topicPrefix.find_first_of("+#") != std::string::npos)
      return "The topic prefix \"" + mqtt.topicPrefix + "\" holds a wildcard (+ or #).";
    while (!mqtt.topicPrefix.empty() && mqtt.topicPrefix.back() == '/') mqtt.topicPrefix.pop_back();
    mqtt.queueLimit = options_.mqttQueueLimit;
  }
  if (!options_.appendCsv.empty())
    if (std::string e = csv_.open(options_.appendCsv); !e.empty()) return e;
  if (!options_.metricsListen.empty()) {
    server_ = std::make_unique<TmetricsServer>(board_);
    if (std::string e = server_->start(listen); !e.empty()) {
      server_.reset();
      csv_.close();
      return e;
    }
  }
  if (!options_.mqttUrl.empty()) {
    mqtt_ = std::make_unique<TmqttPublisher>(mqtt);
    if (std::string e = mqtt_->start(); !e.empty()) {
      mqtt_.reset();
      server_.reset();
      csv_.close();
      return e;
    }
  }
  cycleStart_ = std::chrono::steady_clock::now();
  return {};
}

std::string TmonitorPublishing::nameOf(int32_t radioId) const {
  const auto it = project_.radioNames.find(radioId);
  return it == project_.radioNames.end() ? std::string() : it->second;
}

void TmonitorPublishing::polled(const TpollRecord& poll) {
  const TradioStats& stats = health_.record(poll);
  const ThistorySample sample = sampleOf(poll);
  const std::string name = nameOf(poll.radioId);
  if (csv_.isOpen()) {
    const TappendResult appended = csv_.append(sample, name);
    if (!appended) {
      notes_.push_back({true, appended.failure + " The polls are no longer appended to it."});
      csv_.close();
    } else if (!appended.restarted.empty()) {
      notes_.push_back({false, appended.restarted});
    }
  }
  board_.polled(poll.radioId, stats, poll.answered);
  if (mqtt_) mqtt_->publishRadio(poll.radioId, radioStateJson(sample, name, stats));

  // A cycle has run when every radio of the list was polled once since it began.
  inCycle_.insert(poll.radioId);
  if (project_.radioCount > 0 && inCycle_.size() >= project_.radioCount) {
    const auto now = std::chrono::steady_clock::now();
    board_.cycleEnded(std::chrono::duration<double>(now - cycleStart_).count());
    cycleStart_ = now;
    inCycle_.clear();
    service_.status(health_.cycleSummary());
    if (!firstCycleDone_) {
      firstCycleDone_ = true;
      service_.ready();
    }
  }
  service_.alive();
}

std::vector<TpublishNote> TmonitorPublishing::takeNotes() {
  std::vector<TpublishNote> out;
  out.swap(notes_);
  if (mqtt_)
    for (TpublishNote& n : mqtt_->takeNotes()) out.push_back(std::move(n));
  return out;
}

void TmonitorPublishing::stop() {
  if (mqtt_) mqtt_->stop();
  if (server_) server_->stop();
  csv_.close();
}

}  // namespace z70
