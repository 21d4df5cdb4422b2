/*
 * Puts the simulated radio behind a loopback TCP port, either as raw bytes or as an RFC 2217
 * serial port over Telnet. start() opens the listening socket and a wake pipe and runs loop() on
 * its own thread, which serves one client at a time: received bytes go through fromClient() to the
 * simulator, and its replies go back through send(). With RFC 2217, handle() and comPort() answer
 * the Telnet commands and change the settings that later data is received with. stop() ends the
 * waits through the flag and the pipe, and joins the thread before any descriptor is closed.
 */
#include "tools/radiosim/NetServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/Telnet.h"

namespace z70::radiosim {

namespace {

// Reads errno, so it must run before stop(), whose system calls can change it; as an argument to
// fail() it does.
std::string errorText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool isKnownBaud(std::uint32_t b) {
  for (std::uint32_t r : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u})
    if (b == r) return true;
  return false;
}

// Codes other than odd and even give 'N'; comPort() checks the range before it stores a letter.
char parityLetter(std::uint8_t code) {
  return code == rfc2217::kParityOdd ? 'O' : code == rfc2217::kParityEven ? 'E' : 'N';
}

std::uint8_t parityCode(char letter) {
  return letter == 'O'   ? rfc2217::kParityOdd
         : letter == 'E' ? rfc2217::kParityEven
                         : rfc2217::kParityNone;
}

}  // namespace

NetServer::NetServer(RadioSim& sim, Kind kind) : sim_(sim), kind_(kind) {}

NetServer::~NetServer() {
  stop();
}

std::string NetServer::url() const {
  return std::string(kind_ == Kind::Rfc2217 ? "rfc2217" : "tcp") +
         "://127.0.0.1:" + std::to_string(port_);
}

// Returns a copy made under the lock, since the server thread may be changing the settings in
// comPort().
SerialSettings NetServer::portSettings() const {
  std::lock_guard<std::mutex> g(settingsMutex_);
  return settings_;
}

// Call it while the server is stopped. Port 0 lets the system choose a free port. On failure the
// reason goes to error, if given, and stop() closes whatever was already opened.
bool NetServer::start(int port, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    stop();
    return false;
  };
  // Raw TCP: the server's settings are those the radio had when it was set up.
  sim_.withNetwork([this](Network& n) {
    if (const SimRadio* local = n.local()) {
      settings_ = local->serial();
      settings_.dataBits = local->frame().dataBits;
      settings_.parity = local->frame().parity;
    }
  });
  if (kind_ == Kind::Rfc2217) {
    // Until the client says otherwise, as a device server powers up.
    settings_ = SerialSettings{9600, 1, 8, 'N'};
  }
  // Non-blocking, so that accept() cannot hang if a connection is gone again between poll and
  // accept4.
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_ < 0) return fail(errorText("socket"));
  int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    return fail(errorText(("bind 127.0.0.1:" + std::to_string(port)).c_str()));
  }
  if (::listen(listen_, 4) != 0) return fail(errorText("listen"));
  // Reads back the port really bound, which url() needs when 0 was asked for.
  socklen_t len = sizeof a;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return fail(errorText("pipe"));
  // stop() leaves the flag set; cleared later than this, it could make loop() return at once.
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
  return true;
}

void NetServer::stop() {
  stopping_ = true;
  if (wake_[1] >= 0) {
    char c = 1;
    // The byte is never read, so the pipe stays readable and ends each later poll too, in
    // waitOrStop() as well as in loop().
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  dropClient();
  if (listen_ >= 0) ::close(listen_);
  listen_ = -1;
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

// Returns true if the server is stopping, false once the time is up. Polling the pipe instead of
// sleeping lets stop() cut a long reply delay short. An early return from poll just computes the
// rest again; a rest below 1 ms counts as zero.
bool NetServer::waitOrStop(int ms) {
  if (ms <= 0) return stopping_;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{wake_[0], POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
  return true;
}

void NetServer::dropClient() {
  if (client_ >= 0) ::close(client_);
  client_ = -1;
}

// A new connection replaces the present client. The parser and the record of answered options
// start afresh, or the new client would get no answer to options the old one had negotiated.
void NetServer::accept() {
  int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  dropClient();
  client_ = fd;
  int one = 1;
  ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  parser_.reset();
  std::memset(replied_, 0, sizeof replied_);
}

// Repeats until all bytes are out, as one call may take just part of them. MSG_NOSIGNAL turns a
// closed connection into an error instead of SIGPIPE, and the client is then dropped.
void NetServer::send(const std::string& bytes) {
  std::size_t done = 0;
  while (client_ >= 0 && done < bytes.size() && !stopping_) {
    ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      dropClient();
    }
  }
}

void NetServer::loop() {
  std::uint8_t buf[4096];
  while (!stopping_) {
    pollfd p[3] = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}, {client_, POLLIN, 0}};
    if (::poll(p, client_ >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (stopping_ || p[0].revents) return;
    if (p[1].revents & POLLIN) accept();
    // accept() may have just replaced the client, and then these events belong to the old one. The
    // new descriptor was opened before the old was closed, so their numbers differ.
    if (client_ >= 0 && p[2].fd == client_ && p[2].revents) {
      ssize_t n = ::recv(client_, buf, sizeof buf, 0);
      if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        dropClient();
        continue;
      }
      fromClient(buf, static_cast<std::size_t>(n));
    }
  }
}

void NetServer::fromClient(const std::uint8_t* bytes, std::size_t size) {
  std::string data;
  if (kind_ == Kind::RawTcp) {
    data.assign(reinterpret_cast<const char*>(bytes), size);
  } else {
    std::vector<std::uint8_t> plain;
    std::vector<TelnetEvent> events;
    parser_.feed(bytes, size, plain, events);
    std::string answers;
    // The whole chunk's commands are applied before its data goes on, so a setting sent just ahead
    // of a radio command already holds for it.
    for (const TelnetEvent& e : events) answers += handle(e);
    if (!answers.empty()) send(answers);
    data.assign(plain.begin(), plain.end());
  }
  if (data.empty()) return;
  const SerialSettings port = portSettings();
  // Start bit, data bits, parity bit, stop bit.
  const int bits = 2 + (port.dataBits ? port.dataBits : 8) + (port.parity && port.parity != 'N');
  // At 9600 baud with 8 data bits and no parity, 2 + 8 + 0 = 10 bits take 1041 microseconds,
  // rounded down.
  auto charTime =
      std::chrono::microseconds(1'000'000LL * bits / (port.baud > 0 ? port.baud : 9600));
  for (const Reply& r : sim_.receive(data, port)) {
    if (waitOrStop(r.delayMs)) return;
    if (!wireSpeed_) {
      send(kind_ == Kind::Rfc2217 ? telnet::escapeData(r.wire) : r.wire);
      continue;
    }
    auto next = std::chrono::steady_clock::now();
    for (char c : r.wire) {
      // Counted from the previous due time and not from now, so late wake-ups do not add up over a
      // long reply.
      next += charTime;
      std::this_thread::sleep_until(next);
      if (stopping_) return;
      send(kind_ == Kind::Rfc2217 ? telnet::escapeData(std::string(1, c)) : std::string(1, c));
    }
  }
}

std::string NetServer::handle(const TelnetEvent& e) {
  using namespace telnet;
  auto known = [](std::uint8_t o) {
    return o == kOptBinary || o == kOptSuppressGoAhead || o == kOptComPort;
  };
  // Answers an option once per side, 0 for WILL and 1 for DO, so that two ends acknowledging each
  // other cannot go on forever.
  auto once = [this](int side, std::uint8_t option, std::string answer) {
    if (replied_[side][option]) return std::string();
    replied_[side][option] = true;
    return answer;
  };
  switch (e.kind) {
    case TelnetEvent::Will:
      return once(0, e.code, command(known(e.code) ? DO : DONT, e.code));
    case TelnetEvent::Do:
      // The COM port option is accepted when the client offers it, but refused when the client
      // asks this side to take that role.
      return once(1, e.code, command(known(e.code) && e.code != kOptComPort ? WILL : WONT, e.code));
    case TelnetEvent::Subnegotiation:
      if (e.code == kOptComPort && !e.payload.empty()) return comPort(e.payload);
      return {};
    default:
      return {};
  }
}

// The first payload byte is the command, the rest its value; handle() has ruled out an empty
// payload. Set commands answer with the value in force, so a refused one reports the old setting:
// at 9600, a request for 250000 is answered with 9600.
std::string NetServer::comPort(const std::string& payload) {
  using namespace rfc2217;
  const auto code = static_cast<std::uint8_t>(payload[0]);
  const std::string value = payload.substr(1);
  const std::uint8_t v = value.empty() ? 0 : static_cast<std::uint8_t>(value[0]);
  const auto answer = static_cast<Command>(code);
  std::lock_guard<std::mutex> g(settingsMutex_);
  SerialSettings& s = settings_;
  switch (code) {
    case cpSignature:
      return request(static_cast<Command>(code + kServerOffset), "radiosim");
    case cpSetBaudRate: {
      std::uint32_t b = baudValue(value);
      if (isKnownBaud(b)) s.baud = static_cast<int>(b);
      return request(static_cast<Command>(kServerOffset + cpSetBaudRate),
                     baudBytes(static_cast<std::uint32_t>(s.baud)));
    }
    case cpSetDataSize:
      if (v >= 5 && v <= 8) s.dataBits = v;
      return setByte(static_cast<Command>(kServerOffset + answer),
                     static_cast<std::uint8_t>(s.dataBits));
    case cpSetParity:
      if (v >= kParityNone && v <= kParityEven) s.parity = parityLetter(v);
      return setByte(static_cast<Command>(kServerOffset + answer), parityCode(s.parity));
    case cpSetStopSize:
      if (v == kStopOne || v == kStopTwo) s.stopBits = v;
      return setByte(static_cast<Command>(kServerOffset + answer),
                     static_cast<std::uint8_t>(s.stopBits));
    case cpSetControl:
    case cpSetLineStateMask:
    case cpSetModemStateMask:
    case cpPurgeData:
      // These are acknowledged with the value received and change nothing here.
      return setByte(static_cast<Command>(kServerOffset + answer), v);
    default:
      return {};
  }
}

}  // namespace z70::radiosim
