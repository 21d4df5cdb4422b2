// The monitor thread's task scripts: read and write the registers, store, reset, poll the next
// radio, scan the network; and how a task or a poll fails.

#include <algorithm>
#include <optional>
#include <string>

#include "link/LinkTexts.h"
#include "link/MonThread.h"
#include "link/MonitorHost.h"
#include "link/Protocol.h"
#include "platform/Trace.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioIdentification.h"
#include "radio/RadioSettings.h"
#include "radio/RadioTypes.h"
#include "radio/ReplyValue.h"

namespace z70 {

namespace {

// The read of a register that has the same number on every type the command goes to.
std::string readCommand(int32_t reg) {
  return "ATS" + std::to_string(reg) + "?";
}

const char* taskName(Ttask task) {
  switch (task) {
    case ptReadSRegs:
      return "ReadSRegs";
    case ptWriteSRegs:
      return "WriteSRegs";
    case ptSaveParams:
      return "SaveParams";
    case ptResetRadio:
      return "ResetRadio";
    case ptTermTaskList:
      return "TermTaskList";
    case ptPollNextRadio:
      return "PollNextRadio";
    case ptNoTaskAvailable:
      return "NoTaskAvailable";
    case ptScanNetwork:
      return "ScanNetwork";
  }
  return "?";
}

}  // namespace

// ---------------------------------------------------------------- tasks

bool TMonThread::failTask(const TexchangeResult& result, const char* message) {
  switch (result.outcome) {
    case TexchangeResult::PortError:
      return true;
    case TexchangeResult::Cancelled:
      return false;
    case TexchangeResult::PortClosed:
      // Nothing was sent: no radio is to blame.
      if (!stopping()) setStatus(linktext::kPortNotOpen, TstatusKind::Error);
      return false;
    default:
      if (message && !stopping()) setStatus(message, TstatusKind::Error);
      return false;
  }
}

bool TMonThread::failPoll(const TexchangeResult& result, const std::string& problem,
                          std::optional<int32_t> boxKey) {
  switch (result.outcome) {
    case TexchangeResult::PortError:
      return true;
    case TexchangeResult::Cancelled:
      return false;
    default:
      pollProblem_ = problem;
      if (boxKey && !stopping()) reportOnce(*boxKey, problem);
      return false;
  }
}

void TMonThread::reportOnce(int32_t boxKey, const std::string& text) {
  if (stopping()) return;
  host_.setShowDialogs(host_.firstReportOfRun(boxKey, text));
  handOff([&] { host_.notifyStatus(text, TstatusKind::Error); });
}

const Clock& TMonThread::clock() const {
  static const SystemClock system;
  return timing_.clock ? *timing_.clock : system;
}

bool TMonThread::executeTask(Ttask task) {
  Trace::writeRaw(std::string("TMonThread.executeTask -> ") + taskName(task));
  switch (task) {
    case ptReadSRegs:
      return taskReadSRegs();
    case ptWriteSRegs:
      return taskWriteSRegs();
    case ptSaveParams:
      return taskSaveParams();
    case ptResetRadio:
      return taskResetRadio();
    case ptTermTaskList:
      endTaskList(TlistEnd::Completed);
      return true;
    case ptPollNextRadio:
      return taskPollNextRadio();
    case ptNoTaskAvailable:
      return true;
    case ptScanNetwork:
      return taskScanNetwork();
  }
  return true;
}

bool TMonThread::taskReadSRegs() {
  const int32_t total = host_.registersToWalk();
  int32_t done = 0;
  handOff([&] { host_.reportProgress(done, total); });
  std::string reg;
  while (!commErrorPending() && host_.getNextReg(reg)) {
    const std::string command = "ATS" + reg + "?";
    const TexchangeResult r =
        polling_ ? pollExchange(command, 2) : fixedExchange(command, 2, kAckOk, 4, kFixedTimeout);
    if (!r.ok() && host_.isMonitoring())
      return failPoll(r, linktext::noAnswerToRegister(reg), std::nullopt);
    if (!r.ok()) return failTask(r, linktext::kUnableRadio);
    const int32_t n = std::stoi(reg);
    const std::string text = r.line(0);
    if (polling_) poll_.values.push_back({host_.regToParm(n), text});
    ++done;
    handOff([&] {
      host_.deliverRegValue(n, replyNumericValue(text), text);
      host_.reportProgress(done, total);
    });
  }
  if (polling_) {
    pollOk_ = true;
    poll_.responseMs = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock().steadyNow() - pollStart_)
            .count());
  }
  return true;
}

bool TMonThread::taskWriteSRegs() {
  // The panel's values fit the panel's radio type only: another type of radio would get them
  // in the wrong registers. The panel's selector offers the first two types; a first-generation
  // radio shows there as the second.
  const int32_t panelType = host_.panelRadioType();
  const int32_t radioType = host_.curRadioType();
  const int32_t radioShownAs = radioType == rtV1 ? rtV2 : radioType;
  if (!host_.isMonitoring() && isRadioType(panelType) && isRadioType(radioType) &&
      panelType != radioType && panelType != radioShownAs) {
    setStatus(linktext::radioTypeMismatch(radioType, panelType), TstatusKind::Error);
    return false;
  }
  // The values were taken when the command was given; nothing the user does now changes them.
  const TradioSettings settings = host_.settingsToWrite();
  const bool isMaster = settings.isMaster();
  const bool isV1 = host_.curRadioType() == rtV1;
  radioId_ = host_.getNextRadio();
  const int32_t total = host_.registersToWalk();

  std::string roaming;
  std::string reg;
  int32_t done = 0;
  while (!commErrorPending() && host_.getNextReg(reg)) {
    const int32_t n = std::stoi(reg);
    handOff([&] { host_.reportProgress(done, total); });
    ++done;
    const int32_t parm = host_.regToParm(n);
    const std::string text = settings.writeText(parm, isV1);
    if (isV1 && parm == pnRoaming) roaming = text;
    // A master's master ID (a type 2 radio's roaming) and, on type 2, a master ID that
    // roaming or master mode makes meaningless are left as the radio has them.
    if (n == pnMasterID && isMaster) continue;
    if (isV1 && parm == pnAttachedMaster && (roaming.find('Y') != std::string::npos || isMaster))
      continue;
    const TexchangeResult r = fixedExchange("ATS" + reg + "=" + text, 1, kAckOk, 4, kFixedTimeout);
    if (!r.ok()) return failTask(r, linktext::kUnableRadio);
  }
  handOff([&] { host_.reportProgress(done, total); });
  return true;
}

bool TMonThread::taskSaveParams() {
  const TexchangeResult r = fixedExchange("AT&W", 1, kAckOk, 4, kFixedTimeout);
  if (r.ok() && r.lineContains("OK", 0)) return true;
  return failTask(r, linktext::kUnableRadio);
}

bool TMonThread::taskResetRadio() {
  if (host_.curRadioType() != rtV1) {
    const TexchangeResult r = exchange({"AT&R", 0, kAckOk, 1, kFixedTimeout});
    if (r.outcome == TexchangeResult::Cancelled) return false;
  }
  return true;
}

void TMonThread::forgetPoll() {
  radioId_ = 255;
  polling_ = false;
  pollOk_ = false;
  pollProblem_.clear();
  pollCannotMonitor_ = false;
  poll_ = TpollRecord{};
}

bool TMonThread::taskPollNextRadio() {
  if (polling_ && radioId_ != 255 && radioId_ >= 0) {
    TpollRecord served = std::move(poll_);
    served.radioId = radioId_;
    served.answered = pollOk_;
    served.cannotBeMonitored = pollCannotMonitor_;
    if (!served.answered) {
      served.problem = pollProblem_.empty() ? linktext::kPollUnfinished : pollProblem_;
      served.responseMs = -1;
    }
    TradioTiming& t = timingOf(radioId_);
    t.missedLastPoll = !served.answered;
    served.timeoutMs = t.rtt.hasHistory() ? learnedTimeout(t.rtt) : -1;
    handOff([&] { host_.markPolledRadio(served); });
  }
  forgetPoll();
  radioId_ = host_.getNextRadio();
  // A remote get, set or reset dials its radio the same way, but is no poll of it.
  polling_ = host_.isMonitoring() && host_.noPendingTask();
  // An empty radio list names no radio: nothing is dialled.
  if (radioId_ < 0) return false;
  poll_.time = clock().now();
  pollStart_ = clock().steadyNow();

  // The local master answers the dial itself.
  const TexchangeResult dial =
      exchange({"ATD" + std::to_string(radioId_), 1, kAckOk, 4, kFixedTimeout});
  learn(local_.rtt, dial);
  // While monitoring, a fault that repeats on every turn (the local master gone silent, a radio
  // whose identification never fits) is shown in a box once per run, then in the row only.
  if (!dial.ok()) return failPoll(dial, linktext::kUnableMaster, -1);

  TexchangeResult ati;
  TradioTiming& t = timingOf(radioId_);
  if (polling_ && t.missedLastPoll) {
    // Missed last time: one short "ATI" decides whether the radio is back; only then is it
    // polled in full. As in the scan, its late reply is left to the next command, the next
    // dial: flushed before it, or taken for the dial's "OK", which the local master gives.
    // No register read follows a probe without a dial between them.
    const int32_t wait =
        t.rtt.hasHistory() ? std::min(learnedTimeout(t.rtt), kProbeMaxMs) : kScanWaitMs;
    ati = exchange({"ATI", 2, kAckOk, 1, wait, Texchange::Tlate::LeaveToNextCommand});
    learn(t.rtt, ati);
  } else if (polling_) {
    ati = pollExchange("ATI", 2);
  } else {
    ati = exchange({"ATI", 2, kAckOk, 4, kFixedTimeout});
  }
  if (!ati.ok()) return failPoll(ati, linktext::kNoAnswer, std::nullopt);
  if (!checkFirmware(ati)) {
    pollProblem_ = linktext::kInvalidAti;
    if (polling_) {
      // It answered; it only cannot be read. The window names it in its row: no box stops
      // the cycle, and the other radios go on being polled.
      pollCannotMonitor_ = true;
    } else if (host_.isMonitoring()) {
      reportOnce(radioId_, linktext::kInvalidAti);
    } else {
      setStatus(linktext::kInvalidAti, TstatusKind::Error);
    }
    return false;
  }
  return true;
}

// One task for the whole scan, so an ID costs its dial and its short wait, not a loop step
// with its pause. An absent ID costs "ATD" (the local master answers at once) and one "ATI"
// attempt of kScanWaitMs without the late-reply wait: the next "ATD" discards whatever the
// absent radio might still send. A radio that answers is read with the usual time-out. As in
// monitoring, the next "ATD" takes the link from one radio to the next; the end hangs up.
bool TMonThread::taskScanNetwork() {
  const TexchangeResult own = exchange({readCommand(pnRadioID), 2, kAckOk, 4, kFixedTimeout});
  if (!own.ok()) return failTask(own, linktext::kUnableMaster);
  // The master answers to its own ID as any radio would: it is not dialled.
  const std::optional<int32_t> ownId = isNumericReply(own.line(0))
                                           ? std::optional<int32_t>(replyNumericValue(own.line(0)))
                                           : std::nullopt;
  std::vector<int32_t> ids = host_.scanIds();
  std::erase_if(ids, [&](int32_t id) { return ownId && id == *ownId; });
  const int32_t total = static_cast<int32_t>(ids.size());
  int32_t dialled = 0;
  handOff([&] { host_.scanProgress(dialled, total); });
  for (const int32_t id : ids) {
    if (cancelRequested() || stopping()) return false;
    const TexchangeResult dial =
        exchange({"ATD" + std::to_string(id), 1, kAckOk, 4, kFixedTimeout});
    // A cancel met here came while the dial was out (it was looked for just before).
    if (dial.ok() || dial.outcome == TexchangeResult::Cancelled) {
      ++dialled;
      handOff([&] { host_.scanProgress(dialled, total); });
    }
    if (!dial.ok()) return failTask(dial, linktext::kUnableMaster);
    const TexchangeResult ati =
        exchange({"ATI", 2, kAckOk, 1, kScanWaitMs, Texchange::Tlate::LeaveToNextCommand});
    if (ati.outcome == TexchangeResult::Cancelled || ati.outcome == TexchangeResult::PortError)
      return failTask(ati, nullptr);
    if (ati.ok()) {
      if (const auto type = identifyRadioType(ati.line(0), false)) {
        TscanHit hit{id, *type, ati.line(0), {}, {}};
        const TexchangeResult mode =
            exchange({readCommand(pnRadioMode), 2, kAckOk, 1, kFixedTimeout});
        if (mode.ok()) hit.mode = mode.line(0);
        const TexchangeResult rssi = exchange({readCommand(pnRssi), 2, kAckOk, 1, kFixedTimeout});
        if (rssi.ok()) hit.rssi = rssi.line(0);
        handOff([&] { host_.scanFound(hit); });
      }
    }
  }
  return true;
}

}  // namespace z70
