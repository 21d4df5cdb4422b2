#pragma once

#include <string>

#include "cli/LinkPump.h"
#include "platform/SerialDevice.h"
#include "platform/SerialDeviceSwitch.h"
#include "platform/UiDispatcher.h"
#include "platform/posix/NetSerialDevice.h"
#include "platform/posix/PosixSerialDevice.h"
#include "serial/AutoConfig.h"
#include "serial/CommErrorRecord.h"
#include "serial/SerialLink.h"

namespace z70 {

// Which port and how: a COM name or a device path, and the serial settings.
struct TportChoice {
  std::string port = "COM1";
  int baud = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;
  int stopBits = 1;
};

// The port on the command line: the serial devices (with the program's locks) under the
// program's serial link, without a window. The link is the radio link's port. Errors the device
// reports while the port is open go on to the comm-error record (the monitor thread), as the
// COM port window's link passes them on, and are remembered so the command can say the port
// failed; every port message names the port.
//
// It also serves the auto-configure search (AutoConfigPort): the search index maps onto the
// port's settings.
//
// Threads: as SerialLink says; the device's notifications arrive on the UI thread (the thread
// that pumps the dispatcher). The search runs on the UI thread.
class CliPort : public AutoConfigPort, public TtransferPort, private CommErrorRecord {
 public:
  CliPort(UiDispatcher& ui, TportChoice choice);
  CliPort(const CliPort&) = delete;
  CliPort& operator=(const CliPort&) = delete;

  // Opens the port; on failure the message says why (and how to get permission, or who holds
  // the lock).
  bool open(std::string& message);
  void setErrorRecord(CommErrorRecord* record) override { record_ = record; }
  // The device reported an error since it was opened (it vanished, a write failed).
  bool failed() const override { return failed_; }
  // Why the port failed, as the user is told.
  std::string failureText() { return link_.commErrorText(device_.lastError()); }
  // The radio link's port.
  SerialLink& link() override { return link_; }

  // ---- AutoConfigPort (UI thread)
  int settingsIndex() override;
  void applySettings(int index) override;
  void flushReceived() override { link_.FlushSerialRx(); }
  int receivedLineCount() override { return link_.receivePath().rxQueueCount(); }
  bool takeReceivedLine(std::string& line) override {
    return link_.receivePath().popRxLine(line);
  }
  bool lineErrorSeen() override { return link_.GetCommErrFlag(); }
  bool sendLine(const std::string& text) override { return link_.sendLine(text); }
  // The settings in force.
  const TportChoice& choice() const { return choice_; }

 private:
  // The link's faults: remembered, and passed on while the port is open.
  void setCommError(int errorNumber) override;

  TportChoice choice_;
  // A COM name or device path opens the local device, a port URL ("rfc2217://host:port",
  // "tcp://host:port") the network one; the switch chooses by the name.
  PosixSerialDevice local_;
  NetSerialDevice network_;
  SerialDeviceSwitch device_{local_, network_};
  SerialLink link_{device_, nullptr};
  CommErrorRecord* record_ = nullptr;
  bool failed_ = false;
};

}  // namespace z70
