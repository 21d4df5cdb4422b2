#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/Protocol.h"

namespace z70 {

// One command to a radio and how its answer is judged. A request travels as this value; the
// monitor thread keeps nothing of it once the exchange is over.
struct Texchange {
  std::string command;  // without its CR
  // Reply lines that make a complete answer; 0: none is awaited.
  int32_t lines = 2;
  // Terminators that acknowledge the command (kAckOk, kAckOkOrError).
  int32_t ackMask = kAckOk;
  // How often the command is sent before the exchange counts as failed.
  int32_t attempts = 4;
  // Reply time-out of one attempt in milliseconds (it fixes the receive attempts).
  int32_t timeout = kFixedTimeout;
  // What happens to a reply still on its way after an attempt timed out.
  enum class Tlate : uint8_t {
    Discard,  // waited for (one more time-out) and dropped, so no later command takes it
    // Left to the next command's flush: for a probe whose silence is the common answer and
    // whose next command is one the local radio answers itself ("ATD"), so the extra wait
    // would be spent on every silent ID.
    LeaveToNextCommand,
  };
  Tlate late = Tlate::Discard;
  // How long to listen for a late reply after an unanswered attempt (Discard), at least; -1:
  // the attempt's time-out. The listen also always reaches the ceiling counted from the write,
  // so a reply within the ceiling is never taken for another attempt or command.
  int32_t lateListen = -1;
  // Above timeout: each further attempt waits twice the one before, up to this (a learned
  // time-out backs off to the fixed one). 0: every attempt waits timeout.
  int32_t ceiling = 0;
};

// How an exchange ended: with the reply lines, or why there is none.
struct TexchangeResult {
  enum Outcome {
    Answered,    // lines hold the reply, the terminator last
    NoAnswer,    // every attempt went unanswered, incomplete, unacknowledged or garbled
    PortClosed,  // nothing was sent
    PortError,   // the port reported an error; the next loop step handles it
    Cancelled,   // the user cancelled or the thread is ending; nothing more is sent
  };
  Outcome outcome = NoAnswer;
  std::vector<std::string> lines;
  // Answered: which attempt (1 = the first), and how long its answer took in milliseconds.
  int32_t attempt = 0;
  int32_t responseMs = -1;
  // Attempts that went unanswered, and the times (from their writes) at which their late
  // replies were discarded: each is an answer that belongs to one attempt only.
  int32_t misses = 0;
  std::vector<int32_t> lateMs;

  bool ok() const { return outcome == Answered; }
  // The reply line at index, empty when there is none.
  std::string line(size_t index) const { return index < lines.size() ? lines[index] : ""; }
  bool lineContains(const std::string& token, size_t index) const {
    return line(index).find(token) != std::string::npos;
  }
};

// How a task list ended; the completion procedure gets it.
// PortLost: the port reported an error and was closed; its message was shown already.
enum class TlistEnd { Completed, Failed, Cancelled, PortLost };

}  // namespace z70
