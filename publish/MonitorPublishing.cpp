/*
 * Fans each poll of a run out to a CSV file, a metrics board and an MQTT broker, and reports
 * progress to systemd. The option texts are first turned into a plan without starting anything;
 * start() then carries the plan out and undoes the earlier steps when a later one fails. Each poll
 * updates the statistics first, because the board, the broker message and the cycle summary are
 * built from them. A set of radio ids tells when a cycle is complete. Problems met on the way
 * become notes that the owner collects with takeNotes().
 */
#include "publish/MonitorPublishing.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "publish/RadioState.h"

namespace z70 {

namespace {

// Statistics only: the history lives in the CSV file, not in memory, for an unattended run.
constexpr size_t kHistoryKept = 1;

}  // namespace

// A slash would add a topic level, so it is replaced like the wildcards: "a/b+c" gives
// "z70/a_b_c". An empty name gives "z70/project".
std::string defaultTopicPrefix(const std::string& projectName) {
  std::string name = projectName.empty() ? std::string("project") : projectName;
  for (char& c : name)
    if (c == '+' || c == '#' || c == '/') c = '_';
  return "z70/" + name;
}

// board_ is built from the member project_, since the parameter has been moved from by then; this
// relies on project_ being declared before board_ in the class.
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

bool publishesAnything(const TpublishOptions& options) {
  return !options.appendCsv.empty() || !options.metricsListen.empty() || !options.mqttUrl.empty();
}

bool TmonitorPublishing::publishing() const {
  return publishesAnything(options_);
}

TpublishProblem readPublishOptions(const TpublishOptions& options, const std::string& projectName,
                                   TpublishPlan& plan) {
  const auto problem = [](TpublishField field, std::string text) {
    return TpublishProblem{field, std::move(text)};
  };
  if (!options.mqttUrl.empty()) {
    TmqttSettings& mqtt = plan.mqtt;
    if (std::string e = parseBrokerUrl(options.mqttUrl, mqtt); !e.empty())
      return problem(TpublishField::Broker, e);
    mqtt.topicPrefix =
        options.mqttTopic.empty() ? defaultTopicPrefix(projectName) : options.mqttTopic;
    if (mqtt.topicPrefix.find_first_of("+#") != std::string::npos)
      return problem(TpublishField::Topic,
                     "The topic prefix \"" + mqtt.topicPrefix + "\" holds a wildcard (+ or #).");
    while (!mqtt.topicPrefix.empty() && mqtt.topicPrefix.back() == '/') mqtt.topicPrefix.pop_back();
    // Topics are built as prefix + "/radio/<id>", so trailing slashes go first: "z70/site//"
    // becomes "z70/site", while "/" shrinks to nothing and is refused here.
    if (mqtt.topicPrefix.empty())
      return problem(TpublishField::Topic, "The topic prefix \"" + options.mqttTopic +
                                               "\" leaves no topic: give a name such as z70/site.");
    // These checks need mqtt.tls, which parseBrokerUrl has set above.
    mqtt.caFile = options.mqttCaFile;
    if (!mqtt.caFile.empty() && !mqtt.tls)
      return problem(TpublishField::CaFile,
                     "A CA file is for an mqtts:// broker; " + options.mqttUrl + " is not one.");
    if (!mqtt.caFile.empty() && ::access(mqtt.caFile.c_str(), R_OK) != 0)
      return problem(TpublishField::CaFile,
                     "Cannot read the CA file " + mqtt.caFile + ": " + std::strerror(errno) + ".");
    if (std::string e = loadMqttCredentials(options.mqttCredentials, mqtt); !e.empty())
      return problem(TpublishField::Credentials, e);
    mqtt.queueLimit = options.mqttQueueLimit;
  }
  if (!options.metricsListen.empty())
    if (std::string e = parseListenAddress(options.metricsListen, plan.listen); !e.empty())
      return problem(TpublishField::Metrics, e);
  return {};
}

TpublishProblem TmonitorPublishing::start() {
  health_.startRun();
  TpublishPlan plan;
  // Every option is checked before anything starts.
  if (TpublishProblem p = readPublishOptions(options_, project_.name, plan)) return p;
  if (!options_.appendCsv.empty())
    if (std::string e = csv_.open(options_.appendCsv); !e.empty()) return {TpublishField::Csv, e};
  if (!options_.metricsListen.empty()) {
    server_ = std::make_unique<TmetricsServer>(board_);
    if (std::string e = server_->start(plan.listen); !e.empty()) {
      // A failed start must leave nothing open, so each failure branch releases what the steps
      // before it acquired.
      server_.reset();
      csv_.close();
      return {TpublishField::Metrics, e};
    }
  }
  if (!options_.mqttUrl.empty()) {
    mqtt_ = std::make_unique<TmqttPublisher>(plan.mqtt);
    if (std::string e = mqtt_->start(); !e.empty()) {
      mqtt_.reset();
      server_.reset();
      csv_.close();
      return {TpublishField::Broker, e};
    }
  }
  // Taken last, so that the first cycle's duration does not include the set-up above.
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
    // A failed append closes the file, so isOpen() is false from the next poll on: the failure is
    // noted once and the other outputs carry on.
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
  // Repeated polls of one radio count once: with radioCount 3, the polls 5, 7, 5, 9 end the cycle
  // at the fourth. A radioCount of 0 ends no cycle, so neither the status nor ready() is sent.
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
  // The swap leaves notes_ empty, so each note is handed over once. The publisher's notes follow
  // this object's own, whatever order they arose in.
  out.swap(notes_);
  if (mqtt_)
    for (TpublishNote& n : mqtt_->takeNotes()) out.push_back(std::move(n));
  return out;
}

void TmonitorPublishing::stop() {
  // The objects are kept after stopping, so mqtt() stays usable. The destructor calls stop()
  // again, which the publisher answers by returning at once.
  if (mqtt_) mqtt_->stop();
  if (server_) server_->stop();
  csv_.close();
}

}  // namespace z70
