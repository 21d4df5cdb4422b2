/*
 * Turns port URL text into a NetworkEndpoint and back. parsePortUrl takes the kind from the
 * scheme, splits the rest into host and port and checks both; the first check that fails ends the
 * parse through failWith. formatPortUrl puts back the brackets that parsing strips from an IPv6
 * host.
 */
#include "platform/PortUrl.h"

#include <algorithm>
#include <cctype>

namespace z70 {

namespace {

constexpr const char* kRfc2217 = "rfc2217://";
constexpr const char* kTcp = "tcp://";
constexpr std::size_t kMaxHost = 253;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The prefix must be in lower case, since only the text is lowered before comparing.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

bool isHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

bool isV6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

std::optional<NetworkEndpoint> failWith(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

bool looksLikePortUrl(const std::string& text) {
  return startsWith(text, kRfc2217) || startsWith(text, kTcp);
}

std::optional<NetworkEndpoint> parsePortUrl(const std::string& text, std::string* error) {
  NetworkEndpoint e;
  std::string rest;
  if (startsWith(text, kRfc2217)) {
    e.kind = NetworkEndpoint::Kind::Rfc2217;
    rest = text.substr(std::string(kRfc2217).size());
  } else if (startsWith(text, kTcp)) {
    e.kind = NetworkEndpoint::Kind::RawTcp;
    rest = text.substr(std::string(kTcp).size());
  } else {
    return failWith(error, "the port URL must start with rfc2217:// or tcp://");
  }
  // Looked for before the split, so that "user:pw@host:4001" gets this reason and not the one
  // about host characters.
  if (rest.find('@') != std::string::npos) {
    return failWith(error, "a port URL carries no user name or password");
  }
  std::string portText;
  if (!rest.empty() && rest.front() == '[') {
    auto close = rest.find(']');
    if (close == std::string::npos) return failWith(error, "the IPv6 address has no ']'");
    e.host = rest.substr(1, close - 1);
    if (e.host.empty() || !std::all_of(e.host.begin(), e.host.end(), isV6Char) ||
        e.host.find(':') == std::string::npos) {
      return failWith(error, "the IPv6 address is not valid");
    }
    if (close + 1 >= rest.size() || rest[close + 1] != ':') {
      return failWith(error, "the port URL needs a port: host:port");
    }
    // Skips "]:". For "[::1]:4001" close is 4, so the host is "::1" and the port text starts at
    // index 6. With nothing after the colon the port text is empty and is refused below.
    portText = rest.substr(close + 2);
  } else {
    // Splits at the last colon. An IPv6 address without brackets, such as "::1:4001", leaves "::1"
    // as the host, and isHostChar refuses its colons.
    auto colon = rest.rfind(':');
    if (colon == std::string::npos) return failWith(error, "the port URL needs a port: host:port");
    e.host = rest.substr(0, colon);
    portText = rest.substr(colon + 1);
    if (e.host.empty()) return failWith(error, "the port URL needs a host");
    if (!std::all_of(e.host.begin(), e.host.end(), isHostChar)) {
      return failWith(error, "the host may hold only letters, digits, '.', '-' and '_'");
    }
  }
  if (e.host.size() > kMaxHost) return failWith(error, "the host name is too long");
  // Digits only and at most five of them, so std::stoi can neither throw nor overflow: the largest
  // value is 99999, which the range check below refuses. Leading zeros pass within that length, so
  // "00080" gives 80.
  if (portText.empty() || portText.size() > 5 ||
      !std::all_of(portText.begin(), portText.end(),
                   [](unsigned char c) { return std::isdigit(c) != 0; })) {
    return failWith(error, "the port must be a number from 1 to 65535");
  }
  e.port = std::stoi(portText);
  if (e.port < 1 || e.port > 65535) {
    return failWith(error, "the port must be a number from 1 to 65535");
  }
  return e;
}

std::string formatPortUrl(const NetworkEndpoint& e) {
  std::string host = e.host.find(':') != std::string::npos ? "[" + e.host + "]" : e.host;
  return std::string(e.kind == NetworkEndpoint::Kind::Rfc2217 ? kRfc2217 : kTcp) + host + ":" +
         std::to_string(e.port);
}

}  // namespace z70
