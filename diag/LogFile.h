#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "serial/LogWriter.h"

namespace z70 {

// The log file: one line per entry with date, time, level and count. Files rotate by weekday
// and size: "<base>.<weekday>.<nnn>.log", at most kMaxLines lines each; a file of the same name
// left from an earlier day is deleted when its name comes round again, so about a week of logs
// stays. The folder is the machine-wide "LogPath" setting, read only, never created; without
// one the files go to the current working directory, which is never changed. Failures lose the
// entry silently, and leave no part of it in the file; the next entry tries the file again (a
// disk that was full takes lines once it has room). UI thread only.
class TlogFile : public LogWriter {
 public:
  // A file takes entries while it holds no more than this many lines, so its last count is one
  // more.
  static constexpr std::int32_t kMaxLines = 40000;
  static constexpr std::int32_t kLastSeqNo = 999;

  // settingsKey: the brand's settings key; its machine-wide twin holds "LogPath".
  // executablePath: names the fallback file.
  TlogFile(SettingsStore& settings, std::string settingsKey, const Clock& clock,
           const LocaleFormat& locale, std::string executablePath);

  // Opens a logging period: a new file whose first line is base name + " " + version (level 3,
  // count 1).
  void startLog(const std::string& baseName, const std::string& version);
  void logLine(int level, const std::string& text, std::int32_t count) override;

  // The file being written; empty before the first.
  const std::filesystem::path& currentFile() const { return currentPath_; }

  // "<base>.<day>.<number>.log", the number right-aligned in three characters (1000 is "000").
  static std::string fileName(const std::string& base, const std::string& day, std::int32_t seqNo);
  // "yyyy/mm/dd hh:mm:ss.zzz " in local time, with the given separators.
  static std::string timeStamp(std::chrono::system_clock::time_point t, char dateSep, char timeSep);
  // Time stamp, level tag, count right-aligned in 10 characters, a blank and the text, CR LF.
  static std::string entry(const std::string& stamp, int level, const std::string& text,
                           std::int32_t count);
  // The day as an MS-DOS date-time number (time bits 0), in decimal.
  static std::string dosDate(std::chrono::system_clock::time_point t);

 private:
  bool startFile(std::chrono::system_clock::time_point now);
  std::filesystem::path folder();
  void dropFailedEntry(std::uintmax_t sizeBefore);
  bool reopen();

  SettingsStore& settings_;
  std::string settingsKey_;
  const Clock& clock_;
  const LocaleFormat& locale_;
  std::string executablePath_;

  std::ofstream logFile_;
  bool writeFailed_ = false;  // the last entry was lost; the stream was closed
  std::filesystem::path currentPath_;
  std::string baseName_;
  std::int32_t linesInFile_ = 0;
  std::int32_t seqNo_ = 0;
  int lastDate_ = 0;  // yyyymmdd of the day a file was last started; 0 none
  std::string logPath_;
};

}  // namespace z70
