#pragma once

#include <optional>
#include <string>

namespace z70 {

// Where a serial port on the network is: a serial device server reached over TCP, either
// speaking RFC 2217 (the serial settings travel with the connection) or raw TCP (the settings
// are fixed on the server).
struct NetworkEndpoint {
  enum class Kind { Rfc2217, RawTcp };
  Kind kind = Kind::Rfc2217;
  std::string host;  // a name, an IPv4 address, or an IPv6 address without brackets
  int port = 0;      // 1 to 65535
  bool operator==(const NetworkEndpoint&) const = default;
};

// Port URLs: "rfc2217://host:port" and "tcp://host:port"; an IPv6 host stands in brackets
// ("tcp://[::1]:4001"). The scheme's letter case does not matter. Nothing else is taken: no
// user or password, no path, no query, a port from 1 to 65535, a host of letters, digits, '.',
// '-' and '_' (or an IPv6 address of hex digits, ':' and '.'). *error says why a text is not a
// port URL.
std::optional<NetworkEndpoint> parsePortUrl(const std::string& text, std::string* error = nullptr);
// True when the text starts with one of the two schemes (it may still be malformed).
bool looksLikePortUrl(const std::string& text);
// The URL of an endpoint; parsePortUrl(formatPortUrl(e)) == e.
std::string formatPortUrl(const NetworkEndpoint& endpoint);

}  // namespace z70
