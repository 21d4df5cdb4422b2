/*
 * Runs the link's monitoring cycle and turns each finished poll into a record for the sink. run()
 * starts the task and then pumps; polls come back through markPolledRadio(), which counts them and
 * hands them on. When the counts, a failed sink or the stop flag call for an end, run() asks the
 * monitor to stop and keeps pumping until discoverThisCleanup() sets ended_.
 */
#include "cli/CliMonitor.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "cli/ExitCodes.h"
#include "health/HistoryCsv.h"
#include "radio/ParmNumbers.h"

namespace z70 {

namespace {

std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part of the second that strftime cannot print: 1234567 ms leaves 567,
  // printed as ".567Z".
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch())
                      .count() %
                  1000;
  // Only the main thread formats times.
  const std::tm* utc = std::gmtime(&t);
  if (!utc) return {};
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", utc);
  char frac[8];
  std::snprintf(frac, sizeof frac, ".%03dZ", static_cast<int>(ms));
  return std::string(buf, n) + frac;
}

}  // namespace

CliMonitor::CliMonitor(QueueUiDispatcher& ui, CliPort& port, Dialogs& dialogs, Sink& sink)
    : ownPump_(std::make_unique<QueueLinkPump>(ui)),
      pump_(*ownPump_),
      port_(port),
      sink_(sink),
      exec_(ui, dialogs, port.link(), *this) {
  exec_.createMonitor();
  port_.setErrorRecord(this);
}

CliMonitor::CliMonitor(TlinkPump& pump, TtransferPort& port, Dialogs& dialogs, Sink& sink)
    : pump_(pump), port_(port), sink_(sink), exec_(pump.ui(), dialogs, port.link(), *this) {
  pump_.onUi([this] {
    exec_.createMonitor();
    port_.setErrorRecord(this);
  });
}

// The port lets go of this object first, so no error can reach it while it is torn down. The
// monitor thread is then waited for, because the members it works with are destroyed next.
CliMonitor::~CliMonitor() {
  pump_.onUi([this] {
    port_.setErrorRecord(nullptr);
    exec_.terminateMonitor();
  });
  if (exec_.monitor()) exec_.monitor()->waitForEnd();
}

// The radio with the fewest polls decides: for 2 cycles, counts of 2 and 1 are not enough. With no
// limit, or no radios, the count never ends the run.
bool CliMonitor::enoughCycles() const {
  if (cycles_ <= 0 || polls_.empty()) return false;
  for (const auto& [id, n] : polls_)
    if (n < cycles_) return false;
  return true;
}

int CliMonitor::run(const TpollArray& radios, int cycles, const volatile std::sig_atomic_t* stop) {
  bool stopping = false;
  pump_.onUi([&] {
    cycles_ = cycles;
    polls_.clear();
    for (const TpollEntry& r : radios) polls_[r.radioId] = 0;
    ended_ = false;
    sinkFailed_ = false;
    exec_.startMonitorTask(radios);
  });
  pump_.until([&] {
    // The stop is asked for once. If the link ends by itself first, stopping stays false, and the
    // exit status below depends on that.
    if (!stopping && !ended_ && (enoughCycles() || sinkFailed_ || (stop && *stop))) {
      stopping = true;
      exec_.stopMonitorTask();
    }
    return ended_;
  });
  int rc = cli::kExitRadio;
  pump_.onUi([&] {
    if (sinkFailed_)
      rc = cli::kExitOutput;
    else if (stopping)
      rc = cli::kExitOk;
    else
      rc = port_.failed() ? cli::kExitPort : cli::kExitRadio;
  });
  return rc;
}

void CliMonitor::markPolledRadio(const TpollRecord& poll) {
  // Polls beyond the count asked for (the cycle runs on until the stop is taken) are not given.
  auto it = polls_.find(poll.radioId);
  // With 1 cycle, a second poll of the same radio is dropped here while others are still awaited.
  // A radio that run() was not given is dropped too.
  if (it == polls_.end() || (cycles_ > 0 && it->second >= cycles_)) return;
  ++it->second;
  TcliPoll done{utcNow(), poll.radioId, poll.answered, {}, {}, {}, {}, {}, sampleOf(poll),
                poll.timeoutMs};
  if (poll.answered) {
    done.rssi = poll.valueOf(pnRssi);
    done.voltage = poll.valueOf(pnSupplyVoltage);
    done.temperature = poll.valueOf(pnTemperature);
    done.master = poll.valueOf(pnMasterID);
    done.attached = poll.valueOf(pnAttachedMaster);
  }
  // After a failed write nothing more is handed on, though the observer still gets the poll whose
  // record failed.
  if (sinkFailed_) return;
  if (!sink_.record(done)) sinkFailed_ = true;
  if (observer_) observer_->polled(poll);
}

void CliMonitor::setCommError(int errorNumber) {
  if (exec_.monitor()) exec_.monitor()->setCommError(errorNumber);
}

}  // namespace z70
