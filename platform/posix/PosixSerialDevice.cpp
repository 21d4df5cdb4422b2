#include "platform/posix/PosixSerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Trace.h"
#include "platform/posix/LockOwner.h"
#include "platform/posix/ParmrkDecoder.h"

namespace z70 {

namespace {

constexpr const char* kTraceClass = "TserialDevice";

speed_t speedFor(int baud) {
  switch (baud) {
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    default:
      return 0;
  }
}

// tcsetattr() with TCSANOW reads the settings back and fails with EINVAL when the character
// size or parity did not take, which is always so on a pseudo-terminal. The device took the
// rest by then; that is success for us unless the rest did not take either.
int setTermios(int fd, const termios& wanted) {
  if (::tcsetattr(fd, TCSANOW, &wanted) == 0) return 0;
  int err = errno;
  termios now{};
  if (err != EINVAL || ::tcgetattr(fd, &now) != 0) return err;
  const tcflag_t ours = CSTOPB | CLOCAL | CREAD;
  bool tookTheRest = now.c_iflag == wanted.c_iflag && now.c_oflag == wanted.c_oflag &&
                     now.c_lflag == wanted.c_lflag &&
                     (now.c_cflag & ours) == (wanted.c_cflag & ours) &&
                     ::cfgetospeed(&now) == ::cfgetospeed(&wanted) &&
                     ::cfgetispeed(&now) == ::cfgetispeed(&wanted);
  return tookTheRest ? 0 : err;
}

// 0 when the settings can be put on a terminal, otherwise EINVAL.
int checkSettings(const PosixSerialDevice::Settings& s) {
  if (speedFor(s.baud) == 0) return EINVAL;
  if (s.dataBits != 7 && s.dataBits != 8) return EINVAL;
  if (s.stopBits != 1 && s.stopBits != 2) return EINVAL;
#ifndef CMSPAR
  if (s.parity == Parity::Mark || s.parity == Parity::Space) return EINVAL;
#endif
  return 0;
}

// Raw mode with parity checking and marking, no flow control of any kind. The bits not named
// here (HUPCL and the like) stay as the system has them. A pseudo-terminal keeps 8 data bits
// and no parity whatever it is asked, so the result is not read back.
int applySettings(int fd, const PosixSerialDevice::Settings& s) {
  if (int err = checkSettings(s)) return err;
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return errno;
  t.c_iflag = INPCK | PARMRK;
  t.c_oflag = 0;
  t.c_lflag = 0;
  tcflag_t cleared = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;
#ifdef CMSPAR
  cleared |= CMSPAR;
#endif
  t.c_cflag &= ~cleared;
  t.c_cflag |= CLOCAL | CREAD | (s.dataBits == 7 ? CS7 : CS8);
  if (s.stopBits == 2) t.c_cflag |= CSTOPB;
  switch (s.parity) {
    case Parity::None:
      break;
    case Parity::Even:
      t.c_cflag |= PARENB;
      break;
    case Parity::Odd:
      t.c_cflag |= PARENB | PARODD;
      break;
#ifdef CMSPAR
    case Parity::Mark:
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case Parity::Space:
      t.c_cflag |= PARENB | CMSPAR;
      break;
#else
    default:
      return EINVAL;
#endif
  }
  t.c_cc[VMIN] = 1;  // with VMIN 0 a non-blocking read returns 0, which means hang-up here
  t.c_cc[VTIME] = 0;
  speed_t speed = speedFor(s.baud);
  if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return errno;
  return setTermios(fd, t);
}

// The errors of a device that has gone away (unplugged, hung up).
bool isGoneErrno(int err) {
  return err == EIO || err == ENXIO || err == ENODEV;
}

unsigned markedErrorFor(Parity p) {
  // Without parity only a framing error can mark a byte.
  return p == Parity::None ? unsigned{leFraming} : unsigned{leParity | leFraming};
}

// The driver's error counters, where it keeps them (real UARTs and most USB adapters).
class ErrorCounters {
 public:
  explicit ErrorCounters(int fd) : fd_(fd) { supported_ = query(last_); }

  // Line errors counted since the last call; 0 without counters.
  unsigned poll() {
    if (!supported_) return 0;
    Counts now{};
    if (!query(now)) return 0;
    unsigned errors = 0;
    if (now.parity != last_.parity) errors |= leParity;
    if (now.frame != last_.frame) errors |= leFraming;
    if (now.brk != last_.brk) errors |= leBreak;
    if (now.overrun != last_.overrun) errors |= leOverrun;
    if (now.bufOverrun != last_.bufOverrun) errors |= leRxOverflow;
    last_ = now;
    return errors;
  }

 private:
  struct Counts {
    int parity = 0, frame = 0, brk = 0, overrun = 0, bufOverrun = 0;
  };
  bool query(Counts& c) const {
#if defined(__linux__) && defined(TIOCGICOUNT)
    serial_icounter_struct ic{};
    // Ptys and some drivers have no counters (EINVAL, ENOTTY); that is no error.
    if (::ioctl(fd_, TIOCGICOUNT, &ic) != 0) return false;
    c = {ic.parity, ic.frame, ic.brk, ic.overrun, ic.buf_overrun};
    return true;
#else
    (void)c;
    return false;
#endif
  }
  int fd_;
  bool supported_ = false;
  Counts last_;
};

}  // namespace

// What the UI thread and the reader share while the port is open. Posted notifications keep
// it alive, so one that runs after close() finds `closed` set and does nothing.
struct PosixSerialDevice::Session : ReceiveSession {
  Fd fd;
  std::atomic<bool> readerRunning{false};
  // Set by whoever sees first that the device has gone (the reader or a write): one unplug is
  // one error notification.
  std::atomic<int> goneErrno{0};
  ParmrkDecoder decoder;  // under `mutex`
};

PosixSerialDevice::PosixSerialDevice(UiDispatcher& ui, ComPortResolver resolver,
                                     std::string lockDir)
    : ui_(ui), resolver_(std::move(resolver)), lockDir_(std::move(lockDir)) {}

PosixSerialDevice::~PosixSerialDevice() {
  close();
}

bool PosixSerialDevice::fail(int errorNumber, std::optional<PortLockConflict> lock) {
  lastError_ = errorNumber;
  lockConflict_ = std::move(lock);
  if (onError) onError(errorNumber);
  return false;
}

void PosixSerialDevice::changeSettings(const Settings& wanted) {
  Settings old = settings_;
  settings_ = wanted;
  if (!session_) return;
  if (int err = applySettings(session_->fd.get(), settings_)) {
    settings_ = old;
    fail(err);
    return;
  }
  std::lock_guard<std::mutex> g(session_->mutex);
  session_->decoder.setMarkedError(markedErrorFor(settings_.parity));
}

ReceiveSession* PosixSerialDevice::receiveSession() const {
  return session_.get();
}

bool PosixSerialDevice::open() {
  if (session_) return true;
  std::optional<std::string> path = resolver_.resolve(name_);
  if (!path) return fail(ENOENT);
  if (int err = checkSettings(settings_)) return fail(err);

  std::unique_ptr<char, void (*)(void*)> real(::realpath(path->c_str(), nullptr), &std::free);
  if (!real) return fail(errno);
  const std::string device = real.get();

  if (int err = lock_.acquire(lockDir_, device)) return fail(err, lock_.conflict());
  auto session = std::make_shared<Session>();
  int err = 0;
  std::optional<PortLockConflict> conflict;
  session->fd.reset(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (session->fd.get() < 0) {
    err = errno;
  } else if (::flock(session->fd.get(), LOCK_EX | LOCK_NB) != 0) {
    err = errno == EWOULDBLOCK ? EBUSY : errno;
    if (err == EBUSY) {
      LockOwner owner;
      long pid = owner.flockHolderOf(device);
      conflict = PortLockConflict{device, pid, owner.commandOf(pid), false};
    }
  } else if (::ioctl(session->fd.get(), TIOCEXCL) != 0 && errno != ENOTTY) {
    err = errno;
  } else if ((err = applySettings(session->fd.get(), settings_)) == 0) {
    session->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (session->wake.get() < 0) err = errno;
  }
  if (err != 0) {
    lock_.release();
    Trace::write(kTraceClass, "open",
                 name_ + " " + device + " failed, errno " + std::to_string(err));
    return fail(err, std::move(conflict));
  }
  session->decoder.setMarkedError(markedErrorFor(settings_.parity));
  session->readerRunning = true;
  try {
    session->reader = std::thread(&PosixSerialDevice::readerMain, session, std::ref(ui_), this);
  } catch (const std::system_error& e) {
    lock_.release();
    return fail(e.code().value());
  }
  ::pthread_setname_np(session->reader.native_handle(), "SerialReader");
  session_ = std::move(session);
  devicePath_ = device;
  Trace::write(kTraceClass, "open", name_ + " -> " + device);
  return true;
}

void PosixSerialDevice::close() {
  if (!session_) return;
  std::shared_ptr<Session> s = std::move(session_);
  s->endReader();
  s->fd.reset();
  s->wake.reset();
  lock_.release();
  Trace::write(kTraceClass, "close", name_ + " " + devicePath_);
  devicePath_.clear();
}

bool PosixSerialDevice::readerRunning() const {
  return session_ && session_->readerRunning.load();
}

void PosixSerialDevice::purgeReceive() {
  if (!session_) return;
  // Under the lock the reader reads with, so no byte read before the purge turns up after it.
  std::lock_guard<std::mutex> g(session_->mutex);
  ::tcflush(session_->fd.get(), TCIFLUSH);
  session_->clearReceived();
  session_->decoder.reset();
}

int PosixSerialDevice::writeBudgetMs(std::size_t bytes, const Settings& s) {
  // Start bit, data bits, parity bit, stop bits.
  const long bitsPerChar = 1 + s.dataBits + (s.parity == Parity::None ? 0 : 1) + s.stopBits;
  const long baud = s.baud > 0 ? s.baud : 300;
  const long wireMs = (static_cast<long>(bytes) * bitsPerChar * 1000 + baud - 1) / baud;
  return static_cast<int>(wireMs) + kWriteMarginMs;
}

bool PosixSerialDevice::write(const std::string& bytes) {
  if (!session_) return fail(0);
  const int fd = session_->fd.get();
  // The UI thread waits here: never longer than these bytes need on the wire plus a margin. A
  // device that stopped taking data (flow control, a stalled adapter) fails the write instead.
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(writeBudgetMs(bytes.size(), settings_));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return fail(ETIMEDOUT);
      pollfd p{fd, POLLOUT, 0};
      int r = ::poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return fail(errno);
      if (r == 0) return fail(ETIMEDOUT);
      if ((p.revents & POLLOUT) == 0) return fail(EIO);
      continue;
    }
    const int err = n < 0 ? errno : EIO;
    if (isGoneErrno(err) && session_->goneErrno.exchange(err) != 0) {
      // Already reported (or about to be, by the reader): no second message for one unplug.
      lastError_ = err;
      return false;
    }
    return fail(err);
  }
  return true;
}

void PosixSerialDevice::readerMain(std::shared_ptr<Session> sp, UiDispatcher& ui,
                                   PosixSerialDevice* dev) {
  Session& s = *sp;
  ErrorCounters counters(s.fd.get());

  // fn runs on the UI thread only while the port is still open, so it may use dev.
  auto handOff = [&](std::function<void()> fn) {
    return ReceiveSession::handOff(sp, ui, std::move(fn));
  };

  for (;;) {
    pollfd fds[2] = {{s.fd.get(), POLLIN, 0}, {s.wake.get(), POLLIN, 0}};
    int r = ::poll(fds, 2, -1);
    if (s.stopping.load()) break;
    int vanished = 0;
    if (r < 0) {
      if (errno == EINTR) continue;
      vanished = errno;
    } else if (fds[1].revents != 0) {
      break;
    } else if ((fds[0].revents & POLLNVAL) != 0) {
      vanished = EBADF;
    }
    const short events = fds[0].revents;
    bool gotBytes = false;
    if (vanished == 0 && events != 0) {
      bool drained = false;  // read until the device had nothing more
      unsigned markErrors = 0;
      {
        std::lock_guard<std::mutex> g(s.mutex);
        if (s.rxPos > 4096 && s.rxPos * 2 > s.rx.size()) {
          s.rx.erase(s.rx.begin(), s.rx.begin() + static_cast<std::ptrdiff_t>(s.rxPos));
          s.rxPos = 0;
        }
        std::uint8_t buf[4096];
        for (int chunk = 0; chunk < 16;) {
          ssize_t n = ::read(s.fd.get(), buf, sizeof buf);
          if (n > 0) {
            markErrors |= s.decoder.decode(buf, static_cast<std::size_t>(n), s.rx);
            gotBytes = true;
            ++chunk;
            continue;
          }
          if (n < 0 && errno == EINTR) continue;
          if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            drained = true;
          } else {
            // A terminal reads 0 only once it is hung up.
            vanished = n < 0 ? errno : EIO;
          }
          break;
        }
        if (s.keepAtMost(kMaxBuffered)) markErrors |= leRxOverflow;
        unsigned counted = counters.poll();
        // The counters tell the kind of error that the marking cannot.
        constexpr unsigned kKinds = leParity | leFraming | leBreak;
        if ((counted & kKinds) != 0) markErrors &= ~kKinds;
        s.pendingErrors |= markErrors | counted;
      }
      // Hung up or failed while nothing is left to read: without this, poll() would report the
      // same state again at once, for ever.
      if (vanished == 0 && drained && (events & (POLLHUP | POLLERR)) != 0) vanished = EIO;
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
    if (vanished != 0) {
      Trace::write(kTraceClass, "reader", "device gone, errno " + std::to_string(vanished));
      // A write may have seen it first and reported it.
      if (s.goneErrno.exchange(vanished) != 0) break;
      handOff([dev, vanished] {
        dev->lastError_ = vanished;
        if (dev->onError) dev->onError(vanished);
      });
      break;
    }
  }
  s.readerRunning = false;
}

}  // namespace z70
