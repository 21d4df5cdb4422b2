#pragma once

// Dialogs for tests: every box and file dialog is recorded in order, and answers come from a
// script. When the script runs dry the fallback answer is given and the shortfall is counted,
// so a test can assert that nothing unexpected was asked.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace z70::test {

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind {
    Info,
    Error,
    WarningYesNo,
    WarningYesNoCancel,
    WarningOkCancel,
    ErrorYesCancel,
    OpenFile,
    SaveFile
  };
  struct Shown {
    Kind kind;
    std::string text;  // message text, or the dialog title for file dialogs
    std::string filter;
    std::string initialDir;
    std::string defaultExt;
    bool operator==(const Shown&) const = default;
  };

  // Scripted answers, consumed in order, one per question box.
  void answer(Answer a) {
    std::lock_guard g(m_);
    answers_.push_back(a);
  }
  // Scripted file names, consumed in order, one per file dialog ("" is a cancel).
  void choose(std::string path) {
    std::lock_guard g(m_);
    files_.push_back(std::move(path));
  }
  Answer fallbackAnswer = Answer::Cancel;

  std::vector<Shown> shown() const {
    std::lock_guard g(m_);
    return shown_;
  }
  std::vector<std::string> texts() const {
    std::lock_guard g(m_);
    std::vector<std::string> t;
    for (auto& s : shown_) t.push_back(s.text);
    return t;
  }
  size_t count() const {
    std::lock_guard g(m_);
    return shown_.size();
  }
  // Questions asked after the script ran dry.
  int unscripted() const {
    std::lock_guard g(m_);
    return unscripted_;
  }
  void clear() {
    std::lock_guard g(m_);
    shown_.clear();
    answers_.clear();
    files_.clear();
    unscripted_ = 0;
  }

  void info(const std::string& text) override { record({Kind::Info, text, {}, {}, {}}); }
  void error(const std::string& text) override { record({Kind::Error, text, {}, {}, {}}); }
  Answer warningYesNo(const std::string& text) override {
    return ask({Kind::WarningYesNo, text, {}, {}, {}});
  }
  Answer warningYesNoCancel(const std::string& text) override {
    return ask({Kind::WarningYesNoCancel, text, {}, {}, {}});
  }
  Answer warningOkCancel(const std::string& text) override {
    return ask({Kind::WarningOkCancel, text, {}, {}, {}});
  }
  Answer errorYesCancel(const std::string& text) override {
    return ask({Kind::ErrorYesCancel, text, {}, {}, {}});
  }
  std::string openFile(const std::string& title, const std::string& filter,
                       const std::string& initialDir) override {
    return pick({Kind::OpenFile, title, filter, initialDir, {}});
  }
  std::string saveFile(const std::string& title, const std::string& filter,
                       const std::string& initialDir, const std::string& defaultExt) override {
    return pick({Kind::SaveFile, title, filter, initialDir, defaultExt});
  }

 private:
  void record(Shown s) {
    std::lock_guard g(m_);
    shown_.push_back(std::move(s));
  }
  Answer ask(Shown s) {
    std::lock_guard g(m_);
    shown_.push_back(std::move(s));
    if (answers_.empty()) {
      ++unscripted_;
      return fallbackAnswer;
    }
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
  }
  std::string pick(Shown s) {
    std::lock_guard g(m_);
    shown_.push_back(std::move(s));
    if (files_.empty()) {
      ++unscripted_;
      return {};
    }
    std::string f = files_.front();
    files_.pop_front();
    return f;
  }

  mutable std::mutex m_;
  std::vector<Shown> shown_;
  std::deque<Answer> answers_;
  std::deque<std::string> files_;
  int unscripted_ = 0;
};

}  // namespace z70::test
