#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "health/HistoryCsv.h"
#include "health/NetworkHealth.h"
#include "link/PollRecord.h"
#include "publish/MetricsBoard.h"
#include "publish/MetricsServer.h"
#include "publish/MqttPublisher.h"
#include "publish/ServiceNotifier.h"

namespace z70 {

// Where a monitoring run's polls go besides the screen; empty fields: not there.
struct TpublishOptions {
  std::string appendCsv;        // file each poll is appended to (the program's CSV rows)
  std::string metricsListen;    // [HOST:]PORT of /metrics
  std::string mqttUrl;          // mqtt://host:port or mqtts://host:port
  std::string mqttTopic;        // topic prefix; empty: z70/<project>
  std::string mqttCaFile;       // mqtts: CA file; empty: the system's store
  std::string mqttCredentials;  // owner-only file; empty: the environment
  size_t mqttQueueLimit = 4096;
  std::string version;  // the program's release, for z70_build_info
};

// The project a run monitors, as publishing names it.
struct TpublishProject {
  std::string name;                           // the project file's name without extension
  std::map<int32_t, std::string> radioNames;  // UTF-8
  size_t radioCount = 0;                      // radios in the poll list: a cycle polls each once
  std::string version;                        // the program's release
};

// Whether the options ask for any output (a CSV file, metrics or a broker).
bool publishesAnything(const TpublishOptions& options);

// Which option a problem is in (the program's Publish dialog names its box, z70cli its flag).
enum class TpublishField { None, Broker, Topic, CaFile, Credentials, Metrics, Csv };

// Why publishing cannot start as asked; field None: nothing is wrong.
struct TpublishProblem {
  TpublishField field = TpublishField::None;
  std::string text;
  explicit operator bool() const { return field != TpublishField::None; }
};

// The options as a run starts them: where the metrics are served and how the broker is reached.
struct TpublishPlan {
  TlistenAddress listen;
  TmqttSettings mqtt;  // with the user name and password read
};

// Reads and checks the options a run's start would use, before anything starts: the broker's
// address, the topic prefix, the CA file, the credentials file (its owner's alone) and the
// metrics address, in that order; the first found wrong is named with its field. The MQTT
// options are looked at only when a broker is given. projectName gives the default prefix.
TpublishProblem readPublishOptions(const TpublishOptions& options, const std::string& projectName,
                                   TpublishPlan& plan);

// The default MQTT topic prefix of a project: "z70/<name>", with the characters a topic may
// not hold (wildcards) replaced.
std::string defaultTopicPrefix(const std::string& projectName);

// Takes each poll of a monitoring run to the CSV file, the metrics, the MQTT broker and
// systemd, as the options ask. One poll at a time on the thread that owns the run (the UI
// thread); the metrics server and libmosquitto run threads of their own.
class TmonitorPublishing {
 public:
  TmonitorPublishing(TpublishOptions options, TpublishProject project);
  ~TmonitorPublishing();
  TmonitorPublishing(const TmonitorPublishing&) = delete;
  TmonitorPublishing& operator=(const TmonitorPublishing&) = delete;

  // Opens the CSV file, binds the metrics port and starts MQTT. None on success, else why not
  // and in which option (bad input: an address, a credentials file others may read, the port in
  // use); nothing is left running then. An unreachable broker is no failure.
  TpublishProblem start();
  void polled(const TpollRecord& poll);
  // Says "offline" to the broker, stops serving.
  void stop();

  // Lines for the log since the last call (a broker lost or found, a file that failed).
  std::vector<TpublishNote> takeNotes();
  // Whether any output is asked for (the status bar's "Publishing").
  bool publishing() const;
  bool firstCycleDone() const { return firstCycleDone_; }
  const TmetricsBoard& board() const { return board_; }
  int metricsPort() const { return server_ ? server_->port() : 0; }
  const TmqttPublisher* mqtt() const { return mqtt_.get(); }

 private:
  std::string nameOf(int32_t radioId) const;

  TpublishOptions options_;
  TpublishProject project_;
  TnetworkHealth health_;
  TcsvAppender csv_;
  TmetricsBoard board_;
  std::unique_ptr<TmetricsServer> server_;
  std::unique_ptr<TmqttPublisher> mqtt_;
  TserviceNotifier service_;
  std::vector<TpublishNote> notes_;
  // The cycle running: the radios polled in it, since when.
  std::set<int32_t> inCycle_;
  std::chrono::steady_clock::time_point cycleStart_{};
  bool firstCycleDone_ = false;
};

}  // namespace z70
