#pragma once

#include <memory>
#include <string>

#include "platform/SerialDevice.h"
#include "platform/UiDispatcher.h"
#include "platform/posix/ComPortResolver.h"
#include "platform/posix/UucpLock.h"

namespace z70 {

// A serial port on a POSIX terminal device.
//
// While open, a reader thread of its own waits on the device with poll(), reads what arrives
// into a buffer that waitingCount() and readByte() serve, and hands each notification to the
// UI thread, waiting until it has been handled there, so notifications come one at a time and
// in order. The hand-off is a post() plus a wait that close() can cancel: a close() on the UI
// thread, also from inside a notification handler, never waits for a notification that the UI
// thread itself would have to run.
//
// Line errors come from the terminal's parity marking (INPCK + PARMRK) and, where the driver
// keeps them, from the error counters (TIOCGICOUNT), which also tell overruns. A device that
// vanishes is reported once, as an error with its errno, and the reader then ends.
class PosixSerialDevice : public SerialDevice {
 public:
  // lockDir is the UUCP lock folder; a missing or read-only folder means no lock files.
  explicit PosixSerialDevice(UiDispatcher& ui, ComPortResolver resolver = ComPortResolver(),
                             std::string lockDir = UucpLock::defaultDir());
  ~PosixSerialDevice() override;
  PosixSerialDevice(const PosixSerialDevice&) = delete;
  PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

  void setDeviceName(const std::string& name) override { name_ = name; }
  const std::string& deviceName() const override { return name_; }
  void setBaudRate(int baud) override;
  int baudRate() const override { return settings_.baud; }
  void setParity(Parity p) override;
  Parity parity() const override { return settings_.parity; }
  void setDataBits(int bits) override;
  int dataBits() const override { return settings_.dataBits; }
  void setStopBits(int bits) override;
  int stopBits() const override { return settings_.stopBits; }

  // Opening an open port changes nothing and succeeds.
  bool open() override;
  void close() override;
  bool isOpen() const override { return session_ != nullptr; }
  int waitingCount() override;
  std::uint8_t readByte() override;
  bool write(const std::string& bytes) override;
  void purgeReceive() override;
  int lastError() const override { return lastError_; }

  // The device the open port uses (symbolic links resolved); empty while closed.
  const std::string& devicePath() const { return devicePath_; }
  // True while the reader of the open port runs; it ends when the device vanishes.
  bool readerRunning() const;

  // Bytes held for readByte() at most; beyond that received bytes are dropped and reported as
  // a receive buffer overflow.
  static constexpr std::size_t kMaxBuffered = 64 * 1024;

  struct Settings {
    int baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
    int stopBits = 1;
  };

 private:
  struct Session;

  bool fail(int errorNumber);
  // Changes the settings and, while open, puts them on the device; on failure the old ones
  // stay in force and the error is raised.
  void changeSettings(const Settings& wanted);
  unsigned collectLineErrors();
  static void readerMain(std::shared_ptr<Session> s, UiDispatcher& ui, PosixSerialDevice* dev);

  UiDispatcher& ui_;
  ComPortResolver resolver_;
  std::string lockDir_;
  std::string name_;
  Settings settings_;
  int lastError_ = 0;
  std::string devicePath_;
  UucpLock lock_;
  std::shared_ptr<Session> session_;
};

}  // namespace z70
