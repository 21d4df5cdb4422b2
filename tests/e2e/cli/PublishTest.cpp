// z70cli monitor publishing against real servers started by the test on free loopback ports:
// Debian's mosquitto (with a subscriber, mosquitto_sub) and prometheus (with promtool), while
// the monitor polls radiosim's demo network. What the servers received is compared with the
// simulator's log poll for poll.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/cli/CliProcess.h"
#include "support/Daemon.h"
#include "support/FreePort.h"
#include "support/SimProcess.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Lines linesOf(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A poll as radiosim's log tells it: the radio dialled, whether it answered the poll's register
// reads, and its replies to "ATS10?", "ATS16?" and "ATS17?".
struct LoggedPoll {
  int id = -1;
  bool answered = false;
  std::string rssi, volts, degrees;
};

std::vector<LoggedPoll> pollsInLog(const Lines& log) {
  std::vector<LoggedPoll> polls;
  for (size_t i = 0; i < log.size(); ++i) {
    const std::string& l = log[i];
    if (l.rfind("= remote ", 0) == 0) {
      polls.push_back({std::stoi(l.substr(9)), false, {}, {}, {}});
    } else if (!polls.empty() && l.rfind("< ATS", 0) == 0 && i + 1 < log.size() &&
               log[i + 1].rfind("> ", 0) == 0) {
      const std::string reply = log[i + 1].substr(2);
      const int reg = std::stoi(l.substr(5));
      if (reg == 10) polls.back().rssi = reply;
      if (reg == 16) polls.back().volts = reply;
      if (reg == 17) {
        polls.back().degrees = reply;
        polls.back().answered = true;  // the poll's last register
      }
    }
  }
  return polls;
}

double number(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Whether a published state says what the radio said in that poll.
bool sameReadings(const Json& state, const LoggedPoll& p) {
  if (state["answered"].get<bool>() != p.answered) return false;
  if (!p.answered) return state["rssi_dbm"].is_null() && state["volts"].is_null();
  if (p.id != 0 && state["rssi_dbm"].get<double>() != number(p.rssi)) return false;
  return state["volts"].get<double>() == number(p.volts) &&
         state["celsius"].get<double>() == number(p.degrees);
}

class Publish : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.started());
    project_ = sim_.comDir() / "net.Z70";
    fs::copy_file(Z70_DEMO_PROJECT, project_);
    fs::permissions(project_, fs::perms::owner_read | fs::perms::owner_write);
  }
  fs::path file(const std::string& name) const { return sim_.comDir() / name; }

  // Starts mosquitto on port with a configuration of its own, waits until it listens.
  std::unique_ptr<Daemon> broker(int port) {
    auto d = startMosquitto(port, sim_.comDir());
    EXPECT_TRUE(d) << slurp(file("mosquitto.log"));
    return d;
  }

  SimProcess sim_;
  fs::path project_;
};

// The published messages, "topic payload" per line (mosquitto_sub -v).
std::vector<std::pair<std::string, std::string>> messages(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& l : linesOf(text)) {
    const size_t space = l.find(' ');
    if (space == std::string::npos) continue;
    out.emplace_back(l.substr(0, space), l.substr(space + 1));
  }
  return out;
}

TEST_F(Publish, EachPollReachesTheBrokerAndPublishingOutlivesABrokerRestart) {
  const int port = freePort();
  auto mosquitto = broker(port);
  const std::string url = "mqtt://127.0.0.1:" + std::to_string(port);
  // A subscriber that stays: a persistent session with its own ID, QoS 1.
  const auto subscriber = [&] {
    return std::make_unique<Daemon>(
        Lines{"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "-q", "1", "-c", "-i",
              "z70-test-sub", "-v", "-t", "site/north/#"},
        file("sub.txt"));
  };
  auto sub = subscriber();
  CliProcess cli(sim_.comDir());
  cli.start({"monitor", "--project", project_.string(), "--json", "--mqtt", url, "--mqtt-topic",
             "site/north"});
  const auto states = [&] {
    std::map<int, std::vector<Json>> byRadio;
    for (const auto& [topic, payload] : messages(slurp(file("sub.txt")))) {
      if (topic.rfind("site/north/radio/", 0) != 0) continue;
      Json j = Json::parse(payload);
      auto& list = byRadio[std::stoi(topic.substr(17))];
      // A retained state comes again on a resubscription: the same poll, once.
      if (list.empty() || list.back()["time"] != j["time"]) list.push_back(j);
    }
    return byRadio;
  };
  const auto statusSeen = [&] {
    Lines seen;
    for (const auto& [topic, payload] : messages(slurp(file("sub.txt"))))
      if (topic == "site/north/status") seen.push_back(payload);
    return seen;
  };
  // A whole cycle and radio 1 again.
  ASSERT_TRUE(waitFor([&] { return states()[1].size() >= 2 && states()[2].size() >= 1; },
                      std::chrono::seconds(120)))
      << cli.err() << slurp(file("sub.txt"));
  ASSERT_FALSE(statusSeen().empty());
  EXPECT_EQ(statusSeen().front(), "online");

  // Poll for poll, before the broker goes: each radio's states are its polls in the log.
  {
    const std::vector<LoggedPoll> logged = pollsInLog(sim_.log());
    const auto got = states();
    std::map<int, std::vector<LoggedPoll>> loggedBy;
    for (const LoggedPoll& p : logged) loggedBy[p.id].push_back(p);
    for (const auto& [id, list] : got) {
      SCOPED_TRACE("radio " + std::to_string(id));
      ASSERT_LE(list.size(), loggedBy[id].size());
      for (size_t i = 0; i < list.size(); ++i)
        EXPECT_TRUE(sameReadings(list[i], loggedBy[id][i])) << list[i].dump() << " poll " << i;
    }
    EXPECT_EQ(got.at(1).front()["name"], "Pump Station PLC");
    // The radio out of reach answers no poll.
    ASSERT_TRUE(got.count(6));
    EXPECT_EQ(got.at(6).front()["answered"], false);
  }

  // The broker goes down mid-run and comes back.
  mosquitto->stop(SIGKILL);
  sub->stop(SIGKILL);
  const size_t before = states()[1].size();
  ASSERT_TRUE(waitFor([&] { return cli.err().find("publishing retries") != std::string::npos; },
                      std::chrono::seconds(60)))
      << cli.err();
  mosquitto = broker(port);
  sub = subscriber();
  ASSERT_TRUE(waitFor([&] { return cli.err().find(" again.") != std::string::npos; },
                      std::chrono::seconds(120)))
      << cli.err();
  ASSERT_TRUE(waitFor([&] { return states()[1].size() >= before + 2; }, std::chrono::seconds(120)))
      << slurp(file("sub.txt"));
  EXPECT_EQ(statusSeen().back(), "online");
  // The states after the restart are polls of the log too, in order.
  {
    const std::vector<LoggedPoll> logged = pollsInLog(sim_.log());
    std::vector<LoggedPoll> ones;
    for (const LoggedPoll& p : logged)
      if (p.id == 1) ones.push_back(p);
    const auto got = states()[1];
    size_t at = 0;
    for (const Json& s : got) {
      while (at < ones.size() && !sameReadings(s, ones[at])) ++at;
      EXPECT_LT(at, ones.size()) << "not a logged poll in order: " << s.dump();
      ++at;
    }
  }

  // The monitor dies: the broker says "offline" for it (the last will).
  cli.signal(SIGKILL);
  cli.finish();
  ASSERT_TRUE(waitFor([&] { return !statusSeen().empty() && statusSeen().back() == "offline"; },
                      std::chrono::seconds(90)))
      << slurp(file("sub.txt"));
}

TEST_F(Publish, AStopSaysOfflineAndAnUnreachableBrokerAtStartIsRetried) {
  const int port = freePort();
  const std::string url = "mqtt://127.0.0.1:" + std::to_string(port);
  CliProcess cli(sim_.comDir());
  cli.start({"monitor", "--project", project_.string(), "--mqtt", url});
  // No broker yet: the run goes on, publishing waits.
  ASSERT_TRUE(waitFor([&] { return cli.err().find("cannot be reached") != std::string::npos; },
                      std::chrono::seconds(30)))
      << cli.err();
  ASSERT_TRUE(waitFor([&] { return linesOf(cli.out()).size() >= 3; }, std::chrono::seconds(60)));
  auto mosquitto = broker(port);
  ASSERT_TRUE(
      waitFor([&] { return cli.err().find("Publishing to the MQTT broker") != std::string::npos; },
              std::chrono::seconds(120)))
      << cli.err();
  // The default topic is z70/<project name>; what waited was published.
  Daemon sub({"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "-v", "-t", "z70/#"},
             file("sub2.txt"));
  ASSERT_TRUE(waitFor(
      [&] {
        const std::string got = slurp(file("sub2.txt"));
        return got.find("z70/net/status online") != std::string::npos &&
               got.find("z70/net/radio/1 {") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << slurp(file("sub2.txt"));
  cli.signal(SIGTERM);
  EXPECT_EQ(cli.finish().status(), 0) << cli.err();
  ASSERT_TRUE(waitFor(
      [&] { return slurp(file("sub2.txt")).find("z70/net/status offline") != std::string::npos; },
      std::chrono::seconds(30)))
      << slurp(file("sub2.txt"));
}

TEST_F(Publish, RefusedOptionsExit2BeforeTheRadioIsTouched) {
  const fs::path open = file("open.cred");
  std::ofstream(open) << "username=plant\npassword=s3cret\n";
  fs::permissions(open, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  // A port in use: bound by the test.
  const int busy = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(busy, 1), 0);
  socklen_t n = sizeof a;
  ::getsockname(busy, reinterpret_cast<sockaddr*>(&a), &n);
  const std::string busyPort = std::to_string(ntohs(a.sin_port));
  const struct {
    Lines args;
    const char* message;
  } cases[] = {
      {{"--mqtt", "mqtt://127.0.0.1:1883", "--mqtt-credentials", open.string()},
       "may be read or changed by others than its owner"},
      {{"--metrics-listen", "127.0.0.1:" + busyPort}, "the port is in use"},
      {{"--metrics-listen", busyPort}, "the port is in use"},
      {{"--mqtt", "mqtt://user:pw@127.0.0.1"}, "credentials file"},
      {{"--mqtt-topic", "x"}, "--mqtt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Lines args{"monitor", "--project", project_.string(), "--cycles", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliProcess cli(sim_.comDir());
    EXPECT_EQ(cli.run(args).status(), 2) << cli.err();
    EXPECT_NE(cli.err().find(c.message), std::string::npos) << cli.err();
    EXPECT_EQ(cli.err().find("s3cret"), std::string::npos);
    EXPECT_EQ(cli.out(), "");
  }
  ::close(busy);
  EXPECT_TRUE(sim_.commands().empty()) << sim_.commands().front();
}

TEST_F(Publish, PrometheusScrapesTheLastRssiOfTheLog) {
  const int metricsPort = freePort();
  const int promPort = freePort();
  CliProcess cli(sim_.comDir());
  cli.start({"monitor", "--project", project_.string(), "--metrics-listen",
             "127.0.0.1:" + std::to_string(metricsPort)});
  std::ofstream(file("prometheus.yml"))
      << "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
      << "scrape_configs:\n  - job_name: z70\n    static_configs:\n      - targets: ['127.0.0.1:"
      << metricsPort << "']\n";
  fs::create_directories(file("tsdb"));
  Daemon prometheus({"prometheus", "--config.file=" + file("prometheus.yml").string(),
                     "--storage.tsdb.path=" + file("tsdb").string(),
                     "--web.listen-address=127.0.0.1:" + std::to_string(promPort)},
                    file("prometheus.log"));
  httplib::Client client("127.0.0.1", promPort);
  client.set_read_timeout(10, 0);
  // What Prometheus holds for radio 1, and the RSSI radio 1 gave in its last poll so far.
  const auto queried = [&]() -> std::optional<double> {
    const auto res = client.Get("/api/v1/query", {{"query", "z70_radio_rssi_dbm{radio_id=\"1\"}"}},
                                httplib::Headers{});
    if (!res || res->status != 200) return std::nullopt;
    const Json j = Json::parse(res->body, nullptr, false);
    if (j.is_discarded() || j["data"]["result"].empty()) return std::nullopt;
    const Json& r = j["data"]["result"][0];
    EXPECT_EQ(r["metric"]["name"], "Pump Station PLC");
    EXPECT_EQ(r["metric"]["project"], "net");
    return number(r["value"][1].get<std::string>());
  };
  const auto lastLogged = [&]() -> std::optional<double> {
    std::optional<double> last;
    for (const LoggedPoll& p : pollsInLog(sim_.log()))
      if (p.id == 1 && p.answered) last = number(p.rssi);
    return last;
  };
  // At least two polls of radio 1 (its RSSI varies between them), then Prometheus agrees.
  int matches = 0;
  std::optional<double> lastMatch;
  ASSERT_TRUE(waitFor(
      [&] {
        const auto q = queried();
        const auto l = lastLogged();
        if (q && l && *q == *l && q != lastMatch) {
          lastMatch = q;
          ++matches;
        }
        return matches >= 2;
      },
      std::chrono::seconds(180)))
      << cli.err() << prometheus.output();

  // The scraped text passes promtool's checks.
  httplib::Client metrics("127.0.0.1", metricsPort);
  const auto res = metrics.Get("/metrics");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->get_header_value("Content-Type").find("version=0.0.4"), std::string::npos);
  std::ofstream(file("scrape.txt")) << res->body;
  const std::string cmd = "promtool check metrics < " + file("scrape.txt").string() + " > " +
                          file("promtool.txt").string() + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(file("promtool.txt"));
  EXPECT_EQ(slurp(file("promtool.txt")), "");
  EXPECT_NE(res->body.find("z70_radio_polls_total{radio_id=\"6\""), std::string::npos);
  EXPECT_NE(res->body.find("z70_radio_up{radio_id=\"6\",name=\"North Tank\",project=\"net\"} 0"),
            std::string::npos)
      << res->body;
  cli.signal(SIGINT);
  EXPECT_EQ(cli.finish().status(), 0) << cli.err();
}

TEST_F(Publish, AppendCsvWritesTheProgramsRowsForEachPoll) {
  const fs::path csv = file("polls.csv");
  CliProcess cli(sim_.comDir());
  ASSERT_EQ(cli.run({"monitor", "--project", project_.string(), "--cycles", "1", "--append-csv",
                     csv.string()})
                .status(),
            0)
      << cli.err();
  const Lines rows = linesOf(slurp(csv));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0],
            "time,radio ID,name,answered,response ms,RSSI,V,\xc2\xb0"
            "C\r");
  const std::vector<LoggedPoll> logged = pollsInLog(sim_.log());
  // One cycle: a row per radio of the project, each the poll the radio saw.
  ASSERT_EQ(rows.size() - 1, linesOf(cli.out()).size() - 1);
  ASSERT_LE(rows.size() - 1, logged.size());
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    std::string line = rows[i];
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    Lines cells;
    std::stringstream in(line);
    for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
    if (line.back() == ',') cells.push_back("");
    ASSERT_EQ(cells.size(), 8u);
    const LoggedPoll& p = logged[i - 1];
    EXPECT_EQ(cells[1], std::to_string(p.id));
    EXPECT_EQ(cells[3], p.answered ? "1" : "0");
    if (!p.answered) continue;
    if (p.id != 0) {
      EXPECT_EQ(number(cells[5]), number(p.rssi));
    }
    EXPECT_EQ(number(cells[6]), number(p.volts));
    EXPECT_EQ(number(cells[7]), number(p.degrees));
  }
  EXPECT_NE(slurp(csv).find(",Pump Station PLC,"), std::string::npos);
  // A second run appends, without a second header.
  ASSERT_EQ(cli.run({"monitor", "--project", project_.string(), "--cycles", "1", "--append-csv",
                     csv.string()})
                .status(),
            0);
  const Lines after = linesOf(slurp(csv));
  EXPECT_EQ(after.size(), 2 * rows.size() - 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), rows[0]), 1);
}

// systemd's side of Type=notify: a datagram socket named by NOTIFY_SOCKET.
TEST_F(Publish, UnderSystemdReadyComesAfterTheFirstCycleAndTheWatchdogAfterEachPoll) {
  const fs::path path = file("notify");
  const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Read as systemd does, at once: a full queue would hold the sender up.
  Lines messages;
  std::atomic<bool> running{true};
  std::thread reader([&] {
    char buf[512];
    while (running) {
      pollfd p{sock, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
      if (n > 0) messages.emplace_back(buf, static_cast<size_t>(n));
    }
  });
  ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
  CliProcess cli(sim_.comDir());
  cli.start({"monitor", "--project", project_.string(), "--cycles", "2"});
  ::unsetenv("NOTIFY_SOCKET");
  EXPECT_EQ(cli.finish().status(), 0) << cli.err();
  // A datagram is in the socket's queue once its send returns, so after the process has ended
  // the reader is stopped and whatever it had not read yet is drained without waiting.
  running = false;
  reader.join();
  char rest[512];
  for (ssize_t n; (n = ::recv(sock, rest, sizeof rest, MSG_DONTWAIT)) > 0;)
    messages.emplace_back(rest, static_cast<size_t>(n));
  ::close(sock);
  const size_t radios = 9;  // the demo project's
  const size_t polls = linesOf(cli.out()).size() - 1;
  ASSERT_EQ(polls, 2 * radios);
  size_t alive = 0, ready = 0, aliveBeforeReady = 0;
  std::string status;
  for (const std::string& m : messages) {
    if (m == "WATCHDOG=1") ++alive;
    if (m == "READY=1") {
      ++ready;
      aliveBeforeReady = alive;
    }
    if (m.rfind("STATUS=", 0) == 0) status = m;
  }
  EXPECT_EQ(alive, polls);
  EXPECT_EQ(ready, 1u);
  // Ready as the first cycle's last poll is taken, before its watchdog message.
  EXPECT_EQ(aliveBeforeReady, radios - 1);
  EXPECT_NE(status.find("radios answered in the last cycle"), std::string::npos) << status;
}

}  // namespace
}  // namespace z70::test
