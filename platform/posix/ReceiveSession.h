#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/SerialDevice.h"
#include "platform/UiDispatcher.h"

namespace z70 {

// What the local serial device and the device-server one share, stated once: the owner of a
// file descriptor, the line settings and their accessors, and the receive session (the bytes a
// reader thread received, the line errors it saw, and the hand-off of each notification to the
// UI thread). Each device keeps its own connection, reader loop and way of putting settings on
// the line.

// Owns a file descriptor until it is handed on. One thread at a time.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1);

 private:
  int fd_;
};

struct LineSettings {
  int baud = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;
  int stopBits = 1;
};

// The receive side of an open connection, shared by the device (UI thread) and its reader
// thread. The reader appends to `rx` and adds to `pendingErrors` under `mutex`; the UI thread
// takes bytes and errors through the device. A device's session type derives from it.
class ReceiveSession {
 public:
  virtual ~ReceiveSession() = default;

  Fd wake;  // eventfd that stops the reader
  std::thread reader;
  std::atomic<bool> stopping{false};
  std::atomic<bool> closed{false};

  std::mutex mutex;  // guards the members below and a device session's own receive state
  std::vector<std::uint8_t> rx;
  std::size_t rxPos = 0;
  unsigned pendingErrors = 0;

  // Under `mutex`.
  std::size_t unread() const { return rx.size() - rxPos; }
  // Under `mutex`: keeps at most `limit` unread bytes; true when some were dropped.
  bool keepAtMost(std::size_t limit);
  // Under `mutex`: forgets what was received.
  void clearReceived() {
    rx.clear();
    rxPos = 0;
  }

  // UI thread, each under `mutex`: the count of unread bytes (and the errors collected with it),
  // the next byte (0 when none), the errors not yet collected.
  std::size_t takeWaiting(unsigned& errors);
  std::uint8_t takeByte();
  unsigned takeErrors();

  // Reader thread: runs fn on the UI thread and waits until it ran there; false when the
  // session ended meanwhile. fn runs only while the session is not closed.
  static bool handOff(const std::shared_ptr<ReceiveSession>& s, UiDispatcher& ui,
                      std::function<void()> fn);
  // UI thread: ends the session's reader (a reader that closes its own port is detached).
  void endReader();

 private:
  std::condition_variable handled_;
  std::uint64_t handedOff_ = 0;
  std::uint64_t handledUpTo_ = 0;
};

// A serial device whose reader thread fills a ReceiveSession: the line settings with their
// accessors, and waitingCount()/readByte() served from the session. UI thread.
class BufferedSerialDevice : public SerialDevice {
 public:
  void setBaudRate(int baud) override;
  int baudRate() const override { return settings_.baud; }
  void setParity(Parity p) override;
  Parity parity() const override { return settings_.parity; }
  void setDataBits(int bits) override;
  int dataBits() const override { return settings_.dataBits; }
  void setStopBits(int bits) override;
  int stopBits() const override { return settings_.stopBits; }

  // Reports the line errors received with the bytes before it counts them.
  int waitingCount() override;
  std::uint8_t readByte() override;

 protected:
  // Puts the wanted settings in force (and on the line while open).
  virtual void changeSettings(const LineSettings& wanted) = 0;
  // The session of the open connection; null without one.
  virtual ReceiveSession* receiveSession() const = 0;
  // The line errors not yet collected.
  unsigned collectLineErrors();

  LineSettings settings_;
};

}  // namespace z70
