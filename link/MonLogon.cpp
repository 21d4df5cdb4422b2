// The monitor thread's log-on: command mode, the identification and the radio mode, checked
// against what the running transfer needs of the local radio.

#include "link/LinkTexts.h"
#include "link/MonThread.h"
#include "link/MonitorHost.h"
#include "link/Protocol.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioIdentification.h"

namespace z70 {

bool TMonThread::logon() {
  handOff([&] { port_.FlushSerialRx(); });
  // A port error is told by the next loop step with its own reason, not as a silent radio.
  const auto unable = [this](const TexchangeResult& r) {
    if (r.outcome != TexchangeResult::Cancelled && r.outcome != TexchangeResult::PortError &&
        !stopping())
      setStatus(r.outcome == TexchangeResult::PortClosed ? linktext::kPortNotOpen
                                                         : linktext::kUnableRadio,
                TstatusKind::Error);
    return false;
  };

  const TexchangeResult plus = exchange({kEscape, 1, kAckOkOrError, 4, kFixedTimeout});
  if (!plus.ok()) return unable(plus);
  int baud = 0;
  handOff([&] { baud = port_.retrieveBaudRate(); });

  const TexchangeResult ati = exchange({"ATI", 2, kAckOk, 4, calcTimeout(kAtiChars, baud)});
  if (!ati.ok()) return unable(ati);
  if (!checkFirmware(ati)) {
    setStatus(host_.isScanning()     ? linktext::kV1NoScan
              : host_.isMonitoring() ? linktext::kV1NoMonitor
                                     : linktext::kInvalidRevision,
              TstatusKind::Error);
    return false;
  }

  const TexchangeResult mode = exchange(
      {"ATS" + std::to_string(pnRadioMode) + "?", 2, kAckOk, 4, calcTimeout(kAts3Chars, baud)});
  if (!mode.ok()) return unable(mode);
  if (!checkRadioMode(mode)) {
    setStatus(host_.isScanning()     ? linktext::kScanNotMaster
              : host_.isMonitoring() ? linktext::kNotMaster
                                     : linktext::kInvalidMode,
              TstatusKind::Error);
    return false;
  }
  return true;
}

bool TMonThread::checkFirmware(const TexchangeResult& ati) {
  const std::string line = ati.line(0);
  const auto type = identifyRadioType(line, host_.needsLocalMaster());
  if (!type) return false;
  host_.setRadioType(*type);
  deliverRegister(-1, *type, line);
  return true;
}

bool TMonThread::checkRadioMode(const TexchangeResult& ats3) {
  if (ats3.lineContains("MSTR", 0)) return true;
  if (host_.needsLocalMaster()) return false;
  return ats3.lineContains("SLAV", 0) || ats3.lineContains("RPTR", 0);
}

}  // namespace z70
