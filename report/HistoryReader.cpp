/*
 * Turns the text of a poll CSV into samples, one line at a time. The stream reader strips line
 * endings and a leading byte order mark, splits the line into cells and converts these into a
 * sample; a line that fails on that path is counted instead of stored. The file reader only opens
 * the path and passes its stream on, or fills in the problem text. Nothing is kept between calls.
 */
#include "report/HistoryReader.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>

#include "health/ReadingText.h"

namespace z70 {

namespace {

// The cells of one RFC 4180 line (quotes around a cell, "" inside one).
std::vector<std::string> cellsOf(const std::string& line) {
  // Starts with one empty cell, so a,,b gives three cells with the middle one empty.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote is tested before the closing one; otherwise the first of the pair would
      // end the quoted part.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

bool digits(const std::string& s, size_t at, size_t n, int& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

std::optional<int64_t> fixedCell(const std::string& cell, int decimals) {
  if (cell.empty()) return std::nullopt;
  return readingtext::parseFixed(cell, decimals);
}

// A reading packed as the history keeps it; out-of-range values stay "none".
int16_t packed(std::optional<int64_t> value) {
  // The lower bound is refused along with everything below it, so -32768 is never stored as a
  // measured value.
  if (!value || *value <= std::numeric_limits<int16_t>::min() ||
      *value > std::numeric_limits<int16_t>::max())
    return ThistorySample::kNone;
  return static_cast<int16_t>(*value);
}

bool sampleOfRow(const std::vector<std::string>& c, ThistorySample& s) {
  if (c.size() != 8) return false;
  if (!parseIsoTime(c[0], s.timeMs)) return false;
  const auto id = fixedCell(c[1], 0);
  if (!id || *id < 0 || *id > 255) return false;
  s.radioId = static_cast<uint8_t>(*id);
  if (c[3] != "0" && c[3] != "1") return false;
  s.answered = c[3] == "1";
  const auto response = fixedCell(c[4], 0);
  // A response time counts only for an answered poll and must fit 32 bits; anything else becomes
  // -1 without rejecting the row.
  s.responseMs = s.answered && response && *response >= 0 && *response < (int64_t{1} << 31)
                     ? static_cast<int32_t>(*response)
                     : -1;
  s.rssiDbm = packed(fixedCell(c[5], 0));
  s.centiVolts = packed(fixedCell(c[6], 2));
  s.deciCelsius = packed(fixedCell(c[7], 1));
  return true;
}

}  // namespace

bool parseIsoTime(const std::string& t, int64_t& timeMs) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The length test stands before the single-character lookups, so a short text fails before it is
  // indexed out of range.
  if (!digits(t, 0, 4, y) || t.size() < 20 || t[4] != '-' || !digits(t, 5, 2, mo) || t[7] != '-' ||
      !digits(t, 8, 2, d) || t[10] != 'T' || !digits(t, 11, 2, h) || t[13] != ':' ||
      !digits(t, 14, 2, mi) || t[16] != ':' || !digits(t, 17, 2, s))
    return false;
  size_t at = 19;
  int ms = 0;
  if (t[at] == '.') {
    int scale = 100;
    ++at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
      // Digits weigh 100, 10, 1 and then 0: .25 gives 250 ms, and .2509 gives 250 as well.
      ms += (t[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
  }
  if (at + 1 != t.size() || t[at] != 'Z') return false;
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                           day{static_cast<unsigned>(d)}};
  // Second 60 is accepted for a leap second and runs over into the next minute.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return false;
  const auto tp = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
  timeMs = duration_cast<milliseconds>(tp.time_since_epoch()).count();
  return true;
}

ThistoryRead readHistoryCsv(std::istream& in) {
  ThistoryRead read;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The mark must go before the header test, or the first line would not start with "time,".
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const bool header = line.rfind("time,", 0) == 0;
    first = false;
    if (line.empty() || header) continue;
    ThistorySample s;
    if (sampleOfRow(cellsOf(line), s))
      read.samples.push_back(s);
    else
      ++read.skippedRows;
  }
  return read;
}

ThistoryRead readHistoryCsvFile(const std::string& path) {
  // Cleared so that an error left by an earlier call is not reported as the reason.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ThistoryRead failed;
    failed.problem = "Cannot read " + path + ": " +
                     (errno != 0 ? std::strerror(errno) : std::string("it cannot be opened")) + ".";
    return failed;
  }
  return readHistoryCsv(in);
}

}  // namespace z70
