// z70cli network-change against the simulator executable: the demo network without its radio
// that drops out, over a pseudo-terminal; asserts on the simulator's log and register dump.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/cli/CliProcess.h"
#include "support/SimProcess.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs the network-change command as a child process against a simulated radio network and checks
// what it leaves behind: exit status, output, journal, project file, stored registers. The fixture
// writes a network file, starts the simulator on it and lets the command work on a copy of the
// demo project, whose path also gives the journal's. Interrupted runs are staged by watching the
// journal, making the port vanish and restarting the simulator from its own register dump. Final
// register checks come after the simulator has been stopped. The last test compares radios within
// the project file and needs no simulator.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo network with radio 7 answering every dial: a change dials each radio several times.
std::string steadyDemoNetwork() {
  std::istringstream in(readFile(Z70_DEMO_NETWORK));
  std::string text, line;
  while (std::getline(in, line))
    if (line.rfind("dropout=", 0) != 0) text += line + "\n";
  return text;
}

// The network file with the registers each radio held at the dump: the radios as they were
// when the port vanished, for the simulator that comes back.
std::string networkFromDump(const std::string& network, const std::string& dump) {
  std::map<std::string, std::vector<std::string>> dumped;  // section -> "Sn=v" lines
  {
    std::istringstream in(dump);
    std::string line, section;
    while (std::getline(in, line)) {
      // getline strips only the line feed. A carriage return left here would become part of the
      // section key, and the lookup by a header without one would find nothing.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind('[', 0) == 0)
        section = line;
      else if (line.rfind('S', 0) == 0)
        dumped[section].push_back(line);
    }
  }
  std::istringstream in(network);
  std::string out, line, section;
  // Old register lines are dropped because the dumped ones replace them. The baud and stopbits
  // lines go without replacement, as only dump lines beginning with a capital S are collected.
  const std::regex registerLine("^(S[0-9]+|baud|stopbits)=.*");
  // Adds the dumped registers of the section that is just ending. A section the dump does not
  // know, or the text before the first header, gets an empty list and so adds nothing.
  auto flush = [&] {
    for (const auto& l : dumped[section]) out += l + "\n";
  };
  while (std::getline(in, line)) {
    if (line.rfind('[', 0) == 0) {
      // Must run before section changes and before the new header is appended, so that the
      // registers land at the end of the section they belong to.
      flush();
      section = line;
    } else if (std::regex_match(line, registerLine)) {
      continue;
    }
    out += line + "\n";
  }
  // No header follows the last section, so its registers are added here.
  flush();
  return out;
}

// The radio IDs (as dialled) whose store (AT&W) reached the simulator, in order.
std::vector<int> storedRadios(const std::vector<std::string>& log) {
  // A store line carries no radio ID, so each one is credited to the radio dialled last: "= remote
  // 7" followed by "< AT&W" yields 7. A radio stored twice appears twice, and a store before any
  // dial counts as -1.
  std::vector<int> ids;
  int dialled = -1;
  for (const auto& l : log) {
    if (l.rfind("= remote ", 0) == 0) dialled = std::stoi(l.substr(9));
    if (l == "< AT&W") ids.push_back(dialled);
  }
  return ids;
}

// Counts the commands that set a register, plus AT&W and AT&R. "ATS0=13" counts; the query "ATS0?"
// does not, so a run that only reads gives 0.
int writesIn(const std::vector<std::string>& commands) {
  int n = 0;
  const std::regex write("^ATS[0-9]+=.*|^AT&W$|^AT&R$");
  for (const auto& c : commands)
    if (std::regex_match(c, write)) ++n;
  return n;
}

class NetworkChange : public ::testing::Test {
 protected:
  NetworkChange()
      : network_(writeNetworkFile(dir(), steadyDemoNetwork())),
        sim_({"--network", network_.string(), "--reply-delay-ms", "10"}),
        cli_(sim_.comDir()) {
    project_ = (sim_.comDir() / "site.Z70").string();
    fs::copy_file(Z70_DEMO_PROJECT, project_);
    journal_ = project_ + ".change.json";
  }
  ~NetworkChange() override {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir(), ec);
  }
  // Creates the directory on first use, since the first call comes from the initialiser of
  // network_. The process ID keeps test processes running side by side apart, the serial number
  // the fixtures within one process.
  const fs::path& dir() {
    static int serial = 0;
    if (dir_.empty()) {
      dir_ = fs::temp_directory_path() /
             ("z70-netchange-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
      fs::create_directories(dir_);
    }
    return dir_;
  }
  std::vector<std::string> change(std::vector<std::string> more) {
    std::vector<std::string> args = {"network-change", "--project", project_};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  Json journal() { return Json::parse(readFile(journal_)); }
  // Looks a radio up by its ID, not by its position in the array. With "rollback" as key it reads
  // the state of the way back instead of that of the change.
  std::string stateOf(const Json& j, int radio, const char* key = "state") {
    for (const auto& r : j["radios"])
      if (r["radio"] == radio) return r[key];
    return "absent";
  }
  // Waits until the journal of the change that runs shows this many radios applied; the
  // number it shows at the deadline.
  int waitUntilApplied(int wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    int applied = 0;
    while (applied < wanted && std::chrono::steady_clock::now() < deadline) {
      // Shorter than the simulator's 10 ms reply delay, so that the caller can act soon after the
      // wanted store.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // Searched as plain text, not parsed: a journal that is missing or half written just gives a
      // lower count for this round, where parsing would throw.
      std::string text = readFile(journal_);
      applied = 0;
      for (size_t at = 0; (at = text.find("\"state\": \"applied\"", at)) != std::string::npos; ++at)
        ++applied;
    }
    return applied;
  }
  // Changes Group ID and Security ID until three radios are stored, then the port vanishes;
  // the simulator comes back with the radios as they were.
  void interruptAfterThirdRadio() {
    cli_.start(change({"--set", "Group ID=13", "--set", "Security ID=99"}));
    // Exactly three: the count can overshoot if two radios are applied between two reads, and the
    // callers' expected lists hold only for a stop after radios 2, 5 and 7.
    ASSERT_EQ(waitUntilApplied(3), 3);
    sim_.vanish();
    cli_.finish();
    EXPECT_EQ(cli_.status(), 3) << cli_.err();
    // Built from the demo file again, because opening network_ for writing has already emptied it.
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // restart.
    std::ofstream(network_) << networkFromDump(steadyDemoNetwork(), readFile(sim_.dumpFile()));
    sim_.restart();
    ASSERT_TRUE(sim_.started());
  }

  // Has to stay ahead of network_: members are initialised in declaration order and network_ calls
  // dir(), which uses this one. In the same way sim_ needs network_, and cli_ needs sim_.
  fs::path dir_;
  fs::path network_;
  SimProcess sim_;
  CliProcess cli_;
  std::string project_;
  std::string journal_;
};

// Register dumps are addressed by slot, while the journal and the log go by radio ID, so the radio
// that is 21 here is 11 in those checks.
const std::vector<int> kReachable = {0, 1, 2, 4, 5, 7, 21};  // slots; 21 is the project's 11

TEST_F(NetworkChange, LeavesEveryReachableRadioInTheNewGroupTheMasterLast) {
  ASSERT_TRUE(sim_.started());
  cli_.run(change({"--set", "Group ID=13", "--set", "Security ID=99"}));
  EXPECT_EQ(cli_.status(), 0) << cli_.err();
  const auto log = sim_.log();
  // Roaming radios first (they may hang under any repeater), the repeater after the radios
  // behind it, the master last.
  EXPECT_EQ(storedRadios(log), (std::vector<int>{2, 5, 7, 11, 1, 4, 0}));
  // Each radio's values were read back before its store.
  const auto commands = sim_.commands();
  const auto firstStore = std::find(commands.begin(), commands.end(), "AT&W");
  const auto write = std::find(commands.begin(), commands.end(), "ATS0=13");
  ASSERT_NE(write, commands.end());
  // Searches only between the write and the first store; a missing read-back returns the end of
  // that range, firstStore.
  EXPECT_NE(std::find(write, firstStore, "ATS0?"), firstStore);
  // The unreachable radio is reported, not forgotten.
  EXPECT_NE(cli_.out().find("Not reachable, change by hand:"), std::string::npos);
  EXPECT_NE(cli_.out().find("North Tank: did not answer the poll"), std::string::npos);
  const Json j = journal();
  EXPECT_EQ(j["phase"], "complete");
  for (int id : {2, 5, 7, 11, 1, 4, 0}) {
    EXPECT_EQ(stateOf(j, id), "applied") << id;
    EXPECT_TRUE(j["final-poll"][std::to_string(id)].get<bool>()) << id;  // reachable after
  }
  EXPECT_FALSE(j["final-poll"].contains("6"));  // left by hand: not polled in vain
  EXPECT_EQ(j["by-hand"][1]["radio"], 6);
  // The project keeps the new values.
  EXPECT_NE(readFile(project_).find("Group ID=13"), std::string::npos);
  sim_.stop();
  for (int slot : kReachable) {
    EXPECT_EQ(sim_.dumpValue(slot, 0), "13") << slot;
    EXPECT_EQ(sim_.dumpValue(slot, 2), "99") << slot;
  }
  // No write reached these slots, so they keep the old Group ID 12.
  for (int slot : {3, 6, 9}) EXPECT_EQ(sim_.dumpValue(slot, 0), "12") << slot;
}

TEST_F(NetworkChange, DryRunPrintsThePlanAndWritesNothing) {
  ASSERT_TRUE(sim_.started());
  const std::string before = readFile(project_);
  cli_.run(change({"--set", "Group ID=13", "--dry-run"}));
  EXPECT_EQ(cli_.status(), 0) << cli_.err();
  EXPECT_NE(cli_.out().find("Order (farthest from the master first, the master last):"),
            std::string::npos);
  EXPECT_NE(cli_.out().find("  7  radio   0  Control Room  (master)"), std::string::npos);
  // Only writes are ruled out; a dry run may still query the radios.
  EXPECT_EQ(writesIn(sim_.commands()), 0);
  EXPECT_FALSE(fs::exists(journal_));
  EXPECT_EQ(readFile(project_), before);

  cli_.run(change({"--set", "Group ID=13", "--dry-run", "--json"}));
  const Json plan = Json::parse(cli_.out());
  EXPECT_EQ(plan["order"], Json::parse("[2, 5, 7, 11, 1, 4, 0]"));
  EXPECT_EQ(plan["set"]["Group ID"], "13");
  EXPECT_EQ(writesIn(sim_.commands()), 0);
}

TEST_F(NetworkChange, RefusesASettingTheNetworkDoesNotShareAndAValueOutOfRange) {
  ASSERT_TRUE(sim_.started());
  cli_.run(change({"--set", "Radio Mode=Slave"}));
  EXPECT_EQ(cli_.status(), 2);
  EXPECT_NE(cli_.err().find("is not a setting the whole network shares"), std::string::npos);
  cli_.run(change({"--set", "Group ID=64"}));
  EXPECT_EQ(cli_.status(), 2);
  // Stricter than counting writes: a refused setting must not cause even a query.
  EXPECT_TRUE(sim_.commands().empty());
}

TEST_F(NetworkChange, AnInterruptedChangeResumesAndASecondResumeDoesNothing) {
  // A fatal assertion inside the helper only returns from the helper, so this check is needed to
  // end the test as well.
  ASSERT_NO_FATAL_FAILURE(interruptAfterThirdRadio());
  Json j = journal();
  EXPECT_EQ(j["phase"], "change");
  for (int id : {2, 5, 7}) EXPECT_EQ(stateOf(j, id), "applied") << id;
  for (int id : {1, 4, 0}) EXPECT_EQ(stateOf(j, id), "planned") << id;
  // The next radio had not been written when the port went.
  EXPECT_NE(stateOf(j, 11), "written");
  EXPECT_NE(stateOf(j, 11), "applied");

  cli_.run(change({"--resume"}));
  EXPECT_EQ(cli_.status(), 0) << cli_.err();
  // The restarted simulator's log does not show the stores made before the interruption, so 2, 5
  // or 7 would appear here only if the resume stored them again.
  EXPECT_EQ(storedRadios(sim_.log()), (std::vector<int>{11, 1, 4, 0}));
  EXPECT_EQ(journal()["phase"], "complete");

  // Marks where the next run's commands begin, so that the writes of the first resume are not
  // counted against the second.
  const size_t before = sim_.commands().size();
  cli_.run(change({"--resume"}));
  EXPECT_EQ(cli_.status(), 0) << cli_.err();
  EXPECT_NE(cli_.err().find("the change is over already (complete)"), std::string::npos);
  const auto after = sim_.commands();
  EXPECT_EQ(writesIn(std::vector<std::string>(after.begin() + before, after.end())), 0);
  sim_.stop();
  for (int slot : kReachable) {
    EXPECT_EQ(sim_.dumpValue(slot, 0), "13") << slot;
    EXPECT_EQ(sim_.dumpValue(slot, 2), "99") << slot;
  }
}

TEST_F(NetworkChange, RollbackReturnsTheChangedRadios) {
  ASSERT_NO_FATAL_FAILURE(interruptAfterThirdRadio());
  cli_.run(change({"--rollback"}));
  EXPECT_EQ(cli_.status(), 0) << cli_.err();
  // The repeater and the master bridge to the changed radios, then all return, the master last.
  EXPECT_EQ(storedRadios(sim_.log()), (std::vector<int>{4, 0, 2, 5, 7, 4, 0}));
  const Json j = journal();
  EXPECT_EQ(j["phase"], "rolled back");
  for (int id : {2, 5, 7, 4, 0}) EXPECT_EQ(stateOf(j, id, "rollback"), "applied") << id;
  EXPECT_EQ(stateOf(j, 1, "rollback"), "none");
  for (int id : {0, 1, 2, 4, 5, 7, 11})
    EXPECT_TRUE(j["final-poll"][std::to_string(id)].get<bool>()) << id;

  const size_t before = sim_.commands().size();
  // A finished rollback is final: resuming must not start the change again.
  cli_.run(change({"--resume"}));
  EXPECT_EQ(cli_.status(), 0) << cli_.err();
  const auto after = sim_.commands();
  EXPECT_EQ(writesIn(std::vector<std::string>(after.begin() + before, after.end())), 0);
  sim_.stop();
  for (int slot : kReachable) {
    EXPECT_EQ(sim_.dumpValue(slot, 0), "12") << slot;
    EXPECT_EQ(sim_.dumpValue(slot, 2), "4711") << slot;
  }
}

TEST_F(NetworkChange, AnUnfinishedJournalIsNotOverwritten) {
  ASSERT_NO_FATAL_FAILURE(interruptAfterThirdRadio());
  const std::string before = readFile(journal_);
  // A value other than the recorded 13, so that an overwritten journal would differ from the saved
  // text.
  cli_.run(change({"--set", "Group ID=14"}));
  EXPECT_EQ(cli_.status(), 2);
  EXPECT_NE(cli_.err().find("records an unfinished change"), std::string::npos);
  EXPECT_EQ(readFile(journal_), before);
  EXPECT_EQ(writesIn(sim_.commands()), 0);
}

TEST_F(NetworkChange, ASecondChangeWhileOneRunsIsRefusedAndAKilledOneBlocksNobody) {
  ASSERT_TRUE(sim_.started());
  cli_.start(change({"--set", "Group ID=13", "--set", "Security ID=99"}));
  // Kept now because the refusals below must name this process, and cli_ is used again later.
  const int first = cli_.pid();
  // One applied radio proves that the change is under way with its journal written; more do no
  // harm here.
  ASSERT_GE(waitUntilApplied(1), 1);
  CliProcess second(sim_.comDir());
  for (const auto& args :
       {change({"--resume"}), change({"--rollback"}), change({"--set", "Group ID=14"})}) {
    second.run(args);
    // Holds for the new --set too, which exits with 2 when the journal is unfinished but nobody is
    // running: the running change is reported first.
    EXPECT_EQ(second.status(), 75) << args.back();  // EX_TEMPFAIL: try again later
    EXPECT_NE(second.err().find("a change of this project's network is running in process " +
                                std::to_string(first)),
              std::string::npos)
        << second.err();
  }
  // A power cut or a kill -9: the lock file stays, the lock goes with the process.
  cli_.signal(SIGKILL);
  // Waits for the killed process to be gone, and its lock with it, before the resume tries to take
  // over.
  cli_.finish();
  EXPECT_TRUE(fs::exists(journal_ + ".lock"));
  cli_.run(change({"--resume"}));
  EXPECT_EQ(cli_.status(), 0) << cli_.err();
  EXPECT_EQ(journal()["phase"], "complete");
  EXPECT_FALSE(fs::exists(journal_ + ".lock"));  // an orderly end removes it
  sim_.stop();
  for (int slot : kReachable) {
    EXPECT_EQ(sim_.dumpValue(slot, 0), "13") << slot;
    EXPECT_EQ(sim_.dumpValue(slot, 2), "99") << slot;
  }
}

TEST(DiffProject, ShowsTheRadiosSideBySideAndMarksTheRowsThatDiffer) {
  CliProcess cli(fs::temp_directory_path());
  cli.run({"diff", "--project", Z70_DEMO_PROJECT, "0", "1"});
  EXPECT_EQ(cli.status(), 0) << cli.err();
  const std::string out = cli.out();
  EXPECT_NE(out.find("Parameter"), std::string::npos);
  EXPECT_NE(out.find("Radio 0"), std::string::npos);
  std::istringstream lines(out);
  std::string line;
  bool modeMarked = false, groupUnmarked = false;
  while (std::getline(lines, line)) {
    // Differing rows start with an asterisk and two spaces, equal ones with three spaces, so the
    // prefix checks the mark and the name together.
    if (line.rfind("*  Radio Mode", 0) == 0) modeMarked = true;
    if (line.rfind("   Group ID", 0) == 0) groupUnmarked = true;
  }
  EXPECT_TRUE(modeMarked) << out;
  EXPECT_TRUE(groupUnmarked) << out;

  cli.run({"diff", "--project", Z70_DEMO_PROJECT, "0", "4", "5", "--json"});
  EXPECT_EQ(cli.status(), 0) << cli.err();
  const Json j = Json::parse(cli.out());
  EXPECT_EQ(j["radios"], Json::parse("[0, 4, 5]"));
  bool sawMode = false;
  for (const auto& row : j["rows"]) {
    if (row["name"] == "Radio Mode") {
      sawMode = true;
      // The values follow the order of the IDs on the command line: 0 is the master, 4 a repeater,
      // 5 a slave.
      EXPECT_EQ(row["values"], Json::parse(R"(["Master", "Repeater", "Slave"])"));
      EXPECT_TRUE(row["differs"].get<bool>());
    }
    if (row["name"] == "Group ID") {
      EXPECT_FALSE(row["differs"].get<bool>());
    }
  }
  // Without this the loop would pass unnoticed if the row were missing altogether.
  EXPECT_TRUE(sawMode);

  // One unknown ID fails the whole command, even though radio 0 exists.
  cli.run({"diff", "--project", Z70_DEMO_PROJECT, "0", "99"});
  EXPECT_EQ(cli.status(), 2);
  EXPECT_NE(cli.err().find("holds no radio 99"), std::string::npos);
}

}  // namespace
}  // namespace z70::test
