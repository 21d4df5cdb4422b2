// Publishing's parts without a radio: the metrics text, the addresses and credentials it is
// given, a radio's MQTT state, the queue while the broker is away, the metrics port.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "health/HistoryCsv.h"
#include "publish/MetricsBoard.h"
#include "publish/MetricsServer.h"
#include "publish/MonitorPublishing.h"
#include "publish/MqttPublisher.h"
#include "publish/RadioState.h"
#include "radio/ParmNumbers.h"
#include "support/FreePort.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;
using test::freePort;

TradioStats answeredStats() {
  TradioStats s;
  s.attempted = 4;
  s.answered = 3;
  s.lastResponseMs = 250;
  s.rssiDbm = -78;
  s.volts = 13.6;
  s.celsius = 24.5;
  return s;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(MetricsText, EveryFamilyHasHelpAndTypeAndEachRadioItsLabelledSamples) {
  TmetricsSnapshot s;
  s.project = "north";
  s.version = "1.2";
  s.radios[1] = {"Pump", answeredStats(), true};
  s.cycleSeconds = 2.5;
  const std::string t = metricsText(s);
  const std::string labels = "{radio_id=\"1\",name=\"Pump\",project=\"north\"}";
  for (const std::string& line :
       {"z70_radio_up" + labels + " 1", "z70_radio_rssi_dbm" + labels + " -78",
        "z70_radio_supply_volts" + labels + " 13.6",
        "z70_radio_temperature_celsius" + labels + " 24.5",
        "z70_radio_response_seconds" + labels + " 0.25", "z70_radio_polls_total" + labels + " 4",
        "z70_radio_polls_answered_total" + labels + " 3",
        std::string("z70_cycle_duration_seconds{project=\"north\"} 2.5"),
        std::string("z70_build_info{version=\"1.2\"} 1"),
        std::string("# TYPE z70_radio_polls_total counter"),
        std::string("# TYPE z70_radio_rssi_dbm gauge")})
    EXPECT_TRUE(contains(t, line + "\n")) << line << "\n" << t;
}

TEST(MetricsText, ARadioWithoutReadingsHasOnlyItsCountersAndNamesAreEscaped) {
  TmetricsSnapshot s;
  s.project = "a\"b";
  TradioStats silent;
  silent.attempted = 2;
  s.radios[7] = {"back\\slash \"q\"\nx", silent, false};
  const std::string t = metricsText(s);
  const std::string labels =
      "{radio_id=\"7\",name=\"back\\\\slash \\\"q\\\"\\nx\",project=\"a\\\"b\"}";
  EXPECT_TRUE(contains(t, "z70_radio_up" + labels + " 0\n")) << t;
  EXPECT_TRUE(contains(t, "z70_radio_polls_total" + labels + " 2\n")) << t;
  EXPECT_TRUE(contains(t, "z70_radio_polls_answered_total" + labels + " 0\n")) << t;
  for (const char* none :
       {"z70_radio_rssi_dbm{", "z70_radio_supply_volts{", "z70_radio_temperature_celsius{",
        "z70_radio_response_seconds{", "z70_cycle_duration_seconds{"})
    EXPECT_FALSE(contains(t, none)) << none;
  // A radio named but never polled shows no up/down yet.
  TmetricsBoard board("p", "1");
  board.setName(3, "New");
  EXPECT_FALSE(contains(board.render(), "z70_radio_up{")) << board.render();
}

TEST(ListenAddress, LoopbackUnlessAHostIsGiven) {
  const struct {
    const char* text;
    const char* host;
    int port;
  } good[] = {{"9270", "127.0.0.1", 9270},
              {":9270", "127.0.0.1", 9270},
              {"0.0.0.0:80", "0.0.0.0", 80},
              {"[::1]:9270", "::1", 9270},
              {"localhost:65535", "localhost", 65535}};
  for (const auto& c : good) {
    TlistenAddress a;
    EXPECT_EQ(parseListenAddress(c.text, a), "") << c.text;
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
  }
  for (const char* bad : {"", "host:", "host:0", "host:65536", "::1:9270", "9270x", "a:b"}) {
    TlistenAddress a;
    EXPECT_NE(parseListenAddress(bad, a), "") << bad;
  }
}

TEST(BrokerUrl, SchemeHostAndPortWithDefaults) {
  const struct {
    const char* url;
    const char* host;
    int port;
    bool tls;
  } good[] = {{"mqtt://broker", "broker", 1883, false},
              {"mqtt://10.0.0.5:1884/", "10.0.0.5", 1884, false},
              {"mqtts://broker.example", "broker.example", 8883, true},
              {"mqtts://[::1]:8884", "::1", 8884, true}};
  for (const auto& c : good) {
    TmqttSettings s;
    EXPECT_EQ(parseBrokerUrl(c.url, s), "") << c.url;
    EXPECT_EQ(s.host, c.host) << c.url;
    EXPECT_EQ(s.port, c.port) << c.url;
    EXPECT_EQ(s.tls, c.tls) << c.url;
  }
  for (const char* bad :
       {"broker:1883", "http://broker", "mqtt://", "mqtt://b:0", "mqtt://b:x", "mqtt://b/topic"}) {
    TmqttSettings s;
    EXPECT_NE(parseBrokerUrl(bad, s), "") << bad;
  }
  // A password in the address would show in the process list.
  TmqttSettings s;
  EXPECT_TRUE(contains(parseBrokerUrl("mqtt://user:secret@broker", s), "credentials file"));
}

class CredentialsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("z70-cred-" + std::to_string(::getpid()));
    ::unsetenv("Z70_MQTT_USERNAME");
    ::unsetenv("Z70_MQTT_PASSWORD");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  void write(const std::string& text, mode_t mode) {
    std::ofstream(path_) << text;
    ::chmod(path_.c_str(), mode);
  }
  fs::path path_;
};

TEST_F(CredentialsFile, OnlyAFileOfItsOwnerAloneIsRead) {
  const struct {
    mode_t mode;
    bool taken;
  } cases[] = {{0600, true},  {0400, true},  {0640, false}, {0604, false},
               {0660, false}, {0644, false}, {0620, false}};
  for (const auto& c : cases) {
    write("username=plant\npassword=s3cret\n", c.mode);
    TmqttSettings s;
    const std::string why = loadMqttCredentials(path_.string(), s);
    EXPECT_EQ(why.empty(), c.taken) << std::oct << c.mode;
    if (c.taken) {
      EXPECT_EQ(s.username, "plant");
      EXPECT_EQ(s.password, "s3cret");
    } else {
      EXPECT_TRUE(contains(why, "chmod 600")) << why;
      EXPECT_FALSE(contains(why, "s3cret"));
      EXPECT_EQ(s.password, "");
    }
  }
}

TEST_F(CredentialsFile, AMissingFileOrUserIsRefusedAndWithoutAFileTheEnvironmentServes) {
  TmqttSettings s;
  EXPECT_TRUE(contains(loadMqttCredentials(path_.string(), s), "Cannot read"));
  write("password=only\n", 0600);
  EXPECT_TRUE(contains(loadMqttCredentials(path_.string(), s), "username="));
  ::setenv("Z70_MQTT_USERNAME", "env-user", 1);
  ::setenv("Z70_MQTT_PASSWORD", "env-pass", 1);
  EXPECT_EQ(loadMqttCredentials("", s), "");
  EXPECT_EQ(s.username, "env-user");
  EXPECT_EQ(s.password, "env-pass");
  ::unsetenv("Z70_MQTT_USERNAME");
  EXPECT_NE(loadMqttCredentials("", s), "");
  ::unsetenv("Z70_MQTT_PASSWORD");
  EXPECT_EQ(loadMqttCredentials("", s), "");
  EXPECT_EQ(s.username, "");
}

TpollRecord poll(int id, bool answered) {
  TpollRecord p;
  p.radioId = id;
  p.answered = answered;
  p.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797516187250));
  if (answered) {
    p.responseMs = 312;
    p.values = {{pnRssi, "-81"}, {pnSupplyVoltage, "13.58"}, {pnTemperature, "27.5"}};
  }
  return p;
}

TEST(RadioState, APollsOwnReadingsAndTheRunsShare) {
  const auto state =
      nlohmann::json::parse(radioStateJson(sampleOf(poll(5, true)), "Pump \"2\"", answeredStats()));
  EXPECT_EQ(state["name"], "Pump \"2\"");
  EXPECT_EQ(state["answered"], true);
  EXPECT_EQ(state["rssi_dbm"], -81);
  EXPECT_DOUBLE_EQ(state["volts"].get<double>(), 13.58);
  EXPECT_DOUBLE_EQ(state["celsius"].get<double>(), 27.5);
  EXPECT_EQ(state["response_ms"], 312);
  EXPECT_DOUBLE_EQ(state["ok_percent"].get<double>(), 75.0);
  EXPECT_EQ(state["time"], "2026-12-17T14:03:07.250Z");
  const auto silent =
      nlohmann::json::parse(radioStateJson(sampleOf(poll(5, false)), "", TradioStats{}));
  EXPECT_EQ(silent["answered"], false);
  for (const char* key : {"rssi_dbm", "volts", "celsius", "response_ms"})
    EXPECT_TRUE(silent[key].is_null()) << key;
}

TEST(MqttPublisher, WhileTheBrokerIsAwayTheQueueKeepsTheNewestAndSaysSoOnce) {
  TmqttSettings s;
  s.host = "127.0.0.1";
  s.port = freePort();
  s.topicPrefix = "z70/test";
  s.queueLimit = 5;
  TmqttPublisher p(s);
  ASSERT_EQ(p.start(), "");
  for (int i = 0; i < 20; ++i) p.publishRadio(1, "{\"n\":" + std::to_string(i) + "}");
  EXPECT_FALSE(p.connected());
  EXPECT_EQ(p.queued(), 5u);
  EXPECT_EQ(p.dropped(), 15u);
  int dropNotes = 0, faults = 0;
  // The refusal comes from libmosquitto's thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (faults == 0 && std::chrono::steady_clock::now() < deadline) {
    for (const TpublishNote& n : p.takeNotes()) {
      if (contains(n.text, "the oldest are dropped")) ++dropNotes;
      if (n.fault) {
        ++faults;
        EXPECT_TRUE(contains(n.text, "cannot be reached; publishing retries")) << n.text;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // More publishing while the broker stays away tells nothing new.
  for (int i = 0; i < 20; ++i) p.publishRadio(2, "{}");
  for (const TpublishNote& n : p.takeNotes()) ADD_FAILURE() << n.text;
  EXPECT_EQ(dropNotes, 1);
  EXPECT_EQ(faults, 1);  // the broker unreachable, told once
  EXPECT_EQ(p.queued(), 5u);
  EXPECT_EQ(p.dropped(), 35u);
  p.stop();
}

TEST(MetricsServer, APortInUseIsRefusedWithItsReason) {
  TmetricsBoard board("p", "1");
  TmetricsServer first(board);
  ASSERT_EQ(first.start({"127.0.0.1", 0}), "");
  ASSERT_GT(first.port(), 0);
  TmetricsServer second(board);
  const std::string why = second.start({"127.0.0.1", first.port()});
  EXPECT_TRUE(contains(why, "the port is in use")) << why;
  EXPECT_TRUE(contains(why, "127.0.0.1:" + std::to_string(first.port()))) << why;
}

TEST(MonitorPublishing, BadOptionsStartNothing) {
  const struct {
    const char* listen;
    const char* mqtt;
    const char* topic;
    const char* cafile;
    const char* expected;
    TpublishField field;
  } cases[] = {
      {"nonsense:port", "", "", "", "is no address", TpublishField::Metrics},
      {"", "tcp://broker", "", "", "is no broker address", TpublishField::Broker},
      {"", "mqtt://broker", "site/+/x", "", "wildcard", TpublishField::Topic},
      {"", "mqtt://broker", "/", "", "leaves no topic", TpublishField::Topic},
      {"", "mqtt://broker", "", "/etc/hostname", "for an mqtts:// broker", TpublishField::CaFile},
      {"", "mqtts://broker", "", "/nonexistent/ca.pem", "Cannot read the CA file",
       TpublishField::CaFile},
      {"", "mqtt://broker", "", "", "credentials", TpublishField::Credentials},
  };
  for (const auto& c : cases) {
    TpublishOptions o;
    o.metricsListen = c.listen;
    o.mqttUrl = c.mqtt;
    o.mqttTopic = c.topic;
    o.mqttCaFile = c.cafile;
    // The last case: a credentials file that is not there.
    if (c.field == TpublishField::Credentials) o.mqttCredentials = "/nonexistent/credentials";
    TmonitorPublishing p(o, {"net", {}, 1, "1"});
    const TpublishProblem problem = p.start();
    EXPECT_TRUE(contains(problem.text, c.expected)) << c.expected;
    EXPECT_EQ(problem.field, c.field) << c.expected;
    EXPECT_EQ(p.metricsPort(), 0);
    EXPECT_EQ(p.mqtt(), nullptr);
  }
  EXPECT_EQ(defaultTopicPrefix("North #2+"), "z70/North _2_");
}

}  // namespace
}  // namespace z70

namespace z70 {
namespace {

// Every expression of the Grafana dashboard (its panels' queries and its variables) names
// only metrics the server renders.
TEST(GrafanaDashboard, IsJsonAndEveryQueryNamesAServedMetric) {
  std::ifstream in(Z70_GRAFANA_DASHBOARD);
  ASSERT_TRUE(in) << Z70_GRAFANA_DASHBOARD;
  const nlohmann::json dashboard = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(dashboard.is_discarded()) << "not JSON";
  TmetricsSnapshot s;
  s.project = "p";
  s.radios[1] = {"r", answeredStats(), true};
  s.cycleSeconds = 1;
  const std::string served = metricsText(s);
  std::vector<std::string> queries;
  for (const auto& panel : dashboard["panels"])
    for (const auto& target : panel["targets"]) queries.push_back(target["expr"]);
  for (const auto& variable : dashboard["templating"]["list"])
    queries.push_back(variable["query"]["query"]);
  ASSERT_GE(queries.size(), 8u);
  size_t named = 0;
  std::set<std::string> used;
  for (const std::string& q : queries) {
    SCOPED_TRACE(q);
    std::smatch m;
    std::string rest = q;
    size_t inQuery = 0;
    while (std::regex_search(rest, m, std::regex("z70_[a-z_]+"))) {
      EXPECT_TRUE(contains(served, "# TYPE " + m.str() + " ")) << m.str();
      used.insert(m.str());
      ++inQuery;
      rest = m.suffix();
    }
    EXPECT_GT(inQuery, 0u);
    named += inQuery;
  }
  // A panel per reading, the table of radios down, the heat-map of RSSI.
  for (const char* metric : {"z70_radio_up", "z70_radio_rssi_dbm", "z70_radio_supply_volts",
                             "z70_radio_temperature_celsius", "z70_radio_response_seconds"})
    EXPECT_TRUE(used.count(metric)) << metric;
  std::set<std::string> types;
  for (const auto& panel : dashboard["panels"]) types.insert(panel["type"]);
  EXPECT_TRUE(types.count("table") && types.count("heatmap"));
  EXPECT_GT(named, 0u);
}

}  // namespace
}  // namespace z70
