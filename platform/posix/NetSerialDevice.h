#pragma once

#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/PortUrl.h"
#include "platform/UiDispatcher.h"
#include "platform/posix/ReceiveSession.h"

namespace z70 {

// A serial port on a serial device server, reached over TCP. The device name is a port URL
// ("rfc2217://host:port" or "tcp://host:port", see PortUrl.h).
//
// RFC 2217: the baud rate, data bits, parity and stop bits are negotiated with the server
// (Telnet COM-PORT-OPTION) at open and on every change; the server's line-state notifications
// (parity, framing, overrun, break) become line errors. Raw TCP: the bytes pass as they are
// and the settings stay as the server has them (they are kept here only for the summary).
//
// Threads: every operation and every notification belongs to the UI thread, as for the local
// device. While open, a reader thread of its own reads the socket, takes the Telnet sequences
// out, buffers the data for waitingCount()/readByte() (at most kMaxBuffered bytes) and hands
// each notification to the UI thread, waiting until it is handled there.
//
// Time limits: open() waits at most connectMs for the connection and, over RFC 2217, at most
// answerMs for the server to take the COM port option and confirm the baud rate; a write never
// waits longer than its wire time plus writeMarginMs. None of these hangs the UI thread longer.
//
// A connection that the server drops is reported as a break (a line error, so the exchange
// under way fails) and is made again by the next write: the user's next action reconnects,
// waiting up to connectMs for a restarting server to listen again.
// Only when that fails does the error notification come, with the system error number (see
// the numbers below). A connection made again that the server closes before it sent a byte is
// not a restart but a refusal: it is reported as an error (ECONNRESET) at once.
class NetSerialDevice : public BufferedSerialDevice {
 public:
  struct Timing {
    int connectMs = 3000;
    int answerMs = 3000;
    int writeMarginMs = 2000;
  };
  // What the server confirmed over RFC 2217; 0 (or nullopt) until it answered.
  struct Confirmed {
    int baud = 0;
    int dataBits = 0;
    std::optional<Parity> parity;
    int stopBits = 0;
    bool operator==(const Confirmed&) const = default;
  };

  // System error numbers of its own failures besides the socket's (ECONNREFUSED, ...):
  static constexpr int kErrNoAnswer = ETIME;             // no connection or no answer in time
  static constexpr int kErrNotRfc2217 = EPROTO;          // the server refused the COM port option
  static constexpr int kErrUnknownHost = EADDRNOTAVAIL;  // the host name does not resolve
  static constexpr int kErrNotAPortUrl = EINVAL;         // the device name is not a port URL

  static constexpr std::size_t kMaxBuffered = 64 * 1024;

  explicit NetSerialDevice(UiDispatcher& ui);
  NetSerialDevice(UiDispatcher& ui, Timing timing);
  ~NetSerialDevice() override;
  NetSerialDevice(const NetSerialDevice&) = delete;
  NetSerialDevice& operator=(const NetSerialDevice&) = delete;

  void setDeviceName(const std::string& name) override { name_ = name; }
  const std::string& deviceName() const override { return name_; }
  // Opening an open port changes nothing and succeeds.
  bool open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  bool write(const std::string& bytes) override;
  // Drops what is buffered here and, over RFC 2217, asks the server to drop what it holds.
  void purgeReceive() override;
  int lastError() const override { return lastError_; }

  // True while the connection of the open port stands.
  bool connected() const;
  bool connectionLost() const override { return open_ && !connected(); }
  Confirmed confirmed() const;

  using Settings = LineSettings;

 private:
  struct Session;

  bool fail(int errorNumber);
  // Makes the connection (and the RFC 2217 negotiation) and starts the reader; 0 or errno.
  // again: made by a write after the server dropped the last one.
  int connect(const NetworkEndpoint& endpoint, bool again = false);
  // Ends the reader and the connection of the session, keeping the port open.
  void disconnect();
  void changeSettings(const Settings& wanted) override;
  ReceiveSession* receiveSession() const override;
  // The RFC 2217 requests that put settings_ on the server's port.
  std::string settingsRequest() const;
  static void readerMain(std::shared_ptr<Session> s, UiDispatcher& ui, NetSerialDevice* dev);

  UiDispatcher& ui_;
  Timing timing_;
  std::string name_;
  int lastError_ = 0;
  bool open_ = false;
  NetworkEndpoint endpoint_;  // of the open port
  // The connection; null or ended while the port is open but the server dropped it.
  std::shared_ptr<Session> session_;
};

}  // namespace z70
