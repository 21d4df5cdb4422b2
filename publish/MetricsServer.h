#pragma once

#include <memory>
#include <string>
#include <thread>

namespace z70 {

class TmetricsBoard;

// Where the metrics are served: an address and a TCP port.
struct TlistenAddress {
  std::string host = "127.0.0.1";
  int port = 0;
};

// Reads "PORT", ":PORT", "HOST:PORT" or "[IPv6]:PORT"; the host defaults to the loopback
// address, so nothing is served beyond the machine unless asked for. Empty on success, else why
// the text is no address.
std::string parseListenAddress(const std::string& text, TlistenAddress& out);

// The HTTP server of /metrics (cpp-httplib), rendering the board at each scrape. Its own
// threads accept and answer; the board is the only thing they touch.
class TmetricsServer {
 public:
  explicit TmetricsServer(const TmetricsBoard& board);
  ~TmetricsServer();
  TmetricsServer(const TmetricsServer&) = delete;
  TmetricsServer& operator=(const TmetricsServer&) = delete;

  // Binds and starts serving. Empty on success, else why not (the port in use, an address of
  // no interface).
  std::string start(const TlistenAddress& address);
  void stop();
  // The port bound (the one asked for, or the one the system chose for port 0).
  int port() const { return port_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace z70
