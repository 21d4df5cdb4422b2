#include "publish/MetricsServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "publish/MetricsBoard.h"

namespace z70 {

std::string parseListenAddress(const std::string& text, TlistenAddress& out) {
  TlistenAddress a;
  std::string portText = text;
  if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    std::string host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
      return "\"" + text + "\" is no address: write an IPv6 address in brackets, [::1]:9270";
    if (!host.empty()) a.host = host;
  }
  int port = -1;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
    return "\"" + text + "\" is no address: give HOST:PORT with a port of 1 to 65535";
  a.port = port;
  out = a;
  return {};
}

struct TmetricsServer::Impl {
  httplib::Server server;
};

TmetricsServer::TmetricsServer(const TmetricsBoard& board) : impl_(std::make_unique<Impl>()) {
  // A scrape is short and rare: two workers answer Prometheus and a curious browser.
  impl_->server.new_task_queue = [] { return new httplib::ThreadPool(2); };
  // The library's default also sets SO_REUSEPORT, which would let a second server (any
  // program of the same user) share the port and take some of the scrapes: a port in use must
  // be refused instead. SO_REUSEADDR alone still allows a restart while old connections linger.
  impl_->server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  impl_->server.Get("/metrics", [&board](const httplib::Request&, httplib::Response& res) {
    res.set_content(board.render(), kMetricsContentType);
  });
  impl_->server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("The radios' metrics are at /metrics.\n", "text/plain; charset=utf-8");
  });
}

TmetricsServer::~TmetricsServer() {
  stop();
}

std::string TmetricsServer::start(const TlistenAddress& address) {
  stop();
  errno = 0;
  const bool bound = address.port == 0 ? (port_ = impl_->server.bind_to_any_port(address.host)) > 0
                                       : impl_->server.bind_to_port(address.host, address.port);
  if (!bound) {
    const int error = errno;
    std::string why = error == EADDRINUSE      ? "the port is in use"
                      : error == EADDRNOTAVAIL ? "no interface has that address"
                      : error == EACCES        ? "the port is reserved to the administrator"
                      : error != 0             ? std::strerror(error)
                                               : "the address cannot be resolved";
    return "Cannot serve the metrics on " + address.host + ":" + std::to_string(address.port) +
           ": " + why + ".";
  }
  if (address.port != 0) port_ = address.port;
  thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
  // A stop before the server runs would be lost (the server would then wait for a connection
  // for ever): start returns once it runs.
  while (!impl_->server.is_running()) std::this_thread::yield();
  return {};
}

void TmetricsServer::stop() {
  if (thread_.joinable()) {
    impl_->server.stop();
    thread_.join();
  }
}

}  // namespace z70
