// The poll CSV the program appends reads back sample for sample.

#include <gtest/gtest.h>

#include <sstream>

#include "health/HistoryCsv.h"
#include "report/HistoryReader.h"

namespace z70 {
namespace {

// Builds CSV text with the historycsv functions or by hand, runs it through the reader and
// compares the samples that come out. One test is a round trip, one mixes good rows with damaged
// ones, and one asks for a path that cannot be opened. The first two read from a string stream, so
// they need no file.
TEST(HistoryReader, ReadsBackWhatTheAppenderWrites) {
  ThistorySample a;
  a.timeMs = 1797343200250;
  a.radioId = 7;
  a.answered = true;
  a.responseMs = 312;
  a.rssiDbm = -81;
  a.centiVolts = 1365;
  a.deciCelsius = 275;
  // b sets just a time and an ID, so the round trip must also bring back -1 and kNone for values
  // that were never measured.
  ThistorySample b;
  b.timeMs = 1797343201000;
  b.radioId = 254;
  // The comma and the quotes in the name would shift the later columns if the writer and the
  // reader disagreed on quoting.
  std::string csv =
      historycsv::header() + historycsv::row(a, "=Pump, \"north\"") + historycsv::row(b, "");
  std::istringstream in(csv);
  const ThistoryRead read = readHistoryCsv(in);
  ASSERT_EQ(read.samples.size(), 2u);
  EXPECT_EQ(read.skippedRows, 0u);
  const ThistorySample& r = read.samples[0];
  EXPECT_EQ(r.timeMs, a.timeMs);
  EXPECT_EQ(r.radioId, 7);
  EXPECT_TRUE(r.answered);
  EXPECT_EQ(r.responseMs, 312);
  EXPECT_EQ(r.rssiDbm, -81);
  EXPECT_EQ(r.centiVolts, 1365);
  EXPECT_EQ(r.deciCelsius, 275);
  const ThistorySample& u = read.samples[1];
  EXPECT_EQ(u.radioId, 254);
  EXPECT_FALSE(u.answered);
  EXPECT_EQ(u.responseMs, -1);
  EXPECT_EQ(u.rssiDbm, ThistorySample::kNone);
  EXPECT_EQ(u.centiVolts, ThistorySample::kNone);
}

TEST(HistoryReader, SkipsRowsThatAreNoPollsAndKeepsTheRest) {
  const std::string csv = historycsv::header() +
                          "2026-12-15T14:00:00.000Z,1,A,1,200,-70,13.6,25\r\n"
                          "2026-12-15T14:00:0\r\n"                            // cut off by a crash
                          + historycsv::header() +                            // a restart
                          "2026-12-15T14:00:01Z,300,B,1,200,-70,13.6,25\r\n"  // no such ID
                          "not a time,2,C,1,200,-70,13.6,25\r\n"
                          "2026-12-15T14:00:02.5Z,2,C,0,,,,\r\n";
  std::istringstream in(csv);
  const ThistoryRead read = readHistoryCsv(in);
  ASSERT_EQ(read.samples.size(), 2u);
  // Skipped are the cut-off row, ID 300 and the unreadable time; the repeated header counts
  // neither as a sample nor as skipped.
  EXPECT_EQ(read.skippedRows, 3u);
  // The fraction ".5" means 500 ms, not 5: 14:00:02.5 less 14:00:00.000 is 2500.
  EXPECT_EQ(read.samples[1].timeMs - read.samples[0].timeMs, 2500);
}

TEST(HistoryReader, AMissingFileSaysWhy) {
  const ThistoryRead read = readHistoryCsvFile("/nonexistent/polls.csv");
  EXPECT_NE(read.problem.find("Cannot read /nonexistent/polls.csv: No such file"),
            std::string::npos);
}

}  // namespace
}  // namespace z70
