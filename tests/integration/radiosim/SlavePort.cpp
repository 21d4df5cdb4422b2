/*
 * Opens the slave side of a pseudo-terminal without blocking and reads it with poll in short
 * slices, so a silent peer ends a wait after about kPatienceMs. The object owns fd_, which is -1
 * after a failed open or close(). configure() should come before any traffic, because it sets raw
 * mode; otherwise the terminal could echo input and translate CR and LF.
 */
#include "SlavePort.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace z70::radiosim {

namespace {
constexpr int kPatienceMs = 10000;  // only a bound against hanging; replies come at once
}

SlavePort::SlavePort(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

SlavePort::~SlavePort() {
  close();
}

void SlavePort::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SlavePort::configure(speed_t speed, bool twoStopBits) {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return false;
  ::cfmakeraw(&t);
  // CLOCAL ignores the modem control lines and CREAD enables receiving.
  t.c_cflag |= CLOCAL | CREAD;
  if (twoStopBits) {
    t.c_cflag |= CSTOPB;
  } else {
    t.c_cflag &= ~CSTOPB;
  }
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  return ::tcsetattr(fd_, TCSANOW, &t) == 0;
}

bool SlavePort::send(const std::string& text) {
  // A partial write counts as failure and is not continued.
  return ::write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::string SlavePort::readLines(int lines) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  auto count = [&out] {
    int n = 0;
    // Searches the whole text again each time, so a CR LF split between two reads still counts;
    // "a\r\nb\r\n" gives 2.
    for (std::size_t p = out.find("\r\n"); p != std::string::npos; p = out.find("\r\n", p + 2)) ++n;
    return n;
  };
  while (count() < lines && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    // After a hang-up, the text received so far is returned, even with fewer lines than asked for.
    if (n == 0 || (n < 0 && errno != EAGAIN)) break;
  }
  return out;
}

std::string SlavePort::readSome() {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd_, POLLIN, 0};
    // The 200 ms apply to each gap and start again with every read, so a steady stream is
    // collected until the deadline.
    if (::poll(&p, 1, out.empty() ? 50 : 200) <= 0) {
      if (!out.empty()) break;
      continue;
    }
    char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    if (n == 0 || (n < 0 && errno != EAGAIN)) break;
  }
  return out;
}

bool SlavePort::waitHangUp() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    if (p.revents & (POLLHUP | POLLERR)) return true;
    char buf[256];
    // Pending bytes are discarded; left unread, they would make poll return at once on every pass.
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno == EIO)) return true;
  }
  return false;
}

}  // namespace z70::radiosim
