#pragma once

#include <cstdint>
#include <string>

#include "link/LinkPort.h"
#include "platform/Dialogs.h"
#include "platform/SerialDevice.h"
#include "serial/CommErrorRecord.h"
#include "serial/CommandSender.h"
#include "serial/LineSink.h"
#include "serial/LogWriter.h"
#include "serial/PortStatusLine.h"
#include "serial/ReceivePath.h"

namespace z70 {

// The serial port as the program uses it: the one owner of the device's notifications, the
// receive path they feed, the port's faults (flag for the exchange, number for the comm-error
// record), the writes of typed commands (log, echo, status) and the radio link's port. The COM
// port window chooses and sets up the device over it and shows its status line; z70cli runs it
// without a window.
//
// Threads: the device's notifications and every call come on the UI thread, except what
// TlinkPort gives the monitor thread (takeReplyLine(), resetRxEvent()) and the receive path's
// queue accessors, which any thread may use.
class SerialLink : public TlinkPort, public CommandSender {
 public:
  // unrecorded: where a port fault is shown while no comm-error record is set (no thread to
  // tell the user yet); none: such a fault is only flagged.
  SerialLink(SerialDevice& device, Dialogs* unrecorded);
  ~SerialLink() override;
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // ---- Parts around the port (UI thread). All optional, none owned.
  // The window that shows the port's status; its summary also tells which settings worked.
  void setStatusLine(PortStatusLine* status) { status_ = status; }
  // The monitor thread's comm-error record.
  void setCommErrorRecord(CommErrorRecord* record) { record_ = record; }
  CommErrorRecord* commErrorRecord() const { return record_; }
  // The terminal's echo of the traffic, both ways.
  void setLineSink(LineSink* sink) {
    echo_ = sink;
    rx_.setLineSink(sink);
  }
  void setLogWriter(LogWriter* writer) { log_ = writer; }
  // The Log File switch: sendCommand writes its log entry while it is on.
  void setLogging(bool on) { logging_ = on; }
  // Put before every port error message: the command line names its port there, having no
  // status bar that does.
  void setErrorPrefix(std::string prefix) { errorPrefix_ = std::move(prefix); }
  // While set, a fault of the device is neither flagged nor reported: the window is trying a
  // gone device again each second, and the status bar already says it is not connected.
  void setRetrying(bool on) { retrying_ = on; }

  SerialDevice& device() { return device_; }
  const SerialDevice& device() const { return device_; }
  ReceivePath& receivePath() { return rx_; }

  // ---- Typed commands (UI thread)
  // Log entry, "&&&" filter, echo, text + CR to the port, status "Sending: ". A failing write
  // is reported as every other port fault, so it shows one message.
  void sendCommand(const std::string& text) override;
  // sendCommand; false when the port refused the write.
  bool sendLine(const std::string& text);

  // ---- TlinkPort
  bool isOpen() override;
  bool writeCommand(const std::string& bytes) override;
  void FlushSerialRx() override;
  bool GetCommErrFlag() override;
  // The device's rate when it is a known one (300 ... 38400), 9600 otherwise.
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
  // A failing port operation (the device's error notification).
  void deviceFault(int errorNumber);

  SerialDevice& device_;
  Dialogs* unrecorded_;
  ReceivePath rx_;
  PortStatusLine* status_ = nullptr;
  CommErrorRecord* record_ = nullptr;
  LineSink* echo_ = nullptr;
  LogWriter* log_ = nullptr;
  bool logging_ = false;
  bool retrying_ = false;
  std::string errorPrefix_;
  // The settings summary under which the radio last answered; empty before it ever did.
  std::string lastWorked_;
};

}  // namespace z70
