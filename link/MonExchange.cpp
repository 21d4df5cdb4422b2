// The monitor thread's exchange engine: one command out, its reply lines gathered and judged,
// a late reply discarded, and the hang-up.

#include <algorithm>
#include <mutex>

#include "link/LinkTexts.h"
#include "link/MonThread.h"
#include "link/MonitorHost.h"
#include "link/Protocol.h"
#include "platform/Trace.h"
#include "radio/RadioTypes.h"

namespace z70 {

namespace {

// The local master's own commands, even while a remote radio is dialled: the escape, the dials
// and the hang-up. Every other command then goes over the air.
bool isLocalMasterCommand(const std::string& command) {
  return command == kEscape || command == "ATH" || command.rfind("ATD", 0) == 0;
}

}  // namespace

// ---------------------------------------------------------------- exchange

bool TMonThread::interrupted(Tcancel cancel) const {
  return stopping() || (cancel == Tcancel::Honour && cancelRequested());
}

TexchangeResult TMonThread::exchange(const Texchange& request) {
  return run(request, Tcancel::Honour);
}

namespace {

// The wait of attempt (0 = the first): the time-out, doubled per attempt up to the ceiling.
int32_t attemptWait(const Texchange& request, int32_t attempt) {
  if (request.ceiling <= request.timeout) return request.timeout;
  int64_t wait = request.timeout;
  for (int32_t a = 0; a < attempt && wait < request.ceiling; ++a) wait *= 2;
  return static_cast<int32_t>(std::min<int64_t>(wait, request.ceiling));
}

}  // namespace

TexchangeResult TMonThread::run(const Texchange& request, Tcancel cancel) {
  using R = TexchangeResult;
  TexchangeResult result;
  const auto end = [&result](R::Outcome outcome) {
    result.outcome = outcome;
    return std::move(result);
  };
  bool open = false;
  handOff([&] { open = port_.isOpen(); });
  if (!open) return end(R::PortClosed);

  const std::string tx = request.command + "\r";
  const bool isEscape = request.command == kEscape;
  const int32_t ceiling = std::max(request.ceiling, request.timeout);
  for (int32_t attempt = 0; attempt < request.attempts; ++attempt) {
    if (interrupted(cancel)) return end(R::Cancelled);
    if (commErrorPending()) return end(R::PortError);
    port_.resetRxEvent();

    bool written = false;
    bool lost = false;
    host_.setShowDialogs(false);
    std::chrono::steady_clock::time_point sent{};
    handOff([&] {
      // The reply must answer this command: whatever is queued now, and a line error seen
      // before it, belong to an earlier one.
      port_.FlushSerialRx();
      lost = !isEscape && port_.connectionLost();
      if (!lost) written = writeAttempt(tx, sent);
    });
    if (lost) {
      const bool wasRemote = remoteDialled_;
      const TexchangeResult escape = logOnAgain(cancel);
      if (!escape.ok()) return escape;
      // The escape took the link back to the local radio, which would answer what was meant
      // for the remote one.
      if (wasRemote && !isLocalMasterCommand(request.command)) return end(R::NoAnswer);
      port_.resetRxEvent();
      handOff([&] {
        port_.FlushSerialRx();
        written = writeAttempt(tx, sent);
      });
    }
    if (!written) continue;
    if (request.lines == 0) {
      noteAnswered(request.command);
      result.attempt = attempt + 1;
      return end(R::Answered);
    }

    const int32_t wait = attemptWait(request, attempt);
    Tgathered reply = getQueueData(request, wait, cancel);
    if (interrupted(cancel)) return end(R::Cancelled);
    if (commErrorPending()) return end(R::PortError);
    bool lineError = false;
    handOff([&] { lineError = port_.GetCommErrFlag(); });
    if (reply.complete && !lineError && z70::checkAck(reply.lines, request.ackMask)) {
      noteAnswered(request.command);
      result.attempt = attempt + 1;
      result.responseMs = sinceMs(sent);
      result.lines = std::move(reply.lines);
      return end(R::Answered);
    }
    ++result.misses;
    // A reply may still be on its way: it must not be taken for the answer to the next
    // attempt or command. Over a connection that is gone nothing more comes.
    if (!reply.terminatorSeen && !reply.connectionLost &&
        request.late == Texchange::Tlate::Discard) {
      const int32_t listen =
          std::max(request.lateListen >= 0 ? request.lateListen : wait, ceiling - wait);
      if (discardLateReply(listen, cancel)) result.lateMs.push_back(sinceMs(sent));
    }
  }
  if (interrupted(cancel)) return end(R::Cancelled);
  return end(R::NoAnswer);
}

bool TMonThread::writeAttempt(const std::string& tx,
                              std::chrono::steady_clock::time_point& sent) {
  if (!port_.writeCommand(tx)) return false;
  sent = clock().steadyNow();
  port_.addLine(" < " + tx);
  host_.notifyStatus(linktext::kSending + tx, TstatusKind::Info);
  return true;
}

TexchangeResult TMonThread::logOnAgain(Tcancel cancel) {
  Trace::write("TMonThread", "logOnAgain", "the port's connection was made again");
  return run({kEscape, 1, kAckOkOrError, 4, kFixedTimeout}, cancel);
}

void TMonThread::noteAnswered(const std::string& command) {
  if (command.rfind("ATD", 0) == 0) {
    remoteDialled_ = command.size() > 3;  // "ATD" alone goes back to the local radio
  } else if (command == kEscape || command == "ATH" || command == "AT&R") {
    // The escape and the hang-up drop the link; a reset radio has none.
    remoteDialled_ = false;
  }
}

int32_t TMonThread::sinceMs(std::chrono::steady_clock::time_point from) const {
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(clock().steadyNow() - from).count());
}

TMonThread::Tgathered TMonThread::getQueueData(const Texchange& request, int32_t waitMs,
                                                Tcancel cancel) {
  const int32_t polls = pollCount(waitMs);
  const size_t n = static_cast<size_t>(request.lines);
  Tgathered reply;
  if (n == 0) return reply;
  std::string line;
  for (int32_t p = 0; p < polls; ++p) {
    if (interrupted(cancel) || commErrorPending()) return reply;
    if (!port_.takeReplyLine(line)) {
      // Every byte of a connection that is gone has been queued: the wait is over.
      handOff([&] { reply.connectionLost = port_.connectionLost(); });
      if (reply.connectionLost) return reply;
      continue;
    }
    if (reply.lines.size() == n) {
      // More lines than expected before the terminator: keep the latest ones, so the stored
      // lines are always those directly before the terminator.
      reply.lines.erase(reply.lines.begin());
    }
    reply.lines.push_back(line);
    if (containsTerminator(line)) {
      reply.terminatorSeen = true;
      if (reply.lines.size() == n) {
        reply.complete = true;
        return reply;
      }
      reply.lines.clear();
    }
  }
  return reply;
}

bool TMonThread::discardLateReply(int32_t listenMs, Tcancel cancel) {
  if (listenMs <= 0) return false;
  const int32_t polls = pollCount(listenMs);
  std::string line;
  for (int32_t p = 0; p < polls; ++p) {
    if (interrupted(cancel)) return false;
    if (!port_.takeReplyLine(line)) continue;
    Trace::write("TMonThread", "discardLateReply", line);
    if (containsTerminator(line)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- learned time-outs

TMonThread::TradioTiming& TMonThread::timingOf(int32_t radioId) {
  return radioId < 0 ? local_ : remotes_[radioId];
}

std::optional<TresponseEstimator> TMonThread::learned(int32_t radioId) const {
  if (radioId < 0) return local_.rtt;
  const auto it = remotes_.find(radioId);
  if (it == remotes_.end()) return std::nullopt;
  return it->second.rtt;
}

int32_t TMonThread::learnedTimeout(const TresponseEstimator& rtt) const {
  return rtt.timeoutMs(rtt.bounds(baud_, kFixedTimeout));
}

int32_t TMonThread::pollTimeout(int32_t radioId) const {
  const auto rtt = learned(radioId);
  return rtt ? learnedTimeout(*rtt) : kFixedTimeout;
}

void TMonThread::learn(TresponseEstimator& rtt, const TexchangeResult& r) {
  for (int32_t m = 0; m < r.misses; ++m) rtt.miss();
  for (const int32_t late : r.lateMs) rtt.sample(late);
  // An answer to a repeated command may be the late answer to an earlier attempt.
  if (r.ok() && r.attempt == 1 && r.responseMs >= 0) rtt.sample(r.responseMs);
}

int32_t TMonThread::localLateListen() const {
  return local_.rtt.hasHistory() ? learnedTimeout(local_.rtt) : kScanWaitMs;
}

TexchangeResult TMonThread::fixedExchange(const std::string& command, int32_t lines,
                                          int32_t ackMask, int32_t attempts, int32_t timeout) {
  // Inside monitoring a task talks to the remote radio it dialled. A late reply of a radio
  // that answered the log-on gets the full listen of one more time-out.
  const bool local = !host_.isMonitoring();
  TexchangeResult r = exchange({command, lines, ackMask, attempts, timeout});
  if (local) learn(local_.rtt, r);
  return r;
}

TexchangeResult TMonThread::pollExchange(const std::string& command, int32_t lines) {
  TradioTiming& t = timingOf(radioId_);
  const bool history = t.rtt.hasHistory();
  const int32_t timeout = learnedTimeout(t.rtt);
  Texchange request{command, lines, kAckOk, 4, timeout};
  request.ceiling = kFixedTimeout;
  request.lateListen = history ? timeout : -1;
  TexchangeResult r = exchange(request);
  learn(t.rtt, r);
  return r;
}

// ---------------------------------------------------------------- hang-up

void TMonThread::hangUp() {
  // Back from a remote radio to the local one first.
  if (host_.needsLocalMaster()) run({"ATD", 1, kAckOk, 1, kFixedTimeout}, Tcancel::Honour);
  run({host_.curRadioType() == rtV1 ? "ATD" : "ATH", 0, kAckOk, 1, kFixedTimeout}, Tcancel::Ignore);
}

}  // namespace z70
