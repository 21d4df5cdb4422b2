#pragma once

// A scripted serial device for unit tests. Everything runs on the calling thread: feed() queues
// bytes (and line errors) and raises the received-characters notification at once, the way the
// real device hands it to the UI thread. Writes, opens, closes and purges are recorded.
// A radio on the line may answer what is written, garbled the way a serial line garbles it
// when the two ends disagree on parity or word length.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/SerialDevice.h"

namespace z70::fakes {

// One end's character frame: data bits, parity and stop bits (the baud rate being equal).
struct CharFrame {
  int dataBits = 8;
  Parity parity = Parity::None;
  int stopBits = 1;
};

// The bytes `sent` in frame `tx`, back to back as a radio sends a reply, as a receiver set to
// frame `rx` reads them at the same baud rate: it hunts for a start bit, samples its data,
// parity and first stop bit, and flags a parity error for a wrong parity bit and a framing
// error for a stop bit that reads 0. Returns the bytes read and the line errors seen.
inline std::pair<std::string, unsigned> uartCarry(const std::string& sent, CharFrame tx,
                                                  CharFrame rx) {
  auto ones = [](unsigned v, int bits) {
    int n = 0;
    for (int b = 0; b < bits; ++b) n += (v >> b) & 1u;
    return n;
  };
  std::vector<int> line;
  for (char ch : sent) {
    const auto c = static_cast<unsigned char>(ch);
    line.push_back(0);  // start bit
    for (int b = 0; b < tx.dataBits; ++b) line.push_back((c >> b) & 1u);
    if (tx.parity == Parity::Even) line.push_back(ones(c, tx.dataBits) % 2);
    if (tx.parity == Parity::Odd) line.push_back(1 - ones(c, tx.dataBits) % 2);
    for (int b = 0; b < tx.stopBits; ++b) line.push_back(1);
  }
  line.insert(line.end(), 24, 1);  // the line idles after the reply

  const bool rxParity = rx.parity == Parity::Even || rx.parity == Parity::Odd;
  const size_t frame = 1 + static_cast<size_t>(rx.dataBits) + (rxParity ? 1 : 0) + 1;
  std::string got;
  unsigned errors = 0;
  size_t i = 0;
  while (true) {
    while (i < line.size() && line[i] == 1) ++i;
    if (i + frame > line.size()) break;
    unsigned c = 0;
    for (int b = 0; b < rx.dataBits; ++b)
      c |= static_cast<unsigned>(line[i + 1 + static_cast<size_t>(b)]) << b;
    size_t at = i + 1 + static_cast<size_t>(rx.dataBits);
    if (rxParity) {
      const int total = ones(c, rx.dataBits) + line[at++];
      if ((rx.parity == Parity::Even) != (total % 2 == 0)) errors |= leParity;
    }
    if (line[at] == 0) errors |= leFraming;
    got.push_back(static_cast<char>(c));
    i = at + 1;
  }
  return {got, errors};
}

class FakeSerialDevice : public SerialDevice {
 public:
  // ---- Script
  // Opening a name listed here fails with the number (raised as the error notification first).
  std::map<std::string, int> openErrors;
  // When set, every write on an open port fails with this number.
  int writeError = -1;
  // A radio on the line: it answers every line written (ending in CR) with `reply` when the
  // port runs at its baud rate, and the port receives that reply through uartCarry from the
  // radio's frame to the port's. (It is taken to hear every line at its rate: what is tested
  // is the reply's way back.) At another rate it stays silent.
  struct LineRadio {
    int baud = 9600;
    CharFrame frame;
    std::string reply = "OK\r\n";
  };
  std::optional<LineRadio> radio;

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
    if (radio && !bytes.empty() && bytes.back() == '\r' && radio->baud == baud_) {
      auto [got, errors] = uartCarry(radio->reply, radio->frame, {dataBits_, parity_, stopBits_});
      feed(got, errors);
    }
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
