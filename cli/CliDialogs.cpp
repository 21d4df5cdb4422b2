/*
 * Message boxes become lines on the error stream, and questions are answered at once. Errors and
 * information texts are also kept until clear(), while warnings are only printed.
 */
#include "cli/CliDialogs.h"

#include <algorithm>

namespace z70 {

void CliDialogs::write(const char* kind, const std::string& text) {
  if (text.empty()) return;
  // A box's line breaks are carriage returns; a terminal wants newlines.
  std::string line = text;
  std::replace(line.begin(), line.end(), '\r', '\n');
  err_ << "z70cli: " << kind << line << '\n';
  err_.flush();
}

void CliDialogs::info(const std::string& text) {
  infos_.push_back(text);
  if (!quiet_) write("", text);
}

void CliDialogs::error(const std::string& text) {
  errors_.push_back(text);
  write("", text);
}

Dialogs::Answer CliDialogs::warningYesNo(const std::string& text) {
  write("warning: ", text);
  return Answer::Yes;
}

Dialogs::Answer CliDialogs::warningYesNoCancel(const std::string& text) {
  write("warning: ", text);
  return Answer::Yes;
}

Dialogs::Answer CliDialogs::warningOkCancel(const std::string& text) {
  write("warning: ", text);
  return Answer::Ok;
}

// Kept among the errors, and the one question here that is declined: the warnings above get Yes or
// Ok.
Dialogs::Answer CliDialogs::errorYesCancel(const std::string& text) {
  errors_.push_back(text);
  write("", text);
  return Answer::Cancel;
}

// Only the whole text matches, with its carriage returns as passed to info(), not as printed.
bool CliDialogs::saidInfo(const std::string& text) const {
  return std::find(infos_.begin(), infos_.end(), text) != infos_.end();
}

void CliDialogs::clear() {
  errors_.clear();
  infos_.clear();
}

}  // namespace z70
