/*
 * Puts two serial devices behind one interface: calls such as open, write and readByte go to the
 * device active_ points at, and setDeviceName moves that pointer. The constructor gives both
 * devices callbacks that capture this and drop whatever the inactive one reports. Both devices
 * must outlive the switch, because its destructor clears those callbacks.
 */
#include "platform/SerialDeviceSwitch.h"

#include "platform/PortUrl.h"

namespace z70 {

SerialDeviceSwitch::SerialDeviceSwitch(SerialDevice& local, SerialDevice& network)
    : local_(local), network_(network), active_(&local) {
  forward(local_);
  forward(network_);
}

SerialDeviceSwitch::~SerialDeviceSwitch() {
  for (SerialDevice* d : {&local_, &network_}) {
    d->onRxChar = nullptr;
    d->onLineError = nullptr;
    d->onError = nullptr;
  }
}

void SerialDeviceSwitch::forward(SerialDevice& from) {
  // Only the device in use speaks; the other one is closed.
  from.onRxChar = [this, &from] {
    if (active_ == &from && onRxChar) onRxChar();
  };
  from.onLineError = [this, &from](unsigned errors) {
    if (active_ == &from && onLineError) onLineError(errors);
  };
  from.onError = [this, &from](int errorNumber) {
    if (active_ == &from && onError) onError(errorNumber);
  };
}

void SerialDeviceSwitch::setDeviceName(const std::string& name) {
  SerialDevice* wanted = looksLikePortUrl(name) ? &network_ : &local_;
  // The close comes before active_ moves; afterwards it would reach the new device and leave the
  // old one open.
  if (wanted != active_) active_->close();
  active_ = wanted;
  active_->setDeviceName(name);
}

void SerialDeviceSwitch::setBaudRate(int baud) {
  local_.setBaudRate(baud);
  network_.setBaudRate(baud);
}

void SerialDeviceSwitch::setParity(Parity p) {
  local_.setParity(p);
  network_.setParity(p);
}

void SerialDeviceSwitch::setDataBits(int bits) {
  local_.setDataBits(bits);
  network_.setDataBits(bits);
}

void SerialDeviceSwitch::setStopBits(int bits) {
  local_.setStopBits(bits);
  network_.setStopBits(bits);
}

}  // namespace z70
