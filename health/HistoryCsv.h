#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "health/PollHistory.h"
#include "link/PollRecord.h"

namespace z70 {

// The name a radio has in the project (empty when none).
using TradioNameOf = std::function<std::string(int32_t radioId)>;

// Monitoring history as CSV (RFC 4180, UTF-8, CR LF): one row per poll with its time in
// ISO 8601 UTC, radio ID, name, answered (1/0), response ms, RSSI, V and degrees Celsius;
// values the poll did not bring are empty cells. A name a spreadsheet would take for a formula
// gets an apostrophe in front.
namespace historycsv {
// The header row, with its line end.
std::string header();
// A poll as a row, with its line end.
std::string row(const ThistorySample& sample, const std::string& name);
// A cell of text that comes from outside (a radio's name): kept as text where a spreadsheet
// would run it as a formula, quoted where it holds a comma, quote or line break.
std::string cell(const std::string& text);
// "2026-12-15T14:03:07.250Z"
std::string isoTime(int64_t timeMs);
// Every poll of the history, header first. False when the stream failed.
bool write(const TpollHistory& history, const TradioNameOf& nameOf, std::ostream& out);
// Writes the history to path through a temporary file beside it, so an existing file is
// replaced only by a complete one. Empty on success, else why not.
std::string exportTo(const TpollHistory& history, const TradioNameOf& nameOf,
                     const std::string& path);
}  // namespace historycsv

// A poll sample made from a poll record (values parsed, out-of-range ones left out).
ThistorySample sampleOf(const TpollRecord& poll);

// What one append did.
struct TappendResult {
  bool written = false;  // the row is in the file, whole
  std::string failure;   // why not, for the user; empty when written
  // Said once: the file had gone or been emptied since the last row, so a new one was started
  // with the header. Empty otherwise.
  std::string restarted;
  explicit operator bool() const { return written; }
};

// Appends each poll to a CSV file as it happens, for unattended runs: the header goes into a
// new or empty file, every row is written whole and flushed at once, so a crash loses at most
// the poll it happened in. The file is opened by its path for every row, so a file that was
// deleted or replaced while appending is never written to its old inode: the next row starts
// a new file there. A row that does not fit (a full disk) is cut off again, so the file never
// ends in part of a row. UI thread, or the one thread that uses it.
class TcsvAppender {
 public:
  TcsvAppender() = default;
  TcsvAppender(const TcsvAppender&) = delete;
  TcsvAppender& operator=(const TcsvAppender&) = delete;

  // Empty on success, else why the file cannot be written.
  std::string open(const std::string& path);
  void close();
  bool isOpen() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  TappendResult append(const ThistorySample& sample, const std::string& name);

 private:
  std::string path_;
  bool started_ = false;  // the file holds our header or rows
};

}  // namespace z70
