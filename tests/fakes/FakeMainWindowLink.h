#pragma once

// The main window as the radio link sees it: readings are recorded; the values a write sends
// are built from a map (parameter number -> text) by settings(), as a window takes them when a
// write starts.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "link/MainWindowLink.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioSettings.h"

namespace z70::test {

class FakeMainWindowLink : public TmainWindowLink {
 public:
  struct Reading {
    int32_t parmNo;
    int32_t value;
    std::string text;
    bool operator==(const Reading&) const = default;
  };

  std::map<int32_t, std::string> formValues;  // parameter -> text to write
  int radioMode = 1;                          // 0 Master, 1 Slave, 2 Repeater
  void setEventLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  std::vector<Reading> readings() const {
    std::lock_guard g(m_);
    return readings_;
  }
  // What a write of the panel sends: formValues, each other parameter its own number as text,
  // the radio mode from radioMode.
  TradioSettings settings() const {
    TradioSettings s;
    for (const int32_t parmNo : TradioSettings::parmNumbers()) {
      auto it = formValues.find(parmNo);
      s.set(parmNo, it == formValues.end() ? std::to_string(parmNo) : it->second);
    }
    s.set(pnRadioMode, std::string(1, "MSR"[radioMode]));
    return s;
  }
  std::vector<bool> procsEnables() const {
    std::lock_guard g(m_);
    return procsEnables_;
  }
  std::vector<bool> windowEnables() const {
    std::lock_guard g(m_);
    return windowEnables_;
  }
  std::vector<std::pair<int32_t, bool>> marks() const {
    std::lock_guard g(m_);
    return marks_;
  }
  // The reason given with each mark, in the same order ("" for a poll that succeeded).
  // Every poll record handed over, in order.
  std::vector<TpollRecord> polls() const {
    std::lock_guard g(m_);
    return polls_;
  }
  std::vector<std::string> problems() const {
    std::lock_guard g(m_);
    return problems_;
  }
  int cleanups() const {
    std::lock_guard g(m_);
    return cleanups_;
  }
  void clearReadings() {
    std::lock_guard g(m_);
    readings_.clear();
  }

  void setFormValue(int32_t parmNo, int32_t value, const std::string& text) override {
    {
      std::lock_guard g(m_);
      readings_.push_back({parmNo, value, text});
    }
    if (log_) log_("value:" + std::to_string(parmNo) + "=" + text);
  }
  void mainFormProcsEnable(bool enabled) override {
    std::lock_guard g(m_);
    procsEnables_.push_back(enabled);
  }
  void enableMainWindow(bool enabled) override {
    std::lock_guard g(m_);
    windowEnables_.push_back(enabled);
  }
  void showProgress(int32_t done, int32_t total) override {
    std::lock_guard g(m_);
    progress_.emplace_back(done, total);
  }
  void hideProgress() override {
    {
      std::lock_guard g(m_);
      progress_.emplace_back(-1, -1);
    }
    if (log_) log_("progress hidden");
  }
  // Every progress shown, in order; (-1, -1) where it was hidden.
  std::vector<std::pair<int32_t, int32_t>> progress() const {
    std::lock_guard g(m_);
    return progress_;
  }
  void markPolledRadio(const TpollRecord& poll) override {
    {
      std::lock_guard g(m_);
      marks_.emplace_back(poll.radioId, poll.answered);
      problems_.push_back(poll.problem);
      polls_.push_back(poll);
    }
    if (log_) log_("mark:" + std::to_string(poll.radioId) + (poll.answered ? ":ok" : ":failed"));
  }
  void scanFound(const TscanHit& hit) override {
    {
      std::lock_guard g(m_);
      scanHits_.push_back(hit);
    }
    if (log_) log_("found:" + std::to_string(hit.radioId));
  }
  void scanEnded(TlistEnd end, int32_t dialled) override {
    {
      std::lock_guard g(m_);
      scanEnds_.emplace_back(end, dialled);
    }
    if (log_) log_("scan ended:" + std::to_string(dialled));
  }
  // The radios a scan found, and how each scan ended with the IDs it dialled, in order.
  std::vector<TscanHit> scanHits() const {
    std::lock_guard g(m_);
    return scanHits_;
  }
  std::vector<std::pair<TlistEnd, int32_t>> scanEnds() const {
    std::lock_guard g(m_);
    return scanEnds_;
  }
  void discoverThisCleanup() override {
    {
      std::lock_guard g(m_);
      ++cleanups_;
    }
    if (log_) log_("cleanup");
  }

 private:
  mutable std::mutex m_;
  std::function<void(const std::string&)> log_;
  std::vector<Reading> readings_;
  std::vector<bool> procsEnables_;
  std::vector<bool> windowEnables_;
  std::vector<std::pair<int32_t, bool>> marks_;
  std::vector<std::string> problems_;
  std::vector<TpollRecord> polls_;
  int cleanups_ = 0;
  std::vector<TscanHit> scanHits_;
  std::vector<std::pair<TlistEnd, int32_t>> scanEnds_;
  std::vector<std::pair<int32_t, int32_t>> progress_;
};

}  // namespace z70::test
