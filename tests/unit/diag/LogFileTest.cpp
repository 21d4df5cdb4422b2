// The log file: names, line layout, rotation by day and size, reuse of last week's names, the
// folder from the machine-wide settings and the fallback name, with a fixed clock and locale.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "diag/LogFile.h"
#include "fakes/FixedClock.h"
#include "platform/SettingsStore.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

const std::string kKey = "\\Software\\ORVANE\\PlantWave";
const std::string kVersion = "revision 2.10 [Build: 5931] on 2004/05/17 at 09:55";

// A local time (so the test holds in any time zone).
system_clock::time_point localTime(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

// Regional settings with dots in dates; weekday names and short dates from local time.
class FixedLocale : public LocaleFormat {
 public:
  std::string weekdayAbbrev(system_clock::time_point t) const override {
    static const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return names[local(t).tm_wday];
  }
  char dateSeparator() const override { return '.'; }
  char timeSeparator() const override { return ':'; }
  std::string shortDate(system_clock::time_point t) const override {
    const std::tm tm = local(t);
    return std::to_string(tm.tm_mday) + "." + std::to_string(tm.tm_mon + 1) + "." +
           std::to_string(tm.tm_year + 1900);
  }
  std::string longTime(system_clock::time_point) const override { return {}; }

 private:
  static std::tm local(system_clock::time_point t) {
    const std::time_t tt = system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
  }
};

std::vector<std::string> linesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(all.substr(start, end - start));
  EXPECT_EQ(start, all.size()) << "every line ends with CR LF";
  return lines;
}

class LogFileTest : public ::testing::Test {
 protected:
  LogFileTest() {
    root = fs::temp_directory_path() /
           ("z70-logfile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    logs = root / "logs";
    work = root / "work";
    fs::create_directories(logs);
    fs::create_directories(work);
    startDir = fs::current_path();
    fs::current_path(work);
    store.machine(kKey).strings["LogPath"] = logs.string();
    // Files carry the file system's own modification times, so rotation is tested today.
    clock.t = system_clock::now();
  }
  // Today's file of number n in the log folder.
  fs::path today(int n) const {
    return logs / TlogFile::fileName("PlantWave", locale.weekdayAbbrev(clock.t), n);
  }
  ~LogFileTest() override {
    fs::current_path(startDir);
    fs::remove_all(root);
  }
  TlogFile makeLog() { return TlogFile(store, kKey, clock, locale, "/opt/z70/bin/z70config"); }

  fs::path root, logs, work, startDir;
  MemorySettingsStore store;
  test::FixedClock clock;
  FixedLocale locale;
};

TEST(LogFileNames, NumberIsRightAlignedInThreeCharacters) {
  struct Case {
    int seqNo;
    const char* name;
  } cases[] = {{1, "PlantWave.Mon.  1.log"},
               {12, "PlantWave.Mon. 12.log"},
               {999, "PlantWave.Mon.999.log"},
               {1000, "PlantWave.Mon.000.log"}};
  for (const Case& c : cases) EXPECT_EQ(TlogFile::fileName("PlantWave", "Mon", c.seqNo), c.name);
}

TEST(LogFileLines, LayoutWithTheLocalesSeparators) {
  const auto t = localTime(2004, 5, 17, 9, 55, 1, 123);
  EXPECT_EQ(TlogFile::timeStamp(t, '.', ':'), "2004.05.17 09:55:01.123 ");
  EXPECT_EQ(TlogFile::timeStamp(localTime(2004, 1, 2, 3, 4, 5, 6), '/', '.'),
            "2004/01/02 03.04.05.006 ");
  struct Case {
    int level;
    int count;
    const char* text;
    const char* line;
  } cases[] = {
      {1, 42, "Send(): ATI", "S i         42 Send(): ATI\r\n"},
      {2, 0, "x", "S e          0 x\r\n"},
      {3, 1, "PlantWave", "S P          1 PlantWave\r\n"},
      {1, 1234567890, "", "S i 1234567890 \r\n"},
      {1, -2147483647 - 1, "", "S i 2147483648 \r\n"},  // a longer number keeps its last ten
  };
  for (const Case& c : cases) EXPECT_EQ(TlogFile::entry("S", c.level, c.text, c.count), c.line);
}

TEST(LogFileNames, FallbackDayIsAnMsDosDateNumber) {
  EXPECT_EQ(TlogFile::dosDate(localTime(2004, 5, 17, 9, 55, 1)), "816906240");
  EXPECT_EQ(TlogFile::dosDate(localTime(1980, 1, 1, 0, 0, 0)), "2162688");
}

TEST_F(LogFileTest, FirstSwitchOnAMondayStartsNumberOneWithThePeriodEntry) {
  clock.t = localTime(2004, 5, 17, 9, 55, 1, 123);  // a Monday
  TlogFile log = makeLog();
  log.startLog("PlantWave", kVersion);
  clock.t += std::chrono::milliseconds(500);
  log.logLine(1, "Send(): ATI", 42);
  const fs::path file = logs / "PlantWave.Mon.  1.log";
  EXPECT_EQ(log.currentFile(), file);
  EXPECT_EQ(linesOf(file),
            (std::vector<std::string>{"2004.05.17 09:55:01.123  P          1 PlantWave " + kVersion,
                                      "2004.05.17 09:55:01.623  i         42 Send(): ATI"}));
  EXPECT_EQ(fs::current_path(), work);  // the folder is written into, not changed to
  EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(LogFileTest, SwitchingOnAgainTheSameDayTakesTheNextNumber) {
  TlogFile log = makeLog();
  log.startLog("PlantWave", kVersion);
  log.startLog("PlantWave", kVersion);
  EXPECT_EQ(log.currentFile(), today(2));
  EXPECT_EQ(linesOf(today(1)).size(), 1u);
  EXPECT_EQ(linesOf(today(2)).size(), 1u);
  // A new program run the same day skips both.
  TlogFile next = makeLog();
  next.startLog("PlantWave", kVersion);
  EXPECT_EQ(next.currentFile(), today(3));
}

TEST_F(LogFileTest, LastWeeksFileOfTheNameIsDeletedAndReplaced) {
  const fs::path old = today(1);
  std::ofstream(old) << "last week\r\n";
  fs::last_write_time(old, std::chrono::file_clock::from_sys(clock.t - std::chrono::days(7)));
  TlogFile log = makeLog();
  log.startLog("PlantWave", kVersion);
  EXPECT_EQ(log.currentFile(), old);
  const auto lines = linesOf(old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" P          1 PlantWave"), std::string::npos);
}

TEST_F(LogFileTest, AFileTakes40001LinesAndTheNextGoesToTheNextNumber) {
  TlogFile log = makeLog();
  log.startLog("PlantWave", kVersion);
  for (int i = 2; i <= 40001; ++i) log.logLine(1, "Send(): ATS3?", i);
  EXPECT_EQ(log.currentFile(), today(1));
  log.logLine(1, "Send(): ATH", 40002);
  EXPECT_EQ(log.currentFile(), today(2));
  const auto first = linesOf(today(1));
  ASSERT_EQ(first.size(), 40001u);
  EXPECT_EQ(first.back().substr(24), " i      40001 Send(): ATS3?");
  const auto second = linesOf(today(2));
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].substr(24), " i      40002 Send(): ATH");
}

TEST_F(LogFileTest, ANewDayStartsAgainAtNumberOne) {
  TlogFile log = makeLog();
  log.startLog("PlantWave", kVersion);
  log.startLog("PlantWave", kVersion);  // number 2 today
  EXPECT_EQ(log.currentFile(), today(2));
  clock.t += std::chrono::days(1);
  log.startLog("PlantWave", kVersion);
  EXPECT_EQ(log.currentFile(), today(1));
}

TEST_F(LogFileTest, WithoutLogPathTheWorkingDirectoryTakesTheFiles) {
  for (const std::string& path : {std::string(), (root / "missing").string()}) {
    SCOPED_TRACE(path);
    store.machine(kKey).strings["LogPath"] = path;
    TlogFile log = makeLog();
    log.startLog("PlantWave", kVersion);
    EXPECT_EQ(fs::absolute(log.currentFile()), work / today(1).filename());
    fs::remove(work / today(1).filename());
  }
  EXPECT_FALSE(fs::exists(root / "missing"));  // never created
}

TEST_F(LogFileTest, ANameThatCannotBeCreatedFallsBackToTheProgramsNameAndDay) {
  clock.t = localTime(2004, 5, 17, 9, 55, 1, 123);
  TlogFile log = makeLog();
  log.startLog("no-such-folder/PlantWave", kVersion);
  EXPECT_EQ(log.currentFile(), logs / "z70config.816906240.log");
  EXPECT_EQ(linesOf(log.currentFile()).size(), 1u);
}

TEST_F(LogFileTest, AnEntryThatCannotBeWrittenIsLostAndTheNextStartsAFile) {
  clock.t = localTime(2004, 5, 17, 9, 55, 1, 123);
  store.machine(kKey).strings["LogPath"] = "";
  const fs::path gone = root / "gone";
  fs::create_directories(gone);
  fs::current_path(gone);
  fs::remove_all(gone);  // nothing can be created in the working directory now
  TlogFile log = makeLog();
  log.startLog("PlantWave", kVersion);
  EXPECT_TRUE(log.currentFile().empty());
  fs::current_path(work);
  log.logLine(1, "Send(): ATI", 7);
  EXPECT_EQ(linesOf(work / "PlantWave.Mon.  1.log"),
            std::vector<std::string>{"2004.05.17 09:55:01.123  i          7 Send(): ATI"});
}

// A disk that fills up: the file may grow only so far. The entry that does not fit is lost
// whole; once there is room again, the next entry lands in the same file on a line of its own.
TEST_F(LogFileTest, AFailedWriteLeavesNoPartOfTheEntryAndTheNextEntryIsWritten) {
  clock.t = localTime(2004, 5, 17, 9, 55, 1, 123);
  TlogFile log = makeLog();
  log.startLog("PlantWave", kVersion);
  const fs::path file = log.currentFile();
  const auto sizeBefore = fs::file_size(file);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  rlimit full = saved;
  full.rlim_cur = static_cast<rlim_t>(sizeBefore + 20);  // room for part of one entry
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  log.logLine(1, "Send(): ATS3?", 2);
  log.logLine(1, "Send(): ATS4?", 3);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(fs::file_size(file), sizeBefore);
  log.logLine(1, "Send(): ATI", 7);
  EXPECT_EQ(log.currentFile(), file);
  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "2004.05.17 09:55:01.123  i          7 Send(): ATI");
}

}  // namespace
}  // namespace z70
