#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace z70 {

// The program's message boxes as lines on the error stream: every error and every information
// text is written there at once (nobody is there to press OK) and kept, so the command can
// tell how a transfer ended. A question is answered Yes: the command line already said what to
// do. There are no file dialogs on the command line.
//
// Threads: the main thread (the monitor thread reaches it through hand-offs).
class CliDialogs : public Dialogs {
 public:
  explicit CliDialogs(std::ostream& err) : err_(err) {}

  void info(const std::string& text) override;
  void error(const std::string& text) override;
  Answer warningYesNo(const std::string& text) override;
  Answer warningYesNoCancel(const std::string& text) override;
  Answer warningOkCancel(const std::string& text) override;
  Answer errorYesCancel(const std::string& text) override;
  std::string openFile(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  std::string saveFile(const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
    return {};
  }

  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<std::string>& infos() const { return infos_; }
  bool saidInfo(const std::string& text) const;
  void clear();
  // Information texts are not written (a command that prints its data on stdout keeps its
  // stderr for problems); errors always are.
  void setQuiet(bool quiet) { quiet_ = quiet; }

 private:
  void write(const char* kind, const std::string& text);

  std::ostream& err_;
  std::vector<std::string> errors_;
  std::vector<std::string> infos_;
  bool quiet_ = true;
};

}  // namespace z70
