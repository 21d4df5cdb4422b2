/*
 * Writes log entries, one line each, into a set of numbered files. logLine drives it: it has
 * startFile choose and open a file when none is begun or the current one is full, has reopen bring
 * the stream back after a lost entry, then writes and flushes. An entry that fails goes to
 * dropFailedEntry, which cuts the file back to its earlier size. linesInFile_ and writeFailed_
 * carry this state from call to call. startLog comes first, since it sets the base name the file
 * names are built from.
 */
#include "diag/LogFile.h"

#include <ctime>

namespace z70 {

namespace {

std::tm localTm(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}

int dayNumber(std::chrono::system_clock::time_point t) {
  const std::tm tm = localTm(t);
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string twoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// Right-aligned in width characters; a longer text keeps its last width characters.
std::string rightAligned(const std::string& s, size_t width) {
  // Padding by the full width first keeps the start of substr from going below zero. With width 3,
  // "7" becomes four characters and the last three are "  7"; "1000" becomes seven and leaves
  // "000".
  const std::string padded = std::string(width, ' ') + s;
  return padded.substr(padded.size() - width);
}

const char* levelTag(int level) {
  switch (level) {
    case 1:
      return " i ";
    case 2:
      return " e ";
    default:
      return " P ";
  }
}

}  // namespace

TlogFile::TlogFile(SettingsStore& settings, std::string settingsKey, const Clock& clock,
                   const LocaleFormat& locale, std::string executablePath)
    : settings_(settings),
      settingsKey_(std::move(settingsKey)),
      clock_(clock),
      locale_(locale),
      executablePath_(std::move(executablePath)) {}

std::string TlogFile::fileName(const std::string& base, const std::string& day,
                               std::int32_t seqNo) {
  return base + "." + day + "." + rightAligned(std::to_string(seqNo), 3) + ".log";
}

std::string TlogFile::timeStamp(std::chrono::system_clock::time_point t, char dateSep,
                                char timeSep) {
  const std::tm tm = localTm(t);
  // For a time before 1970 the remainder is negative, so 1000 is added: -1 ms gives 999.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  const int millis = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return std::to_string(tm.tm_year + 1900) + dateSep + twoDigits(tm.tm_mon + 1) + dateSep +
         twoDigits(tm.tm_mday) + " " + twoDigits(tm.tm_hour) + timeSep + twoDigits(tm.tm_min) +
         timeSep + twoDigits(tm.tm_sec) + "." + std::to_string(millis / 100) +
         twoDigits(millis % 100) + " ";
}

std::string TlogFile::entry(const std::string& stamp, int level, const std::string& text,
                            std::int32_t count) {
  return stamp + levelTag(level) + rightAligned(std::to_string(count), 10) + " " + text + "\r\n";
}

std::string TlogFile::dosDate(std::chrono::system_clock::time_point t) {
  const std::tm tm = localTm(t);
  // Years count from 1980 in the top seven bits, then four bits of month and five of day. 9 March
  // 2024 is 44 << 25 | 3 << 21 | 9 << 16 = 1483276288. From 2044 on the top bit is set, so the
  // value must stay unsigned.
  const std::uint32_t value = (static_cast<std::uint32_t>(tm.tm_year + 1900 - 1980) << 25) |
                              (static_cast<std::uint32_t>(tm.tm_mon + 1) << 21) |
                              (static_cast<std::uint32_t>(tm.tm_mday) << 16);
  return std::to_string(value);
}

void TlogFile::startLog(const std::string& baseName, const std::string& version) {
  baseName_ = baseName;
  // A count of 0 makes the logLine call below start a new file, even if the current one has room.
  linesInFile_ = 0;
  logLine(3, baseName + " " + version, 1);
}

void TlogFile::logLine(int level, const std::string& text, std::int32_t count) {
  const auto now = clock_.now();
  if (linesInFile_ == 0 || linesInFile_ > kMaxLines) {
    // The count is still 0 after a failed start, so the next entry tries to start a file again.
    if (!startFile(now)) return;
  } else if (writeFailed_ && !reopen()) {
    return;
  }
  std::error_code ec;
  const std::uintmax_t sizeBefore = std::filesystem::file_size(currentPath_, ec);
  logFile_ << entry(timeStamp(now, locale_.dateSeparator(), locale_.timeSeparator()), level, text,
                    count);
  logFile_.flush();
  if (!logFile_) {
    dropFailedEntry(ec ? static_cast<std::uintmax_t>(-1) : sizeBefore);
    return;
  }
  ++linesInFile_;
}

// A failed write may have put part of the entry on disk: cut it off, so the next entry starts
// a line of its own. The stream keeps its error state once set, so it is closed and the next
// entry opens the file again.
void TlogFile::dropFailedEntry(std::uintmax_t sizeBefore) {
  // Closing comes before the cut: it may still push buffered bytes to disk, which an earlier cut
  // would miss.
  logFile_.close();
  logFile_.clear();
  writeFailed_ = true;
  std::error_code ec;
  if (sizeBefore != static_cast<std::uintmax_t>(-1))
    std::filesystem::resize_file(currentPath_, sizeBefore, ec);
}

bool TlogFile::reopen() {
  logFile_.clear();
  logFile_.open(currentPath_, std::ios::binary | std::ios::app);
  if (!logFile_.is_open()) {
    logFile_.clear();
    return false;
  }
  writeFailed_ = false;
  return true;
}

// The machine-wide "LogPath" when it names a folder; otherwise the working directory.
std::filesystem::path TlogFile::folder() {
  if (std::unique_ptr<SettingsKey> key = settings_.openMachineKey(settingsKey_))
    logPath_ = key->readString("LogPath");
  std::error_code ec;
  if (!logPath_.empty() && std::filesystem::is_directory(logPath_, ec)) return logPath_;
  // An empty folder leaves the bare file name, which resolves against the working directory.
  return {};
}

bool TlogFile::startFile(std::chrono::system_clock::time_point now) {
  if (logFile_.is_open()) {
    logFile_.flush();
    logFile_.close();
  }
  logFile_.clear();
  writeFailed_ = false;
  const int today = dayNumber(now);
  if (today != lastDate_) {
    lastDate_ = today;
    seqNo_ = 1;
  }
  linesInFile_ = 0;
  const std::filesystem::path dir = folder();
  const std::string day = locale_.weekdayAbbrev(now);
  const std::string todayText = locale_.shortDate(now);
  std::filesystem::path path = dir / fileName(baseName_, day, seqNo_);
  std::error_code ec;
  // Looks for a free number from seqNo_ on. If 999 is taken too, the loop ends at 1000, whose name
  // ends in "000", and the open below replaces what that file held.
  while (std::filesystem::exists(path, ec) && seqNo_ <= kLastSeqNo) {
    // A file counts as taken unless it is shown to be old and was removed; one whose time or
    // content cannot be read is passed over.
    bool taken = true;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (!ec && std::ifstream(path).is_open()) {
      const auto when = std::chrono::file_clock::to_sys(written);
      const auto stamp = std::chrono::time_point_cast<std::chrono::system_clock::duration>(when);
      // A file of an earlier day gives its name up; one that will not go is skipped.
      if (locale_.shortDate(stamp) != todayText) taken = !std::filesystem::remove(path, ec);
    }
    if (taken) {
      ++seqNo_;
      path = dir / fileName(baseName_, day, seqNo_);
    }
  }
  logFile_.open(path, std::ios::binary | std::ios::trunc);
  if (!logFile_.is_open()) {
    logFile_.clear();
    path = dir /
           (std::filesystem::path(executablePath_).stem().string() + "." + dosDate(now) + ".log");
    logFile_.open(path, std::ios::binary | std::ios::trunc);
  }
  if (!logFile_.is_open()) {
    logFile_.clear();
    currentPath_.clear();
    return false;
  }
  currentPath_ = path;
  return true;
}

}  // namespace z70
