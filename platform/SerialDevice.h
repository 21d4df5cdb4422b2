#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace z70 {

enum class Parity { None, Even, Odd, Mark, Space };

// Line errors reported with the line-error notification (a set of bits).
enum LineError : unsigned {
  leParity = 1u << 0,
  leFraming = 1u << 1,
  leOverrun = 1u << 2,
  leRxOverflow = 1u << 3,
  leBreak = 1u << 4,
};

// Who keeps a port closed to us: the holder of its UUCP lock file or of the exclusive lock on
// the device node.
struct PortLockConflict {
  std::string lockFile;  // the lock file, or the device node for a lock on the device itself
  long ownerPid = -1;    // -1 when unknown
  std::string ownerCommand;  // the owner's command name; empty when unknown
  // A lock file whose owner no longer runs, which this user may not remove.
  bool stale = false;
  bool operator==(const PortLockConflict&) const = default;
};

// A serial port. All operations and all notifications belong to the UI thread: a reader of the
// implementation's own delivers each notification through the UiDispatcher, one at a time, in
// order, and waits until it is handled.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Settings take effect at the next open, or at once while open.
  virtual void setDeviceName(const std::string& name) = 0;  // "COM1" ...
  virtual const std::string& deviceName() const = 0;
  virtual void setBaudRate(int baud) = 0;
  virtual int baudRate() const = 0;
  virtual void setParity(Parity p) = 0;
  virtual Parity parity() const = 0;
  virtual void setDataBits(int bits) = 0;
  virtual int dataBits() const = 0;
  virtual void setStopBits(int bits) = 0;  // 1 or 2
  virtual int stopBits() const = 0;

  // Failures raise the error notification first (with the system error number, 0 for the
  // device's own failures such as writing while closed), then return false. lastError() keeps
  // the number.
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Bytes waiting. Also collects the line-error state and raises the line-error notification
  // before it returns when there was one.
  virtual int waitingCount() = 0;
  // Next received byte; call only while waitingCount() > 0.
  virtual std::uint8_t readByte() = 0;
  // Writes every byte without waiting for the transmission to finish.
  virtual bool write(const std::string& bytes) = 0;
  virtual void purgeReceive() = 0;
  virtual int lastError() const = 0;
  // When the last failure was a lock held by someone else: whose, and where.
  virtual std::optional<PortLockConflict> lastLockConflict() const { return std::nullopt; }
  // True while the port is open but the connection under it was lost (a device server dropped
  // it): the next write makes a new one, to a peer that knows nothing of what was said before.
  // A local port has no such connection.
  virtual bool connectionLost() const { return false; }

  // Notifications (UI thread).
  std::function<void()> onRxChar;
  std::function<void(unsigned lineErrors)> onLineError;
  std::function<void(int errorNumber)> onError;
};

// Answers whether "COMn" exists, without opening it, and which device it stands for.
class PortPresence {
 public:
  virtual ~PortPresence() = default;
  virtual bool exists(const std::string& comName) const = 0;
  // The device's persistent identity (e.g. its /dev/serial/by-id path), which survives a
  // re-plug; empty when it has none.
  virtual std::string identity(const std::string& comName) const {
    (void)comName;
    return {};
  }
  // The COM name that stands for the device with this identity now; empty when none does.
  virtual std::string findIdentity(const std::string& identity) const {
    (void)identity;
    return {};
  }
  // A name for people: the adapter and its serial number; empty when unknown.
  virtual std::string describe(const std::string& comName) const {
    (void)comName;
    return {};
  }
};

}  // namespace z70
