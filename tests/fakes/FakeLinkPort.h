#pragma once

// A port for the radio link without a device: commands written are recorded and answered by a
// scripted responder, whose reply lines are queued for the consumer. A receive attempt with
// an empty queue returns at once (no waiting), and every attempt is counted per command.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "link/LinkPort.h"
#include "serial/CommErrorText.h"

namespace z70::test {

class FakeLinkPort : public TlinkPort {
 public:
  // Reply lines for a command (without its CR).
  using Responder = std::function<std::vector<std::string>(const std::string& cmd)>;

  void setResponder(Responder r) {
    std::lock_guard g(m_);
    responder_ = std::move(r);
  }
  // Lines that arrive without a command (queued at once).
  void queueLines(const std::vector<std::string>& lines) {
    std::lock_guard g(m_);
    for (const auto& l : lines) rx_.push_back(l);
  }
  // Shared log of everything the port saw, in order, alongside other fakes' entries.
  void setEventLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  // ---- observations
  std::vector<std::string> written() const {
    std::lock_guard g(m_);
    return written_;
  }
  std::vector<std::string> commands() const {
    std::lock_guard g(m_);
    std::vector<std::string> c;
    for (auto w : written_) {
      if (!w.empty() && w.back() == '\r') w.pop_back();
      c.push_back(w);
    }
    return c;
  }
  // Receive attempts made after each write, in write order.
  std::vector<int> pollsPerWrite() const {
    std::lock_guard g(m_);
    return polls_;
  }
  std::vector<std::string> echoed() const {
    std::lock_guard g(m_);
    return echo_;
  }
  std::vector<std::pair<std::string, TstatusKind>> statuses() const {
    std::lock_guard g(m_);
    return statuses_;
  }
  int flushes() const {
    std::lock_guard g(m_);
    return flushes_;
  }
  int closes() const {
    std::lock_guard g(m_);
    return closes_;
  }
  int showStatusCalls() const {
    std::lock_guard g(m_);
    return showStatus_;
  }
  void clearWritten() {
    std::lock_guard g(m_);
    written_.clear();
    polls_.clear();
  }

  // ---- settings
  void setOpen(bool open) {
    std::lock_guard g(m_);
    open_ = open;
  }
  void setCommErrFlag(bool on) {
    std::lock_guard g(m_);
    commErrFlag_ = on;
  }
  void setBaud(int baud) {
    std::lock_guard g(m_);
    baud_ = baud;
  }
  void setCloseSucceeds(bool ok) {
    std::lock_guard g(m_);
    closeOk_ = ok;
  }
  void setWriteSucceeds(bool ok) {
    std::lock_guard g(m_);
    writeOk_ = ok;
  }
  // Called after each write on the UI thread (e.g. to report a comm error meanwhile).
  std::function<void(const std::string& cmd)> afterWrite;

  // ---- TlinkPort
  bool isOpen() override {
    std::lock_guard g(m_);
    return open_;
  }
  bool writeCommand(const std::string& bytes) override {
    std::string cmd = bytes;
    if (!cmd.empty() && cmd.back() == '\r') cmd.pop_back();
    {
      std::lock_guard g(m_);
      if (!writeOk_ || !open_) return false;
      written_.push_back(bytes);
      polls_.push_back(0);
      if (responder_)
        for (const auto& l : responder_(cmd)) rx_.push_back(l);
    }
    if (log_) log_("wire:" + cmd);
    if (afterWrite) afterWrite(cmd);
    return true;
  }
  void FlushSerialRx() override {
    std::lock_guard g(m_);
    ++flushes_;
    rx_.clear();
    commErrFlag_ = false;
  }
  bool GetCommErrFlag() override {
    std::lock_guard g(m_);
    return commErrFlag_;
  }
  int retrieveBaudRate() override {
    std::lock_guard g(m_);
    return baud_;
  }
  void addLine(const std::string& text) override {
    std::lock_guard g(m_);
    echo_.push_back(text);
  }
  void updateStatus(const std::string& text, TstatusKind kind) override {
    std::lock_guard g(m_);
    statuses_.emplace_back(text, kind);
  }
  void showStatus() override {
    std::lock_guard g(m_);
    ++showStatus_;
  }
  bool closePort() override {
    bool ok;
    {
      std::lock_guard g(m_);
      ++closes_;
      ok = closeOk_;
      if (ok) open_ = false;
    }
    if (log_) log_("close");
    return ok;
  }
  // The program's own texts.
  std::string commErrorText(int errorNumber) override { return z70::commErrorText(errorNumber); }
  bool takeReplyLine(std::string& line) override {
    std::lock_guard g(m_);
    if (!polls_.empty()) ++polls_.back();
    if (rx_.empty()) return false;
    line = rx_.front();
    rx_.pop_front();
    return true;
  }
  void resetRxEvent() override {}

 private:
  mutable std::mutex m_;
  Responder responder_;
  std::function<void(const std::string&)> log_;
  std::deque<std::string> rx_;
  std::vector<std::string> written_;
  std::vector<int> polls_;
  std::vector<std::string> echo_;
  std::vector<std::pair<std::string, TstatusKind>> statuses_;
  bool open_ = true;
  bool commErrFlag_ = false;
  bool closeOk_ = true;
  bool writeOk_ = true;
  int baud_ = 9600;
  int flushes_ = 0;
  int closes_ = 0;
  int showStatus_ = 0;
};

}  // namespace z70::test
