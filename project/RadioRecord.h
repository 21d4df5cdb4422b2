#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace z70 {

// One radio's parameters by name, in a fixed order: what `get` prints, `set --from` reads and
// `project export|import` moves. Names are the project file's keys (see RecordSettings); a name
// given by a user matches regardless of letter case, blanks, "-" and "_". A plain value; any
// thread.
class TradioRecord {
 public:
  struct Entry {
    std::string name;
    std::string value;
    bool operator==(const Entry&) const = default;
  };

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  // Adds the entry, or replaces the value of one with a matching name.
  void set(std::string name, std::string value);
  // The value of the entry whose name matches; nothing when none does.
  std::optional<std::string> find(std::string_view name) const;

  // "Radio Mode", "radio-mode" and "RADIO_MODE" are one name.
  static std::string foldName(std::string_view name);
  static bool sameName(std::string_view a, std::string_view b);

 private:
  std::vector<Entry> entries_;
};

// The record as text. Results carry the reason when the input is not a record.
enum class TrecordFormat { Ini, Json, Text };

std::string formatRecord(const TradioRecord& record, TrecordFormat format);

struct TrecordParse {
  std::optional<TradioRecord> record;
  std::string problem;  // set when record is empty
};
// An INI record ("name=value" lines; sections, blank lines and ";" or "#" comments skipped) or
// a JSON object of strings (whole numbers are taken as their text); JSON when it opens with
// "{" or is a JSON array.
TrecordParse parseRecord(const std::string& text);
// A command line's "name=value".
TrecordParse parseAssignments(const std::vector<std::string>& assignments);

}  // namespace z70
