#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

namespace z70 {

// Where and how the states go to an MQTT broker.
struct TmqttSettings {
  std::string host;
  int port = 1883;
  bool tls = false;    // mqtts: the broker's certificate is checked
  std::string caFile;  // empty: the system's CA store
  std::string topicPrefix;
  std::string username;  // empty: none
  std::string password;  // never logged, never stored in settings
  // States kept while the broker is away; beyond it the oldest go.
  size_t queueLimit = 4096;
};

// Reads "mqtt://host[:port]" or "mqtts://host[:port]" (ports 1883 and 8883 by default) into
// host, port and tls. Empty on success, else why the text is no broker address.
std::string parseBrokerUrl(const std::string& url, TmqttSettings& out);

// Where the user name and password come from: a file readable by its owner alone, with lines
// "username=..." and "password=...", or else the environment (Z70_MQTT_USERNAME,
// Z70_MQTT_PASSWORD). Empty on success, else why the file is refused (it is readable by others,
// missing, or holds no user name).
std::string loadMqttCredentials(const std::string& file, TmqttSettings& out);

// A line for the log: fault is set when publishing failed (the broker lost or refused).
struct TpublishNote {
  bool fault = false;
  std::string text;
};

// Publishes each radio's state to PREFIX/radio/<id> (retained, QoS 1) and PREFIX/status
// ("online", retained; the broker says "offline" for us, the last will, when we vanish).
// libmosquitto's own thread keeps the connection, reconnecting with a growing back-off; while
// the broker is away the states wait in a bounded queue (the oldest go first when it is full).
//
// Threads: the owner's thread calls start, publishRadio, takeNotes and stop; libmosquitto's
// thread runs the callbacks. The queue and the notes are shared under a lock.
class TmqttPublisher {
 public:
  explicit TmqttPublisher(TmqttSettings settings);
  ~TmqttPublisher();
  TmqttPublisher(const TmqttPublisher&) = delete;
  TmqttPublisher& operator=(const TmqttPublisher&) = delete;

  // Starts connecting. An unreachable broker is no failure: publishing retries (a note says
  // so). Empty on success, else why publishing cannot start at all (a CA file that cannot be
  // read).
  std::string start();
  // The radio's state as a JSON object.
  void publishRadio(int32_t radioId, const std::string& json);
  // Says "offline" and disconnects (waits up to a few seconds for the broker to take it).
  void stop();

  // What happened since the last call, for the log: the broker lost and found again, states
  // dropped. Each kind of fault is told once per run.
  std::vector<TpublishNote> takeNotes();
  bool connected() const;
  uint64_t dropped() const;
  size_t queued() const;
  std::string brokerText() const;

 private:
  struct Message {
    std::string topic, payload;
  };
  static void onConnect(mosquitto*, void* self, int rc);
  static void onDisconnect(mosquitto*, void* self, int rc);
  static void onPublish(mosquitto*, void* self, int mid);
  // The first connection attempt; a failure sets the time of the next. Owner's thread.
  void tryFirstConnect();
  void connectedNow(int rc);
  void disconnectedNow(int rc);
  // Hands the queued states to libmosquitto. Lock held.
  void flushLocked();
  void note(const std::string& text);

  TmqttSettings settings_;
  mosquitto* mosq_ = nullptr;
  mutable std::mutex mutex_;
  std::deque<Message> queue_;
  std::vector<TpublishNote> notes_;
  bool connected_ = false;
  bool everConnected_ = false;
  bool faultTold_ = false;
  bool dropTold_ = false;
  bool lossTold_ = false;  // since the last connection
  bool stopping_ = false;
  uint64_t dropped_ = 0;
  int offlineMid_ = -1;
  bool offlineDelivered_ = false;
  bool started_ = false;
  // Owner's thread only.
  bool firstConnectPending_ = false;
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::seconds retryDelay_{1};
};

}  // namespace z70
