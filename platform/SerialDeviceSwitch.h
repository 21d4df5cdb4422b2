#pragma once

#include <string>

#include "platform/SerialDevice.h"

namespace z70 {

// The serial port the COM port window drives: the local device for "COMn" names, the network
// device for port URLs ("rfc2217://host:port", "tcp://host:port"). The device name chooses;
// the settings go to both, so the one chosen next opens with them. Notifications of either
// device come out of this one.
//
// Threads: the UI thread, as for any SerialDevice.
class SerialDeviceSwitch : public SerialDevice {
 public:
  SerialDeviceSwitch(SerialDevice& local, SerialDevice& network);
  ~SerialDeviceSwitch() override;
  SerialDeviceSwitch(const SerialDeviceSwitch&) = delete;
  SerialDeviceSwitch& operator=(const SerialDeviceSwitch&) = delete;

  // Closes the device in use when the name moves to the other one.
  void setDeviceName(const std::string& name) override;
  const std::string& deviceName() const override { return active_->deviceName(); }
  void setBaudRate(int baud) override;
  int baudRate() const override { return active_->baudRate(); }
  void setParity(Parity p) override;
  Parity parity() const override { return active_->parity(); }
  void setDataBits(int bits) override;
  int dataBits() const override { return active_->dataBits(); }
  void setStopBits(int bits) override;
  int stopBits() const override { return active_->stopBits(); }

  bool open() override { return active_->open(); }
  void close() override { active_->close(); }
  bool isOpen() const override { return active_->isOpen(); }
  int waitingCount() override { return active_->waitingCount(); }
  std::uint8_t readByte() override { return active_->readByte(); }
  bool write(const std::string& bytes) override { return active_->write(bytes); }
  void purgeReceive() override { active_->purgeReceive(); }
  int lastError() const override { return active_->lastError(); }
  std::optional<PortLockConflict> lastLockConflict() const override {
    return active_->lastLockConflict();
  }
  bool connectionLost() const override { return active_->connectionLost(); }

  bool usesNetwork() const { return active_ == &network_; }

 private:
  void forward(SerialDevice& from);

  SerialDevice& local_;
  SerialDevice& network_;
  SerialDevice* active_;
};

}  // namespace z70
