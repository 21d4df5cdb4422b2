// The whole program publishing a monitoring run of the simulator's demo network: the options set
// in "&Publish...", Debian's mosquitto started by the test on a free loopback port with a
// subscriber (mosquitto_sub), the metrics scraped; then a broker nobody runs and a metrics port
// in use, each told once per run.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/MonitorPublish.h"
#include "app/PublishDialog.h"
#include "tests/support/ProgramRig.h"
#include "tests/support/Daemon.h"
#include "tests/support/FreePort.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Lines = std::vector<std::string>;

const std::string kComplete = "Monitoring complete";

class PublishSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    rig_ = std::make_unique<ProgramRig>();  // the simulator's demo network
    ASSERT_TRUE(rig_->sim.started());
    ASSERT_TRUE(rig_->waitFor([&] { return rig_->program->serialLink().device().isOpen(); }));
    dir_ = fs::path(tmp_.path().toStdString());
    project_ = dir_ / "demo.Z70";
    fs::copy_file(RADIOSIM_DEMO_PROJECT, project_);
  }
  TTopoConfig& w() { return rig_->program->mainWindow(); }
  // The options as the user sets them in the dialog.
  void publishTo(const std::string& broker, const std::string& metrics) {
    w().publish->click();
    TpublishDialog& d = rig_->program->publishDialog();
    d.box(TpublishDialog::kBroker).setText(broker);
    d.box(TpublishDialog::kMetrics).setText(metrics);
    d.save.click();
    ASSERT_FALSE(d.visible()) << ::testing::PrintToString(rig_->dialogs.texts());
  }
  void monitor() {
    rig_->dialogs.choose(project_.string());
    w().projectLoad->click();
    w().autoDiscovery->click();
  }
  void stop() {
    w().autoDiscovery->click();
    ASSERT_TRUE(waitFor([&] { return shown(kComplete) && !w().autoDiscovery->checked(); }));
  }
  long dials(const std::string& command) {
    const Lines c = rig_->sim.commands();
    return std::count(c.begin(), c.end(), command);
  }
  // The message boxes that say text.
  long boxesSaying(const std::string& text) {
    const Lines t = rig_->dialogs.texts();
    return std::count_if(t.begin(), t.end(),
                         [&](const std::string& s) { return s.find(text) != std::string::npos; });
  }
  bool shown(const std::string& text) { return boxesSaying(text) > 0; }
  std::string mode() { return w().comPortStatus.panels.at(1).text; }
  bool waitFor(const std::function<bool()>& pred,
               std::chrono::seconds limit = std::chrono::seconds(180)) {
    return rig_->waitFor(pred, limit);
  }
  // The simulator's reply to radio id's first "ATS<reg>?" of the run.
  std::string firstReply(int id, int reg) {
    const Lines log = rig_->sim.log();
    int dialled = -1;
    const std::string ask = "< ATS" + std::to_string(reg) + "?";
    for (size_t i = 0; i + 1 < log.size(); ++i) {
      if (log[i].rfind("= remote ", 0) == 0) dialled = std::stoi(log[i].substr(9));
      if (log[i] == "= local") dialled = -1;
      if (dialled == id && log[i] == ask && log[i + 1].rfind("> ", 0) == 0)
        return log[i + 1].substr(2);
    }
    return {};
  }

  QTemporaryDir tmp_;
  fs::path dir_;
  fs::path project_;
  std::unique_ptr<ProgramRig> rig_;
};

// The messages received, topic to the payloads in order (mosquitto_sub -v).
std::map<std::string, Lines> received(const Daemon& sub) {
  std::map<std::string, Lines> out;
  std::istringstream in(sub.output());
  for (std::string l; std::getline(in, l);) {
    const size_t space = l.find(' ');
    if (space != std::string::npos) out[l.substr(0, space)].push_back(l.substr(space + 1));
  }
  return out;
}

TEST_F(PublishSession, ARunDeliversEveryRadiosStateToTheBrokerAndServesTheMetrics) {
  const int port = freePort();
  auto broker = startMosquitto(port, dir_);
  ASSERT_TRUE(broker);
  Daemon sub({"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "-q", "1", "-v", "-t",
              "z70/demo/#"},
             dir_ / "sub.txt");
  const int metricsPort = freePort();
  publishTo("mqtt://127.0.0.1:" + std::to_string(port), std::to_string(metricsPort));
  monitor();
  EXPECT_EQ(mode(), "Publishing");

  // Every radio of the poll list once (radio 1 again closes the cycle): the first-generation
  // radio (3) is no poll, and entry 11 is radio 21, which answers it.
  const std::vector<int> ids = {0, 1, 2, 4, 5, 6, 7, 21};
  const auto all = [&] {
    const auto got = received(sub);
    for (int id : ids)
      if (!got.count("z70/demo/radio/" + std::to_string(id))) return false;
    return dials("ATD1") >= 2;
  };
  ASSERT_TRUE(waitFor(all)) << sub.output() << ::testing::PrintToString(rig_->dialogs.texts());
  const auto got = received(sub);
  ASSERT_FALSE(got.at("z70/demo/status").empty());
  EXPECT_EQ(got.at("z70/demo/status").front(), "online");
  // Radio 1's first state is its first poll in the simulator's log.
  const Json pump = Json::parse(got.at("z70/demo/radio/1").front());
  EXPECT_EQ(pump["name"], "Pump Station PLC");
  EXPECT_EQ(pump["answered"], true);
  EXPECT_EQ(pump["rssi_dbm"].get<double>(), std::stod(firstReply(1, 10)));
  EXPECT_EQ(pump["volts"].get<double>(), std::stod(firstReply(1, 16)));
  EXPECT_EQ(pump["celsius"].get<double>(), std::stod(firstReply(1, 17)));
  // The radio out of reach is published as silent.
  EXPECT_EQ(Json::parse(got.at("z70/demo/radio/6").front())["answered"], false);

  // The metrics are served on the loopback address while the run lasts.
  httplib::Client scrape("127.0.0.1", metricsPort);
  const auto metrics = scrape.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_NE(metrics->body.find("z70_radio_up{radio_id=\"1\",name=\"Pump Station PLC\","
                               "project=\"demo\"} 1"),
            std::string::npos)
      << metrics->body;
  // No publishing fault on the way.
  EXPECT_EQ(boxesSaying("MQTT"), 0) << ::testing::PrintToString(rig_->dialogs.texts());

  // The end of the run says "offline" and stops serving.
  stop();
  EXPECT_EQ(mode(), "Local Only");
  ASSERT_TRUE(waitFor(
      [&] {
        const Lines status = received(sub)["z70/demo/status"];
        return !status.empty() && status.back() == "offline";
      },
      std::chrono::seconds(30)))
      << sub.output();
  ASSERT_TRUE(waitFor([&] { return !accepting(metricsPort); }, std::chrono::seconds(30)));
}

TEST_F(PublishSession, ABrokerFaultAndAMetricsPortInUseAreToldOncePerRun) {
  // Nothing listens on the broker's port; the metrics port is taken by the test.
  const int brokerPort = freePort();
  const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len);
  const int metricsPort = ntohs(a.sin_port);
  publishTo("mqtt://127.0.0.1:" + std::to_string(brokerPort), std::to_string(metricsPort));

  const std::string unreachable = "cannot be reached";
  const std::string inUse = "the port is in use";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const long before = dials("ATD1");
    monitor();
    ASSERT_TRUE(waitFor([&] { return boxesSaying(unreachable) == run; }))
        << ::testing::PrintToString(rig_->dialogs.texts());
    ASSERT_TRUE(waitFor([&] { return boxesSaying(inUse) == run; }));
    EXPECT_EQ(boxesSaying("The run goes on without metrics."), run);
    // The run goes on, the status bar says the broker is away.
    ASSERT_TRUE(waitFor([&] { return mode() == "Broker away"; }));
    // A later fault of the same run (the broker lost again) reaches only the status bar.
    TmonitorPublish& publishing = w().monitorPublish();
    publishing.publishNews(publishing.run(), {{true, "The connection to the MQTT broker was lost"}},
                           true);
    ASSERT_TRUE(waitFor([&] { return dials("ATD1") >= before + 2; }));
    EXPECT_EQ(boxesSaying(unreachable), run);
    EXPECT_EQ(boxesSaying("was lost"), 0);
    EXPECT_EQ(boxesSaying(inUse), run);
    EXPECT_EQ(mode(), "Broker away");
    stop();
    EXPECT_EQ(mode(), "Local Only");
  }
  ::close(taken);
}

}  // namespace
}  // namespace z70::test
