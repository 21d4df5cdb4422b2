/*
 * Converts a radio's named values between text and a TradioRecord. parseRecord chooses the JSON or
 * the INI reader by how the text opens, and parseAssignments takes command-line pairs; both routes
 * store through TradioRecord::set, so a repeated name replaces the earlier value. A parse gives
 * either a whole record or a reason, never a partly filled record. formatRecord writes the entries
 * in the order they were first set.
 */
#include "project/RadioRecord.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <sstream>

namespace z70 {

namespace {

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

TrecordParse failure(std::string why) {
  return {std::nullopt, std::move(why)};
}

// "name=value" into the record; false when the line is not one.
bool addAssignment(TradioRecord& record, std::string_view line) {
  // The first "=" splits the line, so "a=b=c" gives "a" the value "b=c". An empty value is
  // accepted, an empty name is not.
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  std::string name = trim(line.substr(0, eq));
  if (name.empty()) return false;
  record.set(std::move(name), trim(line.substr(eq + 1)));
  return true;
}

TrecordParse parseIni(const std::string& text) {
  TradioRecord record;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Skipped lines are counted too, so a failure reports the line's place in the whole text.
    ++number;
    const std::string t = trim(line);
    // Tested after trimming, so indented comments are skipped as well. Section headings are passed
    // over, which puts the keys of several sections into one record.
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') continue;
    if (!addAssignment(record, t))
      return failure("line " + std::to_string(number) + " is not name=value: " + t);
  }
  return {std::move(record), {}};
}

TrecordParse parseJson(const std::string& text) {
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return failure(std::string("not valid JSON: ") + e.what());
  }
  if (!j.is_object()) return failure("the JSON is not an object of names and values");
  TradioRecord record;
  // Strings and whole numbers are taken, so 5 becomes "5"; 5.0, true, null and nested values fail
  // the whole parse.
  for (const auto& [name, value] : j.items()) {
    if (value.is_string()) {
      record.set(name, value.get<std::string>());
    } else if (value.is_number_integer()) {
      record.set(name, std::to_string(value.get<long long>()));
    } else {
      return failure("the value of \"" + name + "\" is neither a text nor a whole number");
    }
  }
  return {std::move(record), {}};
}

}  // namespace

std::string TradioRecord::foldName(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    // tolower is undefined for negative values other than EOF, which a plain char may hold for
    // non-ASCII bytes; hence the cast to unsigned char.
    folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return folded;
}

bool TradioRecord::sameName(std::string_view a, std::string_view b) {
  return foldName(a) == foldName(b);
}

void TradioRecord::set(std::string name, std::string value) {
  // A match keeps its place and its first spelling: after "Radio Mode", setting "radio-mode"
  // changes the value only.
  for (Entry& e : entries_) {
    if (sameName(e.name, name)) {
      e.value = std::move(value);
      return;
    }
  }
  entries_.push_back({std::move(name), std::move(value)});
}

std::optional<std::string> TradioRecord::find(std::string_view name) const {
  for (const Entry& e : entries_)
    if (sameName(e.name, name)) return e.value;
  return std::nullopt;
}

std::string formatRecord(const TradioRecord& record, TrecordFormat format) {
  std::ostringstream out;
  switch (format) {
    case TrecordFormat::Ini:
      out << "[Radio]\n";
      for (const auto& e : record.entries()) out << e.name << '=' << e.value << '\n';
      break;
    case TrecordFormat::Json: {
      // ordered_json keeps the insertion order where plain json would sort the names. Starting
      // from object() makes an empty record print as {} and not as null.
      nlohmann::ordered_json j = nlohmann::ordered_json::object();
      for (const auto& e : record.entries()) j[e.name] = e.value;
      // Texts from a radio may hold any byte; invalid UTF-8 is replaced, not thrown.
      out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
      break;
    }
    case TrecordFormat::Text: {
      // The longest name sets the column: with names of 8 and 10 characters, the shorter gets 2
      // blanks of padding before the 2 that separate it from its value.
      std::size_t width = 0;
      for (const auto& e : record.entries()) width = std::max(width, e.name.size());
      for (const auto& e : record.entries())
        out << e.name << std::string(width - e.name.size(), ' ') << "  " << e.value << '\n';
      break;
    }
  }
  return out.str();
}

TrecordParse parseRecord(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Blank text is an empty record, not a failure.
  if (first == std::string::npos) return parseIni(text);
  // "[Radio]" opens an INI section; a JSON array is JSON, if not a record.
  if (text[first] == '{' || (text[first] == '[' && nlohmann::json::accept(text)))
    return parseJson(text);
  return parseIni(text);
}

TrecordParse parseAssignments(const std::vector<std::string>& assignments) {
  TradioRecord record;
  for (const std::string& a : assignments)
    if (!addAssignment(record, a)) return failure("\"" + a + "\" is not NAME=VALUE");
  return {std::move(record), {}};
}

}  // namespace z70
