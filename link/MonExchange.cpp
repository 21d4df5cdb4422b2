// The monitor thread's exchange engine: one command out, its reply lines gathered and judged,
// a late reply discarded, and the hang-up.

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

TexchangeResult TMonThread::run(const Texchange& request, Tcancel cancel) {
  using R = TexchangeResult;
  bool open = false;
  handOff([&] { open = port_.isOpen(); });
  if (!open) return {R::PortClosed, {}};

  const std::string tx = request.command + "\r";
  const bool isEscape = request.command == kEscape;
  for (int32_t attempt = 0; attempt < request.attempts; ++attempt) {
    if (interrupted(cancel)) return {R::Cancelled, {}};
    if (commErrorPending()) return {R::PortError, {}};
    port_.resetRxEvent();

    bool written = false;
    bool lost = false;
    host_.setShowDialogs(false);
    handOff([&] {
      // The reply must answer this command: whatever is queued now, and a line error seen
      // before it, belong to an earlier one.
      port_.FlushSerialRx();
      lost = !isEscape && port_.connectionLost();
      if (!lost) written = writeAttempt(tx);
    });
    if (lost) {
      const bool wasRemote = remoteDialled_;
      const TexchangeResult escape = logOnAgain(cancel);
      if (!escape.ok()) return escape;
      // The escape took the link back to the local radio, which would answer what was meant
      // for the remote one.
      if (wasRemote && !isLocalMasterCommand(request.command)) return {R::NoAnswer, {}};
      port_.resetRxEvent();
      handOff([&] {
        port_.FlushSerialRx();
        written = writeAttempt(tx);
      });
    }
    if (!written) continue;
    if (request.lines == 0) {
      noteAnswered(request.command);
      return {R::Answered, {}};
    }

    Tgathered reply = getQueueData(request, cancel);
    if (interrupted(cancel)) return {R::Cancelled, {}};
    if (commErrorPending()) return {R::PortError, {}};
    bool lineError = false;
    handOff([&] { lineError = port_.GetCommErrFlag(); });
    if (reply.complete && !lineError && z70::checkAck(reply.lines, request.ackMask)) {
      noteAnswered(request.command);
      return {R::Answered, std::move(reply.lines)};
    }
    // A reply may still be on its way: it must not be taken for the answer to the next
    // attempt or command. Over a connection that is gone nothing more comes.
    if (!reply.terminatorSeen && !reply.connectionLost &&
        request.late == Texchange::Tlate::Discard)
      discardLateReply(request, cancel);
  }
  if (interrupted(cancel)) return {R::Cancelled, {}};
  return {R::NoAnswer, {}};
}

bool TMonThread::writeAttempt(const std::string& tx) {
  if (!port_.writeCommand(tx)) return false;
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

TMonThread::Tgathered TMonThread::getQueueData(const Texchange& request, Tcancel cancel) {
  const int32_t polls = pollCount(request.timeout);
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

void TMonThread::discardLateReply(const Texchange& request, Tcancel cancel) {
  const int32_t polls = pollCount(request.timeout);
  std::string line;
  for (int32_t p = 0; p < polls; ++p) {
    if (interrupted(cancel)) return;
    if (!port_.takeReplyLine(line)) continue;
    Trace::write("TMonThread", "discardLateReply", line);
    if (containsTerminator(line)) return;
  }
}

void TMonThread::hangUp() {
  // Back from a remote radio to the local one first.
  if (host_.needsLocalMaster()) run({"ATD", 1, kAckOk, 1, kFixedTimeout}, Tcancel::Honour);
  run({host_.curRadioType() == rtV1 ? "ATD" : "ATH", 0, kAckOk, 1, kFixedTimeout}, Tcancel::Ignore);
}

}  // namespace z70
