/*
 * Checks the broker address and credentials, then delivers radio states through a bounded queue to
 * libmosquitto. publishRadio() appends a state and, when connected, flushes the queue; otherwise
 * the states wait until the connect callback flushes them. The callbacks run on the library's
 * thread and share the queue, the flags and the notes with the owner's thread under mutex_. A
 * first connection that fails at once is retried by the owner's thread, later ones by the library.
 * stop() sends what is queued and "offline" before it disconnects and destroys the client.
 */
#include "publish/MqttPublisher.h"

#include <mosquitto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace z70 {

namespace {

constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 30;
// Reconnection waits 1 s, then twice as long each time, up to a minute.
constexpr unsigned kRetryFirstSeconds = 1;
constexpr unsigned kRetryMaxSeconds = 60;

// The library's set-up is global to the process, so it runs once however many publishers are made,
// and the clean-up waits for the program's exit.
void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    mosquitto_lib_init();
    std::atexit([] { mosquitto_lib_cleanup(); });
  });
}

std::string mosquittoText(int rc) {
  // MOSQ_ERR_ERRNO means that the cause is in errno, so this must be called before anything else
  // can change errno.
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(rc);
}

}  // namespace

// out is written only after every check has passed, so a refused address leaves it as it was.
std::string parseBrokerUrl(const std::string& url, TmqttSettings& out) {
  const auto refuse = [&url] {
    return "\"" + url + "\" is no broker address: give mqtt://HOST:PORT or mqtts://HOST:PORT";
  };
  std::string rest;
  bool tls = false;
  if (url.rfind("mqtt://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("mqtts://", 0) == 0) {
    rest = url.substr(8);
    tls = true;
  } else {
    return refuse();
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // No user or password in the address: they would show in the process list.
  if (rest.find('@') != std::string::npos)
    return "\"" + url +
           "\": put the user name and password in a credentials file, not in the address";
  int port = tls ? 8883 : 1883;
  std::string host = rest;
  const size_t close = rest.rfind(']');
  const size_t colon = rest.rfind(':');
  // A colon starts a port only if it comes after any closing bracket: in "[::1]:8883" it does,
  // giving port 8883, while in "[::1]" the last colon belongs to the address and the default port
  // stays.
  if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
    host = rest.substr(0, colon);
    const std::string p = rest.substr(colon + 1);
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
    // from_chars must consume the whole text, so an empty port, "18x" and "70000" are all refused.
    if (ec != std::errc() || end != p.data() + p.size() || port < 1 || port > 65535)
      return refuse();
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty() || host.find_first_of("/?# ") != std::string::npos) return refuse();
  out.host = host;
  out.port = port;
  out.tls = tls;
  return {};
}

// With no file named, the environment is read instead; a user name without a password is accepted,
// a password without a user name is not.
std::string loadMqttCredentials(const std::string& file, TmqttSettings& out) {
  if (file.empty()) {
    const char* user = std::getenv("Z70_MQTT_USERNAME");
    const char* password = std::getenv("Z70_MQTT_PASSWORD");
    out.username = user ? user : "";
    out.password = password ? password : "";
    if (out.username.empty() && !out.password.empty())
      return "Z70_MQTT_PASSWORD is set without Z70_MQTT_USERNAME.";
    return {};
  }
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    return "Cannot read the credentials file " + file + ": " + std::strerror(errno) + ".";
  if (!S_ISREG(st.st_mode)) return "The credentials file " + file + " is not a regular file.";
  // Any permission bit for group or others refuses the file: mode 0640 leaves 0040 after the mask,
  // 0600 leaves 0.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return "The credentials file " + file +
           " may be read or changed by others than its owner; it is not used. Make it the "
           "owner's alone: chmod 600 " +
           file;
  std::ifstream in(file);
  if (!in) return "Cannot read the credentials file " + file + ": " + std::strerror(errno) + ".";
  std::string line, user, password;
  while (std::getline(in, line)) {
    // A file with CRLF line ends would otherwise put a carriage return into the password. Both
    // keys are 9 characters long, everything after them is taken as it stands, blanks included,
    // and the last of repeated lines wins.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("username=", 0) == 0) user = line.substr(9);
    if (line.rfind("password=", 0) == 0) password = line.substr(9);
  }
  if (user.empty()) return "The credentials file " + file + " holds no line \"username=...\".";
  out.username = user;
  out.password = password;
  return {};
}

TmqttPublisher::TmqttPublisher(TmqttSettings settings) : settings_(std::move(settings)) {}

TmqttPublisher::~TmqttPublisher() {
  stop();
}

std::string TmqttPublisher::brokerText() const {
  return std::string(settings_.tls ? "mqtts://" : "mqtt://") + settings_.host + ":" +
         std::to_string(settings_.port);
}

std::string TmqttPublisher::start() {
  initLibrary();
  // A null client id lets the library make one up, which it allows only with a clean session
  // (true). "this" comes back as the callbacks' self argument, so the object must outlive the
  // client.
  mosq_ = mosquitto_new(nullptr, true, this);
  if (!mosq_) return "Cannot start MQTT publishing: " + std::string(std::strerror(errno)) + ".";
  mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_connect_callback_set(mosq_, &TmqttPublisher::onConnect);
  mosquitto_disconnect_callback_set(mosq_, &TmqttPublisher::onDisconnect);
  mosquitto_publish_callback_set(mosq_, &TmqttPublisher::onPublish);
  mosquitto_reconnect_delay_set(mosq_, kRetryFirstSeconds, kRetryMaxSeconds, true);
  const std::string statusTopic = settings_.topicPrefix + "/status";
  // The will travels with the connection request, so it has to be set before connecting. 7 is the
  // length of "offline" without its terminator.
  mosquitto_will_set(mosq_, statusTopic.c_str(), 7, "offline", kQos, true);
  if (!settings_.username.empty())
    mosquitto_username_pw_set(mosq_, settings_.username.c_str(),
                              settings_.password.empty() ? nullptr : settings_.password.c_str());
  if (settings_.tls) {
    int rc = MOSQ_ERR_SUCCESS;
    if (settings_.caFile.empty()) {
      rc = mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    } else {
      rc = mosquitto_tls_set(mosq_, settings_.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
    // The client stays allocated on this return; stop(), called by the destructor, destroys it,
    // and started_ being false keeps it from stopping a loop that never ran.
    if (rc != MOSQ_ERR_SUCCESS) return "Cannot set up TLS for MQTT: " + mosquittoText(rc) + ".";
  }
  // libmosquitto's thread waits for a first connection that got under way; a first attempt
  // that failed at once (a refused port) is repeated from publishRadio, with the same back-off.
  const int loop = mosquitto_loop_start(mosq_);
  if (loop != MOSQ_ERR_SUCCESS) return "Cannot start MQTT publishing: " + mosquittoText(loop) + ".";
  started_ = true;
  retryDelay_ = std::chrono::seconds(kRetryFirstSeconds);
  tryFirstConnect();
  return {};
}

void TmqttPublisher::tryFirstConnect() {
  const int rc =
      mosquitto_connect_async(mosq_, settings_.host.c_str(), settings_.port, kKeepAliveSeconds);
  if (rc == MOSQ_ERR_SUCCESS) {
    firstConnectPending_ = false;
    return;
  }
  firstConnectPending_ = true;
  // The waits run 1, 2, 4, 8, 16, 32 and then 60 seconds. They are minimums, as the retry happens
  // only when a later publishRadio() call finds the time reached.
  retryAt_ = std::chrono::steady_clock::now() + retryDelay_;
  retryDelay_ = std::min(retryDelay_ * 2, std::chrono::seconds(kRetryMaxSeconds));
  std::lock_guard lock(mutex_);
  if (!faultTold_) {
    faultTold_ = true;
    notes_.push_back({true, "The MQTT broker " + brokerText() + " cannot be reached (" +
                                mosquittoText(rc) + "); publishing retries."});
  }
}

void TmqttPublisher::publishRadio(int32_t radioId, const std::string& json) {
  // Must come before the lock: tryFirstConnect takes mutex_ itself, and the mutex is not
  // recursive.
  if (firstConnectPending_ && std::chrono::steady_clock::now() >= retryAt_) tryFirstConnect();
  std::lock_guard lock(mutex_);
  queue_.push_back({settings_.topicPrefix + "/radio/" + std::to_string(radioId), json});
  // With a limit of 4096, the 4097th waiting state pushes out the oldest, so the newest are the
  // ones kept. The note is given once until the next connection resets dropTold_.
  if (queue_.size() > settings_.queueLimit) {
    queue_.pop_front();
    ++dropped_;
    if (!dropTold_) {
      dropTold_ = true;
      notes_.push_back({false, "The MQTT broker is away and " +
                                   std::to_string(settings_.queueLimit) +
                                   " states wait for it; the oldest are dropped from now on."});
    }
  }
  if (connected_) flushLocked();
}

void TmqttPublisher::flushLocked() {
  while (!queue_.empty() && mosq_) {
    const Message& m = queue_.front();
    const int rc =
        mosquitto_publish(mosq_, nullptr, m.topic.c_str(), static_cast<int>(m.payload.size()),
                          m.payload.data(), kQos, true);
    // Not taken (the connection just went): it stays first in line.
    if (rc != MOSQ_ERR_SUCCESS) return;
    // The library keeps its own copy of the topic and payload, so the message can go once it has
    // been accepted; m is invalid from here on.
    queue_.pop_front();
  }
}

void TmqttPublisher::onConnect(mosquitto*, void* self, int rc) {
  static_cast<TmqttPublisher*>(self)->connectedNow(rc);
}

void TmqttPublisher::onDisconnect(mosquitto*, void* self, int rc) {
  static_cast<TmqttPublisher*>(self)->disconnectedNow(rc);
}

void TmqttPublisher::onPublish(mosquitto*, void* self, int mid) {
  auto* p = static_cast<TmqttPublisher*>(self);
  std::lock_guard lock(p->mutex_);
  // stop() holds the lock from publishing "offline" until offlineMid_ is stored, so an early
  // acknowledgement waits here and is still matched.
  if (mid == p->offlineMid_) p->offlineDelivered_ = true;
}

void TmqttPublisher::connectedNow(int rc) {
  std::lock_guard lock(mutex_);
  if (rc != 0) {
    if (!faultTold_) {
      faultTold_ = true;
      notes_.push_back({true, "The MQTT broker " + brokerText() + " refused the connection (" +
                                  mosquitto_connack_string(rc) + "); publishing retries."});
    }
    return;
  }
  const std::string statusTopic = settings_.topicPrefix + "/status";
  // Sent before the queue is flushed; being retained, it replaces the "offline" that the will may
  // have left.
  mosquitto_publish(mosq_, nullptr, statusTopic.c_str(), 6, "online", kQos, true);
  connected_ = true;
  notes_.push_back({false, "Publishing to the MQTT broker " + brokerText() +
                               (everConnected_ ? " again." : ".")});
  if (everConnected_ && dropped_ > 0)
    notes_.push_back({false, std::to_string(dropped_) +
                                 " states were dropped while the broker was away (the newest "
                                 "were kept)."});
  everConnected_ = true;
  dropTold_ = false;
  lossTold_ = false;
  flushLocked();
}

void TmqttPublisher::disconnectedNow(int rc) {
  std::lock_guard lock(mutex_);
  connected_ = false;
  // An rc of 0 is a disconnect this side asked for, which is no fault to report.
  if (stopping_ || rc == 0) return;
  const std::string what = everConnected_
                               ? "The connection to the MQTT broker " + brokerText() + " was lost"
                               : "The MQTT broker " + brokerText() + " cannot be reached";
  // faultTold_ stays set for the run, while lossTold_ is cleared at each connection. So a second
  // outage is reported by the other branch, and the failed attempts during it stay silent.
  if (!faultTold_) {
    faultTold_ = true;
    notes_.push_back({true, what + "; publishing retries."});
  } else if (everConnected_ && !lossTold_) {
    // Each loss after a connection is told (the log shows the broker's outages); the attempts
    // that fail while it is away are not.
    notes_.push_back({true, what + "; publishing retries."});
  }
  lossTold_ = true;
}

void TmqttPublisher::stop() {
  // A null client means it was never started or is already stopped, which makes a second call
  // harmless.
  if (!mosq_) return;
  bool wasConnected = false;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wasConnected = connected_;
    if (connected_) {
      flushLocked();
      // After a proper disconnect the broker discards the will, so "offline" has to be published
      // explicitly.
      const std::string statusTopic = settings_.topicPrefix + "/status";
      int mid = -1;
      if (mosquitto_publish(mosq_, &mid, statusTopic.c_str(), 7, "offline", kQos, true) ==
          MOSQ_ERR_SUCCESS)
        offlineMid_ = mid;
    }
  }
  if (wasConnected) {
    // The states and "offline" reach the broker before the connection closes, or the will says
    // it for us.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(mutex_);
        // The lock is held only for this look, so that the callbacks can get in to set either
        // flag. A connection lost meanwhile ends the wait early.
        if (offlineDelivered_ || !connected_) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  mosquitto_disconnect(mosq_);
  // Without a connection the thread may be waiting to retry, so it is forced to end. It has to be
  // gone before the client is destroyed.
  if (started_) mosquitto_loop_stop(mosq_, !wasConnected);
  mosquitto_destroy(mosq_);
  mosq_ = nullptr;
  started_ = false;
}

std::vector<TpublishNote> TmqttPublisher::takeNotes() {
  std::lock_guard lock(mutex_);
  std::vector<TpublishNote> out;
  out.swap(notes_);
  return out;
}

bool TmqttPublisher::connected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

uint64_t TmqttPublisher::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

size_t TmqttPublisher::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace z70
