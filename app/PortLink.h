#pragma once

#include <string>

#include "link/LinkPort.h"
#include "platform/SerialDevice.h"
#include "serial/LineSink.h"
#include "serial/PortStatusLine.h"
#include "serial/ReceivePath.h"

namespace z70 {

// The radio link's port: the serial device for writes, opening state and closing, the receive
// path for reply lines, the status line for what the user sees, and the terminal's echo.
//
// Threads: takeReplyLine() and resetRxEvent() run on the monitor thread, everything else on
// the UI thread (as TlinkPort says).
class TportLink : public TlinkPort {
 public:
  TportLink(SerialDevice& device, ReceivePath& rx, PortStatusLine& status);

  // The terminal's echo; optional, it may come later than the port.
  void setLineSink(LineSink* sink) { echo_ = sink; }

  bool isOpen() override;
  bool writeCommand(const std::string& bytes) override;
  void FlushSerialRx() override;
  bool GetCommErrFlag() override;
  int retrieveBaudRate() override;
  void addLine(const std::string& text) override;
  void updateStatus(const std::string& text, TstatusKind kind) override;
  void showStatus() override;
  bool connectionLost() override;
  void settingsWorked() override;
  // "Unable to Contact Radio" with settings other than the last that worked: the advice
  // names both and points to Configure COM Port and Auto Configure.
  std::string withPortAdvice(const std::string& text) override;
  bool closePort() override;
  std::string commErrorText(int errorNumber) override;
  bool takeReplyLine(std::string& line) override;
  // Before each command: stale lines go with the signal, so a late reply never answers it.
  void resetRxEvent() override;

 private:
  SerialDevice& device_;
  ReceivePath& rx_;
  PortStatusLine& status_;
  LineSink* echo_ = nullptr;
  // The settings under which the radio last answered; empty before it ever did.
  std::string lastWorked_;
};

}  // namespace z70
