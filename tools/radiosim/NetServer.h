#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/TelnetParser.h"
#include "tools/radiosim/RadioSim.h"

namespace z70::radiosim {

// Serves the radios of a RadioSim on a TCP port of 127.0.0.1, as a serial device server does:
// RFC 2217 (the client negotiates baud rate, data bits, parity and stop bits, and the radio
// answers only when they match its own, data bits and parity included) or raw TCP (the
// settings are fixed: the local radio's own at start). One client at a time; a new one takes
// the place of the old. Runs on a thread of its own.
class NetServer {
 public:
  enum class Kind { Rfc2217, RawTcp };

  NetServer(RadioSim& sim, Kind kind);
  ~NetServer();
  NetServer(const NetServer&) = delete;
  NetServer& operator=(const NetServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and serves. False with a message in *error.
  bool start(int port, std::string* error);
  void stop();
  int port() const { return port_; }
  // "rfc2217://127.0.0.1:port" or "tcp://127.0.0.1:port".
  std::string url() const;
  // Sends each reply byte after its time on the wire at the port's baud rate (10 bits a
  // character, 11 with parity), as a device server in front of a real radio does. Before start().
  void setWireSpeed(bool on) { wireSpeed_ = on; }
  // The settings the client negotiated last (RFC 2217), or the fixed ones (raw TCP).
  SerialSettings portSettings() const;

 private:
  void loop();
  void accept();
  void dropClient();
  void fromClient(const std::uint8_t* bytes, std::size_t size);
  std::string handle(const TelnetEvent& e);
  std::string comPort(const std::string& payload);
  void send(const std::string& bytes);
  bool waitOrStop(int ms);

  RadioSim& sim_;
  Kind kind_;
  int listen_ = -1;
  int client_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  bool wireSpeed_ = false;
  std::thread thread_;
  TelnetParser parser_;
  bool replied_[2][256] = {};  // Telnet answers sent on this connection: [do/will][option]
  mutable std::mutex settingsMutex_;
  SerialSettings settings_;
};

}  // namespace z70::radiosim
