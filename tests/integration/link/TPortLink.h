#pragma once

// The radio link's port interface over the COM port window, as the program wires it: the
// receive path, the writes and the status of TPort, the terminal echo dropped.

#include "link/LinkPort.h"
#include "link/MonThread.h"
#include "serial/CommErrorRecord.h"
#include "serial/CommErrorText.h"
#include "serial/PortWindow.h"

namespace z70::test {

class TPortLink : public TlinkPort {
 public:
  explicit TPortLink(TPort& port) : port_(port) {}
  bool isOpen() override { return port_.device().isOpen(); }
  bool writeCommand(const std::string& bytes) override { return port_.device().write(bytes); }
  void FlushSerialRx() override { port_.receivePath().FlushSerialRx(); }
  bool GetCommErrFlag() override { return port_.receivePath().GetCommErrFlag(); }
  int retrieveBaudRate() override { return port_.retrieveBaudRate(); }
  void addLine(const std::string&) override {}
  void updateStatus(const std::string& text, TstatusKind kind) override {
    port_.updateStatus(text, kind == TstatusKind::Info ? TPort::kStatusKindInfo : 0);
  }
  void showStatus() override { port_.showStatus(); }
  bool connectionLost() override { return port_.device().connectionLost(); }
  bool closePort() override {
    port_.device().close();
    return !port_.device().isOpen();
  }
  std::string commErrorText(int errorNumber) override { return z70::commErrorText(errorNumber); }
  bool takeReplyLine(std::string& line) override { return port_.receivePath().takeReplyLine(line); }
  void resetRxEvent() override { port_.receivePath().resetRxEvent(); }

 private:
  TPort& port_;
};

// The monitor thread as the port's comm-error record.
class MonitorErrorRecord : public CommErrorRecord {
 public:
  explicit MonitorErrorRecord(TMonThread& thread) : thread_(thread) {}
  void setCommError(int errorNumber) override { thread_.setCommError(errorNumber); }

 private:
  TMonThread& thread_;
};

}  // namespace z70::test
