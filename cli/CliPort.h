#pragma once

#include <string>

#include "link/LinkPort.h"
#include "platform/SerialDevice.h"
#include "platform/SerialDeviceSwitch.h"
#include "platform/UiDispatcher.h"
#include "platform/posix/NetSerialDevice.h"
#include "platform/posix/PosixSerialDevice.h"
#include "serial/AutoConfig.h"
#include "serial/CommErrorRecord.h"
#include "serial/ReceivePath.h"

namespace z70 {

// Which port and how: a COM name or a device path, and the serial settings.
struct TportChoice {
  std::string port = "COM1";
  int baud = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;
  int stopBits = 1;
};

// The radio link's port on the command line: the serial device (with the program's locks) and
// its receive path, without a window. Errors the device reports go to the comm-error record
// (the monitor thread), as the COM port window passes them on, and are remembered so the
// command can say the port failed.
//
// It also serves the auto-configure search (AutoConfigPort): the search index maps onto the
// port's settings.
//
// Threads: as TlinkPort says; the device's notifications arrive on the UI thread (the thread
// that pumps the dispatcher). The search runs on the UI thread.
class CliPort : public TlinkPort, public AutoConfigPort {
 public:
  CliPort(UiDispatcher& ui, TportChoice choice);
  CliPort(const CliPort&) = delete;
  CliPort& operator=(const CliPort&) = delete;

  // Opens the port; on failure the message says why (and how to get permission, or who holds
  // the lock).
  bool open(std::string& message);
  void setErrorRecord(CommErrorRecord* record) { record_ = record; }
  // The device reported an error since it was opened (it vanished, a write failed).
  bool failed() const { return failed_; }
  // Why the port failed, as the user is told.
  std::string failureText() { return commErrorText(device_.lastError()); }

  // ---- TlinkPort
  bool isOpen() override;
  bool writeCommand(const std::string& bytes) override;
  void FlushSerialRx() override;
  bool GetCommErrFlag() override;
  int retrieveBaudRate() override;
  void addLine(const std::string&) override {}
  void updateStatus(const std::string&, TstatusKind) override {}
  void showStatus() override {}
  bool connectionLost() override { return device_.connectionLost(); }
  bool closePort() override;
  std::string commErrorText(int errorNumber) override;
  bool takeReplyLine(std::string& line) override;
  void resetRxEvent() override;

  // ---- AutoConfigPort (UI thread)
  int settingsIndex() override;
  void applySettings(int index) override;
  void flushReceived() override { rx_.FlushSerialRx(); }
  int receivedLineCount() override { return rx_.rxQueueCount(); }
  bool takeReceivedLine(std::string& line) override { return rx_.popRxLine(line); }
  bool lineErrorSeen() override { return rx_.GetCommErrFlag(); }
  bool sendLine(const std::string& text) override { return device_.write(text + "\r"); }
  // The settings in force.
  const TportChoice& choice() const { return choice_; }

 private:
  void deviceError(int errorNumber);

  TportChoice choice_;
  // A COM name or device path opens the local device, a port URL ("rfc2217://host:port",
  // "tcp://host:port") the network one; the switch chooses by the name.
  PosixSerialDevice local_;
  NetSerialDevice network_;
  SerialDeviceSwitch device_{local_, network_};
  ReceivePath rx_{device_};
  CommErrorRecord* record_ = nullptr;
  bool failed_ = false;
};

}  // namespace z70
