#include "platform/posix/NetSerialDevice.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Telnet.h"
#include "platform/TelnetParser.h"
#include "platform/Trace.h"

namespace z70 {

namespace {

constexpr const char* kTraceClass = "TnetSerial";
using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::uint8_t parityCode(Parity p) {
  switch (p) {
    case Parity::Odd:
      return rfc2217::kParityOdd;
    case Parity::Even:
      return rfc2217::kParityEven;
    case Parity::Mark:
      return rfc2217::kParityMark;
    case Parity::Space:
      return rfc2217::kParitySpace;
    default:
      return rfc2217::kParityNone;
  }
}

std::optional<Parity> parityOf(std::uint8_t code) {
  switch (code) {
    case rfc2217::kParityNone:
      return Parity::None;
    case rfc2217::kParityOdd:
      return Parity::Odd;
    case rfc2217::kParityEven:
      return Parity::Even;
    case rfc2217::kParityMark:
      return Parity::Mark;
    case rfc2217::kParitySpace:
      return Parity::Space;
    default:
      return std::nullopt;
  }
}

// Connects a non-blocking TCP socket to the first address of host:port that answers before
// the deadline; the socket, or -1 with errno set.
int connectTcp(const NetworkEndpoint& e, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(e.port);
  int rc = ::getaddrinfo(e.host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) {
    errno = rc == EAI_SYSTEM ? errno : NetSerialDevice::kErrUnknownHost;
    return -1;
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> hold(list, &::freeaddrinfo);
  int lastErr = NetSerialDevice::kErrUnknownHost;
  for (addrinfo* a = list; a; a = a->ai_next) {
    Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (fd.get() < 0) {
      lastErr = errno;
      continue;
    }
    if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        lastErr = errno;
        continue;
      }
      pollfd p{fd.get(), POLLOUT, 0};
      int r;
      while ((r = ::poll(&p, 1, msLeft(deadline))) < 0 && errno == EINTR) {
      }
      if (r == 0) {
        lastErr = NetSerialDevice::kErrNoAnswer;
        break;  // the time is up for every further address too
      }
      int soErr = 0;
      socklen_t len = sizeof soErr;
      if (r < 0 || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &soErr, &len) != 0) {
        lastErr = errno;
        continue;
      }
      if (soErr != 0) {
        lastErr = soErr;
        continue;
      }
    }
    int one = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    return fd.release();
  }
  errno = lastErr;
  return -1;
}

}  // namespace

// One connection to the server: what the UI thread and the reader share. Posted notifications
// keep it alive, so one that runs after close() finds `closed` set and does nothing.
struct NetSerialDevice::Session : ReceiveSession {
  Fd fd;
  bool rfc2217 = false;
  bool again = false;              // made by a write after the server dropped the connection before
  std::atomic<bool> heard{false};  // the server sent at least one byte on this connection
  std::atomic<bool> alive{true};   // the server has not dropped the connection

  std::mutex sendMutex;  // one writer on the socket at a time: the UI thread or the reader

  // Under `mutex`:
  TelnetParser parser;
  // Options we asked for ourselves (no reply due) and refusals already sent (one per option,
  // so a peer that repeats itself cannot make us talk for ever).
  std::bitset<256> offeredWill, requestedDo, refusedDo, refusedWill;
  bool comPortAccepted = false;
  bool comPortRefused = false;
  Confirmed confirmed;

  // Sends every byte before the deadline; 0 or errno.
  int sendAll(const std::string& bytes, Clock::time_point deadline) {
    std::lock_guard<std::mutex> g(sendMutex);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const int left = msLeft(deadline);
        if (left <= 0) return ETIMEDOUT;
        pollfd p{fd.get(), POLLOUT, 0};
        int r = ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) return ETIMEDOUT;
        continue;
      }
      return n < 0 ? errno : EIO;
    }
    return 0;
  }

  // Takes received bytes apart (under `mutex`); returns the Telnet replies they call for.
  std::string take(const std::uint8_t* bytes, std::size_t n) {
    if (n > 0) heard = true;
    std::string replies;
    if (!rfc2217) {
      rx.insert(rx.end(), bytes, bytes + n);
    } else {
      std::vector<TelnetEvent> events;
      parser.feed(bytes, n, rx, events);
      for (const TelnetEvent& e : events) replies += handle(e);
    }
    // Nobody reads that fast: the oldest bytes stay, the rest is lost and reported.
    if (keepAtMost(kMaxBuffered)) pendingErrors |= leRxOverflow;
    return replies;
  }

  std::string handle(const TelnetEvent& e) {
    using namespace telnet;
    switch (e.kind) {
      case TelnetEvent::Do:
        if (e.code == kOptComPort) comPortAccepted = true;
        if (offeredWill[e.code] || refusedWill[e.code]) return {};
        refusedWill.set(e.code);
        return command(WONT, e.code);
      case TelnetEvent::Dont:
        if (e.code == kOptComPort && !comPortAccepted) comPortRefused = true;
        return {};
      case TelnetEvent::Will:
        if (requestedDo[e.code] || refusedDo[e.code]) return {};
        refusedDo.set(e.code);
        return command(DONT, e.code);
      case TelnetEvent::Subnegotiation:
        if (e.code == kOptComPort && !e.payload.empty()) serverSaid(e.payload);
        return {};
      default:
        // Other commands and broken sequences carry nothing for a serial link.
        return {};
    }
  }

  void serverSaid(const std::string& payload) {
    const auto code = static_cast<std::uint8_t>(payload[0]);
    const std::string value = payload.substr(1);
    const std::uint8_t first = value.empty() ? 0 : static_cast<std::uint8_t>(value[0]);
    switch (code) {
      case rfc2217::kServerOffset + rfc2217::cpSetBaudRate:
        confirmed.baud = static_cast<int>(rfc2217::baudValue(value));
        break;
      case rfc2217::kServerOffset + rfc2217::cpSetDataSize:
        confirmed.dataBits = first;
        break;
      case rfc2217::kServerOffset + rfc2217::cpSetParity:
        confirmed.parity = parityOf(first);
        break;
      case rfc2217::kServerOffset + rfc2217::cpSetStopSize:
        confirmed.stopBits = first == rfc2217::kStopTwo ? 2 : first == rfc2217::kStopOne ? 1 : 0;
        break;
      case rfc2217::kServerOffset + rfc2217::cpNotifyLineState:
        pendingErrors |= rfc2217::lineErrorsOf(first);
        break;
      default:
        break;
    }
  }
};

NetSerialDevice::NetSerialDevice(UiDispatcher& ui) : NetSerialDevice(ui, Timing{}) {}

NetSerialDevice::NetSerialDevice(UiDispatcher& ui, Timing timing) : ui_(ui), timing_(timing) {}

NetSerialDevice::~NetSerialDevice() {
  close();
}

bool NetSerialDevice::fail(int errorNumber) {
  lastError_ = errorNumber;
  if (onError) onError(errorNumber);
  return false;
}

bool NetSerialDevice::connected() const {
  return session_ && session_->alive.load();
}

NetSerialDevice::Confirmed NetSerialDevice::confirmed() const {
  if (!session_) return {};
  std::lock_guard<std::mutex> g(session_->mutex);
  return session_->confirmed;
}

int NetSerialDevice::connect(const NetworkEndpoint& endpoint, bool again) {
  auto s = std::make_shared<Session>();
  s->again = again;
  s->rfc2217 = endpoint.kind == NetworkEndpoint::Kind::Rfc2217;
  const auto connectBy = Clock::now() + std::chrono::milliseconds(timing_.connectMs);
  s->fd.reset(connectTcp(endpoint, connectBy));
  // A server that dropped us may be restarting: it gets the connect time to listen again.
  while (again && s->fd.get() < 0 && errno == ECONNREFUSED && msLeft(connectBy) > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, msLeft(connectBy))));
    s->fd.reset(connectTcp(endpoint, connectBy));
  }
  if (s->fd.get() < 0) return errno;
  s->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (s->wake.get() < 0) return errno;

  if (s->rfc2217) {
    using namespace telnet;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timing_.answerMs);
    // Binary both ways, so that a CR goes as it is (no CR NUL), and the COM port option.
    std::string hello = command(WILL, kOptComPort) + command(WILL, kOptBinary) +
                        command(DO, kOptBinary) + command(WILL, kOptSuppressGoAhead) +
                        command(DO, kOptSuppressGoAhead);
    for (std::uint8_t o : {kOptComPort, kOptBinary, kOptSuppressGoAhead}) s->offeredWill.set(o);
    for (std::uint8_t o : {kOptBinary, kOptSuppressGoAhead}) s->requestedDo.set(o);
    if (int err = s->sendAll(hello + settingsRequest(), deadline)) return err;
    // The server takes the option and confirms the baud rate, or we give up.
    for (;;) {
      {
        std::lock_guard<std::mutex> g(s->mutex);
        if (s->comPortRefused) return kErrNotRfc2217;
        if (s->comPortAccepted && s->confirmed.baud != 0) break;
      }
      const int left = msLeft(deadline);
      if (left <= 0) return kErrNoAnswer;
      pollfd p{s->fd.get(), POLLIN, 0};
      int r = ::poll(&p, 1, left);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) continue;
      std::uint8_t buf[4096];
      ssize_t n = ::recv(s->fd.get(), buf, sizeof buf, 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return n == 0 ? ECONNRESET : errno;
      std::string replies;
      {
        std::lock_guard<std::mutex> g(s->mutex);
        replies = s->take(buf, static_cast<std::size_t>(n));
      }
      if (!replies.empty()) {
        if (int err = s->sendAll(replies, deadline)) return err;
      }
    }
  }
  try {
    s->reader = std::thread(&NetSerialDevice::readerMain, s, std::ref(ui_), this);
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  ::pthread_setname_np(s->reader.native_handle(), "NetSerialReader");
  session_ = s;
  return 0;
}

bool NetSerialDevice::open() {
  if (open_) return true;
  auto endpoint = parsePortUrl(name_);
  if (!endpoint) return fail(kErrNotAPortUrl);
  if (int err = connect(*endpoint)) {
    Trace::write(kTraceClass, "open", name_ + " failed, errno " + std::to_string(err));
    return fail(err);
  }
  endpoint_ = *endpoint;
  open_ = true;
  Trace::write(kTraceClass, "open", name_);
  return true;
}

void NetSerialDevice::disconnect() {
  if (!session_) return;
  std::shared_ptr<Session> s = std::move(session_);
  s->endReader();
  ::shutdown(s->fd.get(), SHUT_RDWR);
  s->fd.reset();
  s->wake.reset();
}

void NetSerialDevice::close() {
  if (!open_) return;
  disconnect();
  open_ = false;
  Trace::write(kTraceClass, "close", name_);
}

std::string NetSerialDevice::settingsRequest() const {
  using namespace rfc2217;
  return rfc2217::setBaudRate(static_cast<std::uint32_t>(settings_.baud)) +
         setByte(cpSetDataSize, static_cast<std::uint8_t>(settings_.dataBits)) +
         setByte(cpSetParity, parityCode(settings_.parity)) +
         setByte(cpSetStopSize, settings_.stopBits == 2 ? kStopTwo : kStopOne) +
         setByte(cpSetControl, kControlNoFlowControl) +
         setByte(cpSetLineStateMask, kLsBreak | kLsFraming | kLsParity | kLsOverrun);
}

void NetSerialDevice::changeSettings(const Settings& wanted) {
  settings_ = wanted;
  // Over raw TCP the server's settings stand; over RFC 2217 a dropped connection takes the new
  // ones when it is made again.
  if (!connected() || !session_->rfc2217) return;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timing_.answerMs);
  if (int err = session_->sendAll(settingsRequest(), deadline)) fail(err);
}

ReceiveSession* NetSerialDevice::receiveSession() const {
  return session_.get();
}

void NetSerialDevice::purgeReceive() {
  if (!session_) return;
  {
    std::lock_guard<std::mutex> g(session_->mutex);
    session_->clearReceived();
  }
  if (connected() && session_->rfc2217) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timing_.answerMs);
    if (int err = session_->sendAll(rfc2217::setByte(rfc2217::cpPurgeData, rfc2217::kPurgeReceive),
                                    deadline)) {
      fail(err);
    }
  }
}

bool NetSerialDevice::write(const std::string& bytes) {
  if (!open_) return fail(0);
  if (!connected()) {
    // The server dropped the connection since the last command: this action makes it again.
    disconnect();
    if (int err = connect(endpoint_, true)) return fail(err);
    Trace::write(kTraceClass, "write", "connected again to " + name_);
  }
  // Wire time of the bytes at the port's rate (10 bits a character at most 12) plus a margin.
  const long baud = settings_.baud > 0 ? settings_.baud : 300;
  const long wireMs = (static_cast<long>(bytes.size()) * 12 * 1000 + baud - 1) / baud;
  const auto deadline = Clock::now() + std::chrono::milliseconds(wireMs + timing_.writeMarginMs);
  const std::string wire = session_->rfc2217 ? telnet::escapeData(bytes) : bytes;
  if (int err = session_->sendAll(wire, deadline)) return fail(err);
  return true;
}

void NetSerialDevice::readerMain(std::shared_ptr<Session> sp, UiDispatcher& ui,
                                 NetSerialDevice* dev) {
  Session& s = *sp;

  // fn runs on the UI thread only while the connection is still the device's, so it may use
  // dev.
  auto handOff = [&](std::function<void()> fn) {
    return ReceiveSession::handOff(sp, ui, std::move(fn));
  };

  for (;;) {
    pollfd fds[2] = {{s.fd.get(), POLLIN, 0}, {s.wake.get(), POLLIN, 0}};
    int r = ::poll(fds, 2, -1);
    if (s.stopping.load()) break;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || fds[1].revents != 0) break;
    bool lost = false;
    bool gotBytes = false;
    std::string replies;
    if (fds[0].revents != 0) {
      std::uint8_t buf[4096];
      // A few reads per hand-off: a server that never stops sending still lets the UI thread
      // take what came.
      for (int chunk = 0; chunk < 16; ++chunk) {
        ssize_t n = ::recv(s.fd.get(), buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
          std::lock_guard<std::mutex> g(s.mutex);
          replies += s.take(buf, static_cast<std::size_t>(n));
          gotBytes = true;
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        lost = true;  // 0: the server closed; otherwise reset or failed
        break;
      }
    }
    if (!replies.empty() && !lost) {
      const auto deadline = Clock::now() + std::chrono::milliseconds(dev->timing_.answerMs);
      if (s.sendAll(replies, deadline) != 0) lost = true;
    }
    // A server that takes the connection made again and closes it without a word refuses us:
    // waiting for an answer would only end in a time-out, so it is the port's error.
    const bool refused = lost && s.again && !s.heard.load();
    if (lost) {
      s.alive = false;
      Trace::write(kTraceClass, "reader",
                   refused ? "the server closed the connection at once"
                           : "the server dropped the connection");
    }
    if (lost && !refused) {
      std::lock_guard<std::mutex> g(s.mutex);
      // A break in the line, as far as the exchange under way can tell.
      s.pendingErrors |= leBreak;
    }
    if (gotBytes && !handOff([dev] {
          if (dev->onRxChar) dev->onRxChar();
        })) {
      break;
    }
    bool errorsLeft = false;
    {
      std::lock_guard<std::mutex> g(s.mutex);
      errorsLeft = s.pendingErrors != 0;
    }
    // The received-characters handler usually collects them through waitingCount(); when it
    // did not, they are reported here so that none is lost.
    if (errorsLeft && !handOff([dev] {
          unsigned errors = dev->collectLineErrors();
          if (errors != 0 && dev->onLineError) dev->onLineError(errors);
        })) {
      break;
    }
    if (refused) {
      handOff([dev] { dev->fail(ECONNRESET); });
      break;
    }
    if (lost) break;
  }
}

}  // namespace z70
