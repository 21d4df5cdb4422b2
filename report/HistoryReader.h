#pragma once

#include <istream>
#include <string>
#include <vector>

#include "health/PollHistory.h"

namespace z70 {

// Reads back the poll CSV the program appends while monitoring (health/HistoryCsv): one sample
// per row, in file order. Rows that are not polls (a second header after a restart, a line cut
// off by a crash) are counted and skipped, so one bad line never loses the rest of a day.
// Plain function; any thread.
struct ThistoryRead {
  std::vector<ThistorySample> samples;
  size_t skippedRows = 0;
  std::string problem;  // set when the file could not be read at all
};

ThistoryRead readHistoryCsv(std::istream& in);
ThistoryRead readHistoryCsvFile(const std::string& path);

// "2026-12-15T14:03:07.250Z" (the seconds' fraction optional) as ms since the epoch; false when
// the text is no such time.
bool parseIsoTime(const std::string& text, int64_t& timeMs);

}  // namespace z70
