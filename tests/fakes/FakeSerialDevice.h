#pragma once

// A scripted serial device for unit tests. Everything runs on the calling thread: feed() queues
// bytes (and line errors) and raises the received-characters notification at once, the way the
// real device hands it to the UI thread. Writes, opens, closes and purges are recorded.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/SerialDevice.h"

namespace z70::fakes {

class FakeSerialDevice : public SerialDevice {
 public:
  // ---- Script
  // Opening a name listed here fails with the number (raised as the error notification first).
  std::map<std::string, int> openErrors;
  // When set, every write on an open port fails with this number.
  int writeError = -1;

  // ---- Record
  std::string written;              // every byte written, in order
  std::vector<std::string> writes;  // one entry per write call
  std::vector<std::string> opened;  // device names of successful opens
  std::vector<std::string> openAttempts;
  int closeCount = 0;
  int purgeCount = 0;
  std::vector<int> errorsRaised;

  // Bytes arrive; an optional set of line errors is collected by the next waitingCount().
  // Raises the received-characters notification once.
  void feed(const std::string& bytes, unsigned lineErrors = 0) {
    for (char c : bytes) rx_.push_back(static_cast<std::uint8_t>(c));
    pendingLineErrors_ |= lineErrors;
    if (onRxChar) onRxChar();
  }
  // A device error outside any call (e.g. the device vanished).
  void raiseError(int errorNumber) {
    lastError_ = errorNumber;
    errorsRaised.push_back(errorNumber);
    if (onError) onError(errorNumber);
  }
  size_t pendingBytes() const { return rx_.size(); }

  // ---- SerialDevice
  void setDeviceName(const std::string& name) override { name_ = name; }
  const std::string& deviceName() const override { return name_; }
  void setBaudRate(int baud) override { baud_ = baud; }
  int baudRate() const override { return baud_; }
  void setParity(Parity p) override { parity_ = p; }
  Parity parity() const override { return parity_; }
  void setDataBits(int bits) override { dataBits_ = bits; }
  int dataBits() const override { return dataBits_; }
  void setStopBits(int bits) override { stopBits_ = bits; }
  int stopBits() const override { return stopBits_; }

  bool open() override {
    openAttempts.push_back(name_);
    if (open_) return true;
    auto it = openErrors.find(name_);
    if (it != openErrors.end()) {
      raiseError(it->second);
      return false;
    }
    open_ = true;
    opened.push_back(name_);
    return true;
  }
  void close() override {
    ++closeCount;
    open_ = false;
  }
  bool isOpen() const override { return open_; }
  int waitingCount() override {
    if (pendingLineErrors_ != 0) {
      unsigned e = pendingLineErrors_;
      pendingLineErrors_ = 0;
      if (onLineError) onLineError(e);
    }
    return static_cast<int>(rx_.size());
  }
  std::uint8_t readByte() override {
    std::uint8_t b = rx_.front();
    rx_.pop_front();
    return b;
  }
  bool write(const std::string& bytes) override {
    if (!open_) {
      raiseError(0);
      return false;
    }
    if (writeError >= 0) {
      raiseError(writeError);
      return false;
    }
    writes.push_back(bytes);
    written += bytes;
    return true;
  }
  void purgeReceive() override {
    if (!open_) return;
    ++purgeCount;
    rx_.clear();
  }
  int lastError() const override { return lastError_; }

 private:
  std::string name_;
  int baud_ = 9600;
  Parity parity_ = Parity::None;
  int dataBits_ = 8;
  int stopBits_ = 1;
  bool open_ = false;
  int lastError_ = 0;
  unsigned pendingLineErrors_ = 0;
  std::deque<std::uint8_t> rx_;
};

}  // namespace z70::fakes
