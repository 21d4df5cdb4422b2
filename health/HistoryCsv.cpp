#include "health/HistoryCsv.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "health/ReadingText.h"
#include "radio/ParmNumbers.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

int16_t packed(std::optional<int64_t> value) {
  // kNone is the lowest int16, so a reading must lie above it.
  if (!value || *value <= std::numeric_limits<int16_t>::min() ||
      *value > std::numeric_limits<int16_t>::max())
    return ThistorySample::kNone;
  return static_cast<int16_t>(*value);
}

// A cell holding a radio's name, which comes from the radios themselves. A leading = + - @,
// tab or CR would make a spreadsheet run the name as a formula, so such a name is kept as text
// with an apostrophe in front; a comma, quote or line break puts it in quotes.
std::string nameCell(const std::string& name) {
  std::string cell = name;
  if (!cell.empty() && std::strchr("=+-@\t\r", cell.front()) != nullptr) cell.insert(0, "'");
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string reasonOf(int error) {
  return error != 0 ? std::generic_category().message(error) : "the write failed";
}

std::string cannotWrite(const std::string& path, const std::string& reason) {
  return "Cannot write " + path + ": " + reason + ".";
}

}  // namespace

std::string historycsv::cell(const std::string& text) {
  return nameCell(text);
}

ThistorySample sampleOf(const TpollRecord& poll) {
  using readingtext::parseFixed;
  ThistorySample s;
  s.timeMs = std::chrono::floor<std::chrono::milliseconds>(poll.time.time_since_epoch()).count();
  s.responseMs = poll.answered ? poll.responseMs : -1;
  s.radioId = static_cast<uint8_t>(poll.radioId);
  s.answered = poll.answered;
  const std::string rssi = poll.valueOf(pnRssi);
  if (!isNoRssiReading(rssi)) s.rssiDbm = packed(parseFixed(rssi, 0));
  s.centiVolts = packed(parseFixed(poll.valueOf(pnSupplyVoltage), 2));
  s.deciCelsius = packed(parseFixed(poll.valueOf(pnTemperature), 1));
  return s;
}

namespace historycsv {

std::string header() {
  return "time,radio ID,name,answered,response ms,RSSI,V,°C\r\n";
}

std::string isoTime(int64_t timeMs) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds(timeMs)};
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> hms{t - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{ymd.year()},
                unsigned{ymd.month()}, unsigned{ymd.day()}, static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                static_cast<int>(hms.subseconds().count()));
  return text;
}

std::string row(const ThistorySample& sample, const std::string& name) {
  std::string r = isoTime(sample.timeMs);
  r += ',';
  r += std::to_string(sample.radioId);
  r += ',';
  r += nameCell(name);
  r += sample.answered ? ",1," : ",0,";
  if (sample.answered && sample.responseMs >= 0) r += std::to_string(sample.responseMs);
  r += ',';
  if (sample.rssiDbm != ThistorySample::kNone) r += std::to_string(sample.rssiDbm);
  r += ',';
  if (sample.centiVolts != ThistorySample::kNone) r += readingtext::voltsText(sample.centiVolts);
  r += ',';
  if (sample.deciCelsius != ThistorySample::kNone)
    r += readingtext::celsiusText(sample.deciCelsius);
  r += "\r\n";
  return r;
}

bool write(const TpollHistory& history, const TradioNameOf& nameOf, std::ostream& out) {
  out << header();
  for (size_t i = 0; i < history.size() && out; ++i) {
    const ThistorySample& s = history.at(i);
    out << row(s, nameOf ? nameOf(s.radioId) : std::string());
  }
  out.flush();
  return static_cast<bool>(out);
}

std::string exportTo(const TpollHistory& history, const TradioNameOf& nameOf,
                     const std::string& path) {
  const std::string temp = path + ".tmp";
  std::error_code ec;
  errno = 0;
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) return cannotWrite(path, reasonOf(errno));
  const bool written = write(history, nameOf, out);
  out.close();
  const int error = errno;
  if (!written || out.fail()) {
    std::filesystem::remove(temp, ec);
    return cannotWrite(path, reasonOf(error));
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return cannotWrite(path, ec.message());
  }
  return {};
}

}  // namespace historycsv

namespace {

// Writes text at the end of the file in one write. When that fails, whatever part of it reached
// the file is cut off again. Empty on success, else the reason.
std::string appendWhole(const std::string& path, const std::string& text) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return reasonOf(errno);
  // Unbuffered: the text goes to the file in one write, none of it is held back for later.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::error_code sizeError;
  const auto before = std::filesystem::file_size(path, sizeError);
  errno = 0;
  bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
               std::fflush(file) == 0 && !std::ferror(file);
  int error = errno;
  if (std::fclose(file) != 0 && whole) {
    whole = false;
    error = errno;
  }
  if (whole) return {};
  std::error_code ignored;
  if (!sizeError) std::filesystem::resize_file(path, before, ignored);
  return reasonOf(error);
}

}  // namespace

std::string TcsvAppender::open(const std::string& path) {
  close();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // A file that is not there yet or empty takes the header now, so the file is a whole CSV
  // file before the first poll; a device (a size that cannot be read) takes rows only.
  const bool empty = !std::filesystem::exists(path, ec) || (!ec && size == 0);
  const std::string failure = appendWhole(path, empty ? historycsv::header() : std::string());
  if (!failure.empty()) return cannotWrite(path, failure);
  path_ = path;
  started_ = true;
  return {};
}

void TcsvAppender::close() {
  path_.clear();
  started_ = false;
}

TappendResult TcsvAppender::append(const ThistorySample& sample, const std::string& name) {
  TappendResult result;
  if (path_.empty()) {
    result.failure = "The polls are not being appended to a file.";
    return result;
  }
  std::error_code ec;
  const bool exists = std::filesystem::exists(path_, ec);
  const auto size = exists ? std::filesystem::file_size(path_, ec) : 0;
  const bool fresh = !exists || (!ec && size == 0);
  std::string text = historycsv::row(sample, name);
  if (fresh) text.insert(0, historycsv::header());
  const std::string failure = appendWhole(path_, text);
  if (!failure.empty()) {
    result.failure = cannotWrite(path_, failure);
    return result;
  }
  if (fresh && started_)
    result.restarted = path_ +
                       " was deleted or emptied while the polls were appended to it; a new file "
                       "was started with the header.";
  started_ = true;
  result.written = true;
  return result;
}

}  // namespace z70
