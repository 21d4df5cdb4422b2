/*
 * Walks a port through the settings indexes, sending one probe per index and judging the reply
 * line. start() saves the index in force and sends the first probe; from then on tick() reads a
 * reply, moves on after the time-out, or waits. Every ending passes through autoCfgComplete(),
 * which clears the running flag; an ending without a match goes through endAutoConfig() first,
 * which restores the saved index.
 */
#include "serial/AutoConfig.h"

#include "platform/Trace.h"
#include "serial/SettingsIndex.h"

namespace z70 {

namespace {

constexpr const char* kClass = "TautoConfigSearch";
constexpr const char* kProbe = "+++";
constexpr int kProbeLines = 1;

}  // namespace

TautoConfigSearch::TautoConfigSearch(AutoConfigPort& port, AutoConfigTiming timing)
    : port_(port), timing_(timing) {}

void TautoConfigSearch::setAutoConfig(int index) {
  if (!rxEngineOn_) autoConfig_ = index;
}

TautoConfigEnd TautoConfigSearch::start() {
  if (rxEngineOn_) return TautoConfigEnd::None;
  Trace::write(kClass, "start", "entry");
  // Must be read before applySettings(), or the defaults would be saved as the settings to put
  // back.
  savedAutoConfig_ = port_.settingsIndex();
  port_.flushReceived();
  autoConfig_ = settingsindex::kDefaults;
  port_.applySettings(autoConfig_);
  // Set before probe(): a refused probe ends the search in there and clears the flag, which must
  // stay cleared.
  rxEngineOn_ = true;
  return probe();
}

TautoConfigEnd TautoConfigSearch::probe() {
  armRxEngine(timing_.probe, kProbeLines);
  // A port that refuses the probe refuses the rest as well; waiting them out would only
  // repeat the port's error.
  if (!port_.sendLine(kProbe)) return endAutoConfig(TautoConfigEnd::NotFound);
  return TautoConfigEnd::None;
}

void TautoConfigSearch::armRxEngine(std::chrono::milliseconds timeout, int lines) {
  rxTicks_ = 0;
  // A tick of zero or less counts as 1 ms, so the division holds. The default timing gives 2500 /
  // 100 = 25, and tick 26 is the first past the limit.
  const auto tick = timing_.tick.count() > 0 ? timing_.tick.count() : 1;
  rxTickLimit_ = static_cast<int>(timeout.count() / tick);
  rxLinesNeeded_ = lines;
}

TautoConfigEnd TautoConfigSearch::tick() {
  ++rxTicks_;
  if (!rxEngineOn_) {
    rxTicks_ = 0;
    return TautoConfigEnd::None;
  }
  // Checked before the time-out, so a reply that is queued by the last tick still counts.
  if (port_.receivedLineCount() >= rxLinesNeeded_) return checkAutoCfgReply();
  if (rxTicks_ > rxTickLimit_) return tryNextSettings();
  return TautoConfigEnd::None;
}

TautoConfigEnd TautoConfigSearch::checkAutoCfgReply() {
  std::string line;
  port_.takeReceivedLine(line);
  // Wrong parity or word length shows as line errors, even where the text came through.
  const bool answered =
      line.find("OK") != std::string::npos || line.find("ERROR") != std::string::npos;
  if (port_.lineErrorSeen() || !answered) return tryNextSettings();
  Trace::write(kClass, "checkAutoCfgReply", "found -> autoConfig: " + std::to_string(autoConfig_));
  return autoCfgComplete(TautoConfigEnd::Found);
}

TautoConfigEnd TautoConfigSearch::tryNextSettings() {
  port_.flushReceived();
  autoConfig_ = settingsindex::next(autoConfig_);
  if (settingsindex::pastTheLast(autoConfig_)) return endAutoConfig(TautoConfigEnd::NotFound);
  port_.applySettings(autoConfig_);
  return probe();
}

TautoConfigEnd TautoConfigSearch::cancel() {
  // Without a search there are no start settings to put back.
  if (!rxEngineOn_) return TautoConfigEnd::None;
  return endAutoConfig(TautoConfigEnd::Cancelled);
}

TautoConfigEnd TautoConfigSearch::endAutoConfig(TautoConfigEnd end) {
  autoConfig_ = savedAutoConfig_;
  port_.applySettings(savedAutoConfig_);
  return autoCfgComplete(end);
}

TautoConfigEnd TautoConfigSearch::autoCfgComplete(TautoConfigEnd end) {
  rxEngineOn_ = false;
  port_.flushReceived();
  Trace::write(kClass, "autoCfgComplete", "exit");
  return end;
}

}  // namespace z70
