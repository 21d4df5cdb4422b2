#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/UiDispatcher.h"
#include "platform/posix/ComPortResolver.h"
#include "platform/posix/ReceiveSession.h"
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
// Two locks keep other programs off an open port: the UUCP lock file and an exclusive flock()
// on the device node (which also holds against the superuser, whom TIOCEXCL does not stop).
//
// Writes never wait longer than the wire time of what they write plus kWriteMargin; a device
// that stops taking data fails the write with ETIMEDOUT.
//
// Line errors come from the terminal's parity marking (INPCK + PARMRK) and, where the driver
// keeps them, from the error counters (TIOCGICOUNT), which also tell overruns. A device that
// vanishes is reported once, as an error with its errno, and the reader then ends.
class PosixSerialDevice : public BufferedSerialDevice {
 public:
  // lockDir is the UUCP lock folder; a missing or read-only folder means no lock files.
  explicit PosixSerialDevice(UiDispatcher& ui, ComPortResolver resolver = ComPortResolver(),
                             std::string lockDir = UucpLock::defaultDir());
  ~PosixSerialDevice() override;
  PosixSerialDevice(const PosixSerialDevice&) = delete;
  PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

  void setDeviceName(const std::string& name) override { name_ = name; }
  const std::string& deviceName() const override { return name_; }
  // Opening an open port changes nothing and succeeds.
  bool open() override;
  void close() override;
  bool isOpen() const override { return session_ != nullptr; }
  bool write(const std::string& bytes) override;
  void purgeReceive() override;
  int lastError() const override { return lastError_; }
  std::optional<PortLockConflict> lastLockConflict() const override { return lockConflict_; }

  // The device the open port uses (symbolic links resolved); empty while closed.
  const std::string& devicePath() const { return devicePath_; }
  // True while the reader of the open port runs; it ends when the device vanishes.
  bool readerRunning() const;

  // Bytes held for readByte() at most; beyond that received bytes are dropped and reported as
  // a receive buffer overflow.
  static constexpr std::size_t kMaxBuffered = 64 * 1024;
  // Slack on top of the wire time of a write, for the scheduler and the driver.
  static constexpr int kWriteMarginMs = 500;
  // How long writing n bytes may take with the given settings.

  using Settings = LineSettings;
  // How long writing n bytes may take with the given settings: their wire time plus the margin.
  static int writeBudgetMs(std::size_t bytes, const Settings& s);

 private:
  struct Session;

  bool fail(int errorNumber, std::optional<PortLockConflict> lock = std::nullopt);
  // Changes the settings and, while open, puts them on the device; on failure the old ones
  // stay in force and the error is raised.
  void changeSettings(const Settings& wanted) override;
  ReceiveSession* receiveSession() const override;
  static void readerMain(std::shared_ptr<Session> s, UiDispatcher& ui, PosixSerialDevice* dev);

  UiDispatcher& ui_;
  ComPortResolver resolver_;
  std::string lockDir_;
  std::string name_;
  int lastError_ = 0;
  std::optional<PortLockConflict> lockConflict_;
  std::string devicePath_;
  UucpLock lock_;
  std::shared_ptr<Session> session_;
};

}  // namespace z70
