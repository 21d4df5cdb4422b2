/*
 * Follows poll readings on their way into CSV: texts are parsed into fixed-point samples, samples
 * become rows, and rows reach a file either as a whole export or one by one through a
 * TcsvAppender. exportTo() works through a ".tmp" file beside the target, so a failed export
 * leaves the old file alone. The appender adds to its file and starts it again with a header when
 * it was deleted or emptied. The exact text of header() and row() is pinned by tests of its own,
 * so the appender tests can build their expected files from them.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "health/HistoryCsv.h"
#include "health/ReadingText.h"
#include "unit/health/Polls.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;
using test::kRunStartMs;
using test::poll;

// Read in binary, so that the CR LF line ends are compared as they are. A missing file gives an
// empty string, not an error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole content. The stream is a temporary and is closed at the end of the statement,
// so the text is in the file when put() returns.
void put(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A folder of its own per test, removed afterwards.
class CsvFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("z70-health-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was stopped midway may have left its folder behind; old files in it would change
    // what the appender and the export find.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST(readingtext, ParsesDecimalTextsInFixedPoint) {
  // The value is the number times ten to the power of decimals, rounded half away from zero:
  // "27.55" with one decimal gives 276 and "-0.05" gives -1. Blanks around the number are allowed,
  // inside it they are not. Exponents, hex and "nan" are refused, and so is 99999999999999,
  // although it would fit an int64_t.
  const struct {
    const char* text;
    int decimals;
    std::optional<int64_t> value;
  } cases[] = {
      {"13.6", 2, 1360}, {"12.25", 2, 1225}, {" 12 ", 2, 1200}, {"-3", 1, -30},
      {"27.5", 1, 275},  {"27.54", 1, 275},  {"27.55", 1, 276}, {"-0.05", 1, -1},
      {"+7", 0, 7},      {".5", 1, 5},       {"5.", 1, 50},     {"", 1, {}},
      {".", 1, {}},      {"-", 0, {}},       {"1e3", 0, {}},    {"12.3.4", 1, {}},
      {"nan", 1, {}},    {"0x10", 0, {}},    {"1 2", 0, {}},    {"99999999999999", 0, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(readingtext::parseFixed(c.text, c.decimals), c.value) << '"' << c.text << '"';
}

// voltsText() takes hundredths of a volt and shows at least one decimal, so 1200 is "12.0".
// celsiusText() takes tenths of a degree and drops a zero, so 270 is "27". The sign has to survive
// a whole part of 0, as in -5, which is "-0.5".
TEST(readingtext, VoltsShowHundredthsOnlyWhenTheyCountDegreesTheirTenths) {
  EXPECT_EQ(readingtext::voltsText(1360), "13.6");
  EXPECT_EQ(readingtext::voltsText(1225), "12.25");
  EXPECT_EQ(readingtext::voltsText(1200), "12.0");
  EXPECT_EQ(readingtext::voltsText(5), "0.05");
  EXPECT_EQ(readingtext::voltsText(-150), "-1.5");
  EXPECT_EQ(readingtext::celsiusText(270), "27");
  EXPECT_EQ(readingtext::celsiusText(275), "27.5");
  EXPECT_EQ(readingtext::celsiusText(0), "0");
  EXPECT_EQ(readingtext::celsiusText(-5), "-0.5");
  EXPECT_EQ(readingtext::celsiusText(-120), "-12");
}

TEST(sampleOf, ParsesTheReadingsAndLeavesOutWhatIsNoReading) {
  const struct {
    const char* name;
    std::string rssi, volts, celsius;
    // Each reading is packed into 16 bits, with kNone for no reading. 400 V would be 40000
    // hundredths, more than 32767, and becomes kNone. So does -3276.8, whose -32768 would still
    // fit the type: the usable range is -32767 to 32767. An RSSI of -151 is a proper number but
    // counts as no reading.
    int16_t rssiDbm, centiVolts, deciCelsius;
  } cases[] = {
      {"ordinary", "-80", "13.6", "27", -80, 1360, 270},
      {"decimals", "-80", "12.25", "27.5", -80, 1225, 275},
      {"a master hears no master", "-151", "12.0", "-4", ThistorySample::kNone, 1200, -40},
      {"not numbers", "ERROR", "OK", "hot", ThistorySample::kNone, ThistorySample::kNone,
       ThistorySample::kNone},
      {"beyond the packed range", "40000", "400", "-3276.8", ThistorySample::kNone,
       ThistorySample::kNone, ThistorySample::kNone},
      {"at the packed range", "-32767", "327.67", "3276.7", -32767, 32767, 32767},
      {"none brought", "", "", "", ThistorySample::kNone, ThistorySample::kNone,
       ThistorySample::kNone},
  };
  for (const auto& c : cases) {
    const ThistorySample s = sampleOf(poll(17, true, 1250, 420, c.rssi, c.volts, c.celsius));
    EXPECT_EQ(s.rssiDbm, c.rssiDbm) << c.name;
    EXPECT_EQ(s.centiVolts, c.centiVolts) << c.name;
    EXPECT_EQ(s.deciCelsius, c.deciCelsius) << c.name;
    EXPECT_EQ(s.radioId, 17) << c.name;
    EXPECT_TRUE(s.answered) << c.name;
    EXPECT_EQ(s.responseMs, 420) << c.name;
    // poll() is given an offset from the start of the run; the sample holds the absolute time.
    EXPECT_EQ(s.timeMs, kRunStartMs + 1250) << c.name;
  }
  const ThistorySample missed = sampleOf(poll(254, false, 0));
  EXPECT_FALSE(missed.answered);
  // A missed poll has -1 as its response time, because 0 could be taken for a very fast answer.
  EXPECT_EQ(missed.responseMs, -1);
  EXPECT_EQ(missed.radioId, 254);
}

TEST(historycsv, TimesAreIso8601UtcWithMilliseconds) {
  // 187250 ms are 3 minutes and 7.25 seconds, so kRunStartMs is 14:00:00 on that day. The case of
  // -1 needs rounding down, not towards zero: it belongs to the last second of 1969, with 999 ms.
  const struct {
    int64_t ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {kRunStartMs + 187250, "2026-12-15T14:03:07.250Z"},
      {1709164800000 + 86399999, "2024-02-29T23:59:59.999Z"},  // a leap day's last ms
      {1709251200000, "2024-03-01T00:00:00.000Z"},
      {951782400007, "2000-02-29T00:00:00.007Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(historycsv::isoTime(c.ms), c.text) << c.ms;
}

TEST(historycsv, RowsQuoteAndGuardNamesAndLeaveMissingValuesEmpty) {
  ThistorySample full = test::sample(7, kRunStartMs + 187250);
  full.responseMs = 312;
  full.rssiDbm = -87;
  full.centiVolts = 1225;
  full.deciCelsius = 275;
  // The same sample with values that need fewer decimals, to show 12.0 V and 27 °C beside 12.25
  // and 27.5.
  ThistorySample whole = full;
  whole.centiVolts = 1200;
  whole.deciCelsius = 270;
  const ThistorySample missed = test::sample(254, kRunStartMs, false);
  const std::string t = "2026-12-15T14:03:07.250Z,7,";
  const std::string m = "2026-12-15T14:00:00.000Z,254,";
  // A name that starts with =, +, -, @, a tab or a CR gets an apostrophe in front, so that a
  // spreadsheet takes it as text and not as a formula. After that it is quoted if it holds a
  // comma, a quote or a line break, with its quotes doubled, so the apostrophe ends up inside the
  // quotes. Just the first character counts for the apostrophe: "a=b" stays as it is. A missed
  // poll leaves its four values empty but keeps their commas, so the columns still line up.
  const struct {
    ThistorySample sample;
    std::string name;
    std::string row;
  } cases[] = {
      {full, "Pump 3", t + "Pump 3,1,312,-87,12.25,27.5\r\n"},
      {whole, "", t + ",1,312,-87,12.0,27\r\n"},
      {missed, "Tank", m + "Tank,0,,,,\r\n"},
      {missed, "North, upper", m + "\"North, upper\",0,,,,\r\n"},
      {missed, "The \"big\" one", m + "\"The \"\"big\"\" one\",0,,,,\r\n"},
      {missed, "two\nlines", m + "\"two\nlines\",0,,,,\r\n"},
      {missed, "=HYPERLINK(\"x\")", m + "\"'=HYPERLINK(\"\"x\"\")\",0,,,,\r\n"},
      {missed, "+1", m + "'+1,0,,,,\r\n"},
      {missed, "-2", m + "'-2,0,,,,\r\n"},
      {missed, "@SUM(A1)", m + "'@SUM(A1),0,,,,\r\n"},
      {missed, "\tx", m + "'\tx,0,,,,\r\n"},
      {missed, "\rx", m + "\"'\rx\",0,,,,\r\n"},
      {missed, "Süd °5", m + "Süd °5,0,,,,\r\n"},
      {missed, "a=b", m + "a=b,0,,,,\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(historycsv::row(c.sample, c.name), c.row) << c.name;
  EXPECT_EQ(historycsv::header(), "time,radio ID,name,answered,response ms,RSSI,V,°C\r\n");
}

// Two radios, one that answers twice and one that misses its poll, so an export has full rows and
// an empty one.
TpollHistory smallHistory() {
  TpollHistory history(10);
  history.append(sampleOf(poll(3, true, 0, 250, "-80", "13.6", "27")));
  history.append(sampleOf(poll(4, false, 1500)));
  history.append(sampleOf(poll(3, true, 3000, 260, "-81", "13.55", "27.5")));
  return history;
}

// One name needs quoting and the other the apostrophe, so both rules go through each export.
std::string nameOf(int32_t id) {
  return id == 3 ? "North, \"upper\"" : "=cmd";
}

TEST(historycsv, WritesHeaderThenEveryPollOldestFirst) {
  std::ostringstream out;
  // The names are not in the history; write() asks nameOf for them by radio ID.
  ASSERT_TRUE(historycsv::write(smallHistory(), nameOf, out));
  EXPECT_EQ(out.str(),
            "time,radio ID,name,answered,response ms,RSSI,V,°C\r\n"
            "2026-12-15T14:00:00.000Z,3,\"North, \"\"upper\"\"\",1,250,-80,13.6,27\r\n"
            "2026-12-15T14:00:01.500Z,4,'=cmd,0,,,,\r\n"
            "2026-12-15T14:00:03.000Z,3,\"North, \"\"upper\"\"\",1,260,-81,13.55,27.5\r\n");
}

TEST_F(CsvFiles, PythonsCsvModuleReadsTheExportBack) {
  const fs::path file = dir / "history.csv";
  ASSERT_EQ(historycsv::exportTo(smallHistory(), nameOf, file.string()), "");
  const std::string command =
      "python3 -c \"import csv, json, sys; "
      "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))\" '" +
      file.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string json;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) json.append(buffer, n);
  // pclose() waits for the command and returns its exit status, so a missing python3 or an error
  // in the script stops the test here, not at the comparison.
  ASSERT_EQ(::pclose(pipe), 0) << json;
  EXPECT_EQ(json,
            "[[\"time\", \"radio ID\", \"name\", \"answered\", \"response ms\", \"RSSI\", "
            "\"V\", \"\\u00b0C\"], "
            "[\"2026-12-15T14:00:00.000Z\", \"3\", \"North, \\\"upper\\\"\", \"1\", \"250\", "
            "\"-80\", \"13.6\", \"27\"], "
            "[\"2026-12-15T14:00:01.500Z\", \"4\", \"'=cmd\", \"0\", \"\", \"\", \"\", \"\"], "
            "[\"2026-12-15T14:00:03.000Z\", \"3\", \"North, \\\"upper\\\"\", \"1\", \"260\", "
            "\"-81\", \"13.55\", \"27.5\"]]\n");
}

TEST_F(CsvFiles, ExportReplacesAnOldFileOnlyWithACompleteOne) {
  const fs::path file = dir / "history.csv";
  put(file, "old export\r\n");
  ASSERT_EQ(historycsv::exportTo(smallHistory(), nameOf, file.string()), "");
  std::ostringstream expected;
  historycsv::write(smallHistory(), nameOf, expected);
  EXPECT_EQ(slurp(file), expected.str());
  // After a good export the temporary file has taken the target's place, so nothing of that name
  // is left.
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  // The temporary file cannot be made: the old file stays as it was.
  put(file, "old export\r\n");
  // A folder with the temporary file's name makes opening it fail, and does so for root as well,
  // whom file permissions would not stop.
  fs::create_directory(file.string() + ".tmp");
  EXPECT_EQ(historycsv::exportTo(smallHistory(), nameOf, file.string()),
            "Cannot write " + file.string() + ": Is a directory.");
  EXPECT_EQ(slurp(file), "old export\r\n");
  fs::remove(file.string() + ".tmp");

  // The file cannot be replaced (a folder of that name): no temporary file is left behind.
  const fs::path folder = dir / "taken";
  fs::create_directories(folder / "inside");
  const std::string error = historycsv::exportTo(smallHistory(), nameOf, folder.string());
  // rfind with position 0 checks just the beginning of the message; the reason after the colon is
  // left open.
  EXPECT_EQ(error.rfind("Cannot write " + folder.string() + ": ", 0), 0u) << error;
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_FALSE(fs::exists(folder.string() + ".tmp"));
}

TEST_F(CsvFiles, ExportIntoAMissingFolderSaysWhy) {
  const std::string path = (dir / "gone" / "history.csv").string();
  EXPECT_EQ(historycsv::exportTo(smallHistory(), nameOf, path),
            "Cannot write " + path + ": No such file or directory.");
  // The export does not create missing folders on the way.
  EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST_F(CsvFiles, AppenderWritesTheHeaderOnceAcrossReopening) {
  const fs::path file = dir / "live.csv";
  const ThistorySample a = sampleOf(poll(3, true, 0, 250, "-80", "13.6", "27"));
  const ThistorySample b = sampleOf(poll(4, false, 1500));
  {
    TcsvAppender appender;
    ASSERT_EQ(appender.open(file.string()), "");
    EXPECT_TRUE(appender.isOpen());
    EXPECT_EQ(appender.path(), file.string());
    ASSERT_TRUE(appender.append(a, "North"));
    // Each row is in the file as soon as append returns.
    EXPECT_EQ(slurp(file), historycsv::header() + historycsv::row(a, "North"));
  }
  // A second appender on the same file, after the first was destroyed at the end of its block. It
  // finds content there and goes on below it without a second header.
  TcsvAppender again;
  ASSERT_EQ(again.open(file.string()), "");
  ASSERT_TRUE(again.append(b, "+South"));
  again.close();
  EXPECT_FALSE(again.isOpen());
  // Appending after close() fails and leaves the file as it is.
  EXPECT_FALSE(again.append(a, "North"));
  EXPECT_EQ(slurp(file),
            historycsv::header() + historycsv::row(a, "North") + historycsv::row(b, "+South"));

  // An empty file gets the header too.
  put(file, "");
  // The closed appender can be opened again.
  ASSERT_EQ(again.open(file.string()), "");
  ASSERT_TRUE(again.append(b, "x"));
  EXPECT_EQ(slurp(file), historycsv::header() + historycsv::row(b, "x"));
}

TEST_F(CsvFiles, AppenderSaysWhyItCannotWrite) {
  TcsvAppender appender;
  const std::string path = (dir / "gone" / "live.csv").string();
  EXPECT_EQ(appender.open(path), "Cannot write " + path + ": No such file or directory.");
  EXPECT_FALSE(appender.isOpen());
  // An appender whose open() failed refuses rows, so a caller that goes on regardless gets a
  // failure and not a lost row.
  EXPECT_FALSE(appender.append(test::sample(1, 0), "x"));
}

TEST(TcsvAppender, AFullDiskFailsTheAppendAndSaysWhy) {
  TcsvAppender appender;
  // /dev/full is a Linux device that can be opened but answers every write with "no space left".
  // So open() succeeds here, and the full disk shows up at the first append.
  ASSERT_EQ(appender.open("/dev/full"), "");
  const TappendResult result = appender.append(test::sample(1, 0), "x");
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.failure, "Cannot write /dev/full: No space left on device.");
}

TEST_F(CsvFiles, AFileDeletedOrEmptiedWhileAppendingStartsAgainWithItsHeader) {
  const fs::path file = dir / "live.csv";
  const ThistorySample a = sampleOf(poll(3, true, 0, 250, "-80", "13.6", "27"));
  const ThistorySample b = sampleOf(poll(4, false, 1500));
  const std::string restarted =
      file.string() +
      " was deleted or emptied while the polls were appended to it; a new file was started with "
      "the header.";
  struct Case {
    const char* name;
    // What happens to the file between two appends, while the appender has it open.
    std::function<void()> change;
  } cases[] = {
      {"deleted", [&] { fs::remove(file); }},
      {"emptied", [&] { put(file, ""); }},
      // Moved away and a new file put in its place: the old inode never takes another row.
      {"replaced",
       [&] {
         // An open file stays the same file when it is renamed, so without a look at the path the
         // next row would go on into old.csv.
         fs::rename(file, dir / "old.csv");
         put(file, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears away what the case before left; otherwise open() would find rows there and the first
    // append would write no header.
    fs::remove(file);
    TcsvAppender appender;
    ASSERT_EQ(appender.open(file.string()), "");
    const TappendResult first = appender.append(a, "North");
    ASSERT_TRUE(first.written);
    EXPECT_EQ(first.restarted, "");
    c.change();
    const TappendResult second = appender.append(b, "South");
    ASSERT_TRUE(second.written);
    // The row is written to the new file and the restart is reported along with it, one time: the
    // third append says nothing more.
    EXPECT_EQ(second.restarted, restarted);
    const TappendResult third = appender.append(a, "North");
    EXPECT_EQ(third.restarted, "");
    // The first row is not here, as it went with the old content. The header was written again
    // before the row that found the file gone.
    EXPECT_EQ(slurp(file),
              historycsv::header() + historycsv::row(b, "South") + historycsv::row(a, "North"));
  }
}

// A file that may grow only so far, as on a disk that fills up: the row that does not fit is
// not left in the file in part, and the reason is given.
TEST_F(CsvFiles, ARowThatDoesNotFitLeavesNoPartOfItInTheFile) {
  const fs::path file = dir / "live.csv";
  const ThistorySample a = sampleOf(poll(3, true, 0, 250, "-80", "13.6", "27"));
  TcsvAppender appender;
  ASSERT_EQ(appender.open(file.string()), "");
  ASSERT_TRUE(appender.append(a, "North").written);
  const std::string before = slurp(file);

  // The limit holds for the whole process, not just for this file. It is put back right after the
  // one append, before the checks, so that other output of the test program does not run into it.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal would end the test program.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  rlimit full = saved;
  // Just the soft limit is lowered. The hard limit stays, because a process without special rights
  // could not raise it again.
  full.rlim_cur = static_cast<rlim_t>(before.size() + 10);  // room for part of a row
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  const TappendResult cut = appender.append(a, "North");
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(cut.written);
  EXPECT_EQ(cut.failure, "Cannot write " + file.string() + ": File too large.");
  // The first 10 bytes of the row had room, so a write may put them in the file before it fails.
  // The appender has to cut the file back to its last whole row, or the next row would be joined
  // to that piece.
  EXPECT_EQ(slurp(file), before);
  // Room again: the next row goes in whole after the last whole one.
  ASSERT_TRUE(appender.append(a, "North").written);
  EXPECT_EQ(slurp(file), before + historycsv::row(a, "North"));
}

}  // namespace
}  // namespace z70
