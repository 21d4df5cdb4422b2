#pragma once

// The radio link's port with the radio simulator behind it, in-process and on a virtual clock:
// commands written go to a RadioSim, whose replies arrive after the simulator's delay
// (the radio answers one command after the other, as on a wire). One receive attempt with
// nothing queued is one receive step of 100 ms. Lines are assembled from the reply bytes as
// the receive path does (CR or LF ends a line; trailing bytes outside 0x20..0x7E dropped), so
// garbage without line ends stays a partial line until a flush.

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "link/LinkPort.h"
#include "platform/Clock.h"
#include "serial/CommErrorText.h"
#include "tools/radiosim/RadioSim.h"

namespace z70::test {

class SimLinkPort : public TlinkPort {
 public:
  static constexpr int kStepMs = 100;

  explicit SimLinkPort(radiosim::RadioSim& sim) : sim_(&sim) {}

  // The port's virtual time as a monotonic clock (one receive step is 100 ms), so what the link
  // measures of the radios is what the simulator's delays make it. Wall-clock time is real.
  class StepClock : public Clock {
   public:
    explicit StepClock(const SimLinkPort& port) : port_(port) {}
    std::chrono::system_clock::time_point now() const override {
      return std::chrono::system_clock::now();
    }
    std::chrono::steady_clock::time_point steadyNow() const override {
      return std::chrono::steady_clock::time_point(std::chrono::milliseconds(port_.now() * kStepMs));
    }
    void sleepFor(std::chrono::milliseconds) const override {}

   private:
    const SimLinkPort& port_;
  };
  const Clock& clock() const { return clock_; }

  // Shared log of everything the port saw, in order, alongside other fakes' entries.
  void setEventLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
  // Lines that arrive at once, without a command (noise, a late reply).
  void queueLines(const std::vector<std::string>& lines) {
    std::lock_guard g(m_);
    for (const auto& l : lines) arrive(now_, l + "\r\n", false);
  }
  // The next reply to this command arrives with a line error (a parity error in it).
  void lineErrorOnReplyTo(const std::string& command) {
    std::lock_guard g(m_);
    lineErrorFor_ = command;
  }
  // Instead of the simulator's reply, the next write of this command gets these lines. For
  // replies no radio gives but the protocol must survive (surplus lines, a lone terminator).
  void replaceReply(const std::string& command, const std::vector<std::string>& lines) {
    std::lock_guard g(m_);
    replaced_[command].push_back(lines);
  }
  // Called after each write on the UI thread (e.g. to report a comm error meanwhile).
  std::function<void(const std::string& cmd)> afterWrite;

  // ---- observations
  std::vector<std::string> written() const {
    std::lock_guard g(m_);
    return written_;
  }
  std::vector<std::string> commands() const {
    std::vector<std::string> c;
    for (auto w : written()) {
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
  // Virtual time in receive steps.
  long now() const {
    std::lock_guard g(m_);
    return now_;
  }

  // ---- settings
  void setOpen(bool open) {
    std::lock_guard g(m_);
    open_ = open;
  }
  void setBaud(int baud) {
    std::lock_guard g(m_);
    baud_ = baud;
  }
  void setCloseSucceeds(bool ok) {
    std::lock_guard g(m_);
    closeOk_ = ok;
  }
  // The connection under the port drops, as a device server's does when it restarts: what was
  // on its way is lost, and the next write reaches next (a radio that starts afresh).
  void loseConnection(radiosim::RadioSim& next) {
    std::lock_guard g(m_);
    lost_ = true;
    next_ = &next;
    inFlight_.clear();
    radioBusyUntil_ = now_;
  }
  void setWriteSucceeds(bool ok) {
    std::lock_guard g(m_);
    writeOk_ = ok;
  }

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
      if (lost_) {
        lost_ = false;
        sim_ = next_;
      }
      written_.push_back(bytes);
      polls_.push_back(0);
      const bool lineError = lineErrorFor_ == cmd;
      if (lineError) lineErrorFor_.clear();
      auto it = replaced_.find(cmd);
      if (it != replaced_.end() && !it->second.empty()) {
        std::string wire;
        for (const auto& l : it->second.front()) wire += l + "\r\n";
        it->second.erase(it->second.begin());
        arrive(now_, wire, lineError);
      } else {
        const radiosim::SerialSettings settings{baud_, 1};
        for (const auto& r : sim_->receive(bytes, settings)) {
          // The radio starts on a command when it has finished the one before.
          const long start = std::max(now_, radioBusyUntil_);
          radioBusyUntil_ = start + (r.delayMs + kStepMs - 1) / kStepMs;
          arrive(radioBusyUntil_, r.wire, lineError);
        }
      }
    }
    if (log_) log_("wire:" + cmd);
    if (afterWrite) afterWrite(cmd);
    return true;
  }
  bool connectionLost() override {
    std::lock_guard g(m_);
    return open_ && lost_;
  }
  void FlushSerialRx() override {
    std::lock_guard g(m_);
    ++flushes_;
    deliverArrived();
    lines_.clear();
    partial_.clear();
    lineErrorFlag_ = false;
  }
  bool GetCommErrFlag() override {
    std::lock_guard g(m_);
    return lineErrorFlag_;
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
    deliverArrived();
    if (lines_.empty()) {
      ++now_;  // one receive step goes by waiting
      deliverArrived();
    }
    if (lines_.empty()) return false;
    line = lines_.front();
    lines_.pop_front();
    return true;
  }
  void resetRxEvent() override {}

 private:
  struct Arrival {
    long at;
    std::string bytes;
    bool lineError;
  };
  void arrive(long at, const std::string& bytes, bool lineError) {
    inFlight_.push_back({at, bytes, lineError});
    std::stable_sort(inFlight_.begin(), inFlight_.end(),
                     [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
  }
  void deliverArrived() {
    while (!inFlight_.empty() && inFlight_.front().at <= now_) {
      const Arrival a = inFlight_.front();
      inFlight_.pop_front();
      if (a.lineError) lineErrorFlag_ = true;
      for (char c : a.bytes) {
        if (c != '\r' && c != '\n') {
          partial_.push_back(c);
          continue;
        }
        if (partial_.empty()) continue;
        while (!partial_.empty() && (static_cast<unsigned char>(partial_.back()) < 0x20 ||
                                     static_cast<unsigned char>(partial_.back()) > 0x7E))
          partial_.pop_back();
        lines_.push_back(partial_);
        partial_.clear();
      }
    }
  }

  radiosim::RadioSim* sim_;
  radiosim::RadioSim* next_ = nullptr;
  bool lost_ = false;  // the connection dropped; the next write reaches next_
  StepClock clock_{*this};
  mutable std::mutex m_;
  std::function<void(const std::string&)> log_;
  long now_ = 0;
  long radioBusyUntil_ = 0;
  std::deque<Arrival> inFlight_;
  std::string partial_;
  std::deque<std::string> lines_;
  std::string lineErrorFor_;
  std::map<std::string, std::vector<std::vector<std::string>>> replaced_;
  std::vector<std::string> written_;
  std::vector<int> polls_;
  std::vector<std::string> echo_;
  std::vector<std::pair<std::string, TstatusKind>> statuses_;
  bool open_ = true;
  bool lineErrorFlag_ = false;
  bool closeOk_ = true;
  bool writeOk_ = true;
  int baud_ = 9600;
  int flushes_ = 0;
  int closes_ = 0;
  int showStatus_ = 0;
};

}  // namespace z70::test
