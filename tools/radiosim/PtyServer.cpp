/*
 * Runs a simulated radio behind a pseudo-terminal, so that a program can open it like a serial
 * port. One thread waits for the program's bytes, hands them to RadioSim with the current port
 * settings and sends the replies after their delays; a second thread adds flood lines on request.
 * Both write through send(), whose mutex keeps their output apart. Stopping sets a flag and writes
 * to a pipe that the waits poll, then joins both threads before any descriptor is closed.
 */
#include "tools/radiosim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace z70::radiosim {

namespace {

// Turns a termios speed constant into its number. A rate outside the list gives 0, which send()
// replaces by 9600 for its timing.
int baudOf(speed_t s) {
  switch (s) {
    case B50:
      return 50;
    case B75:
      return 75;
    case B110:
      return 110;
    case B134:
      return 134;
    case B150:
      return 150;
    case B200:
      return 200;
    case B300:
      return 300;
    case B600:
      return 600;
    case B1200:
      return 1200;
    case B1800:
      return 1800;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    case B230400:
      return 230400;
    default:
      return 0;
  }
}

// Call it straight after the failed call, before another one can overwrite errno.
std::string errorText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

PtyServer::PtyServer(RadioSim& sim, Options options) : sim_(sim), options_(std::move(options)) {}

PtyServer::~PtyServer() {
  stop();
}

bool PtyServer::start(std::string* error) {
  // Closes whatever was opened so far. The message is built before shutdown() runs, so closing
  // cannot change the errno it reports.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    shutdown();
    return false;
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail(errorText("posix_openpt"));
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail(errorText("unlockpt"));
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail(errorText("ptsname"));
  slavePath_ = name;

  // Besides keeping the port alive, this descriptor is used to set the first terminal settings,
  // before the program opens the port.
  slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (slaveKeep_ < 0) return fail(errorText("open slave"));
  termios t{};
  if (::tcgetattr(slaveKeep_, &t) != 0) return fail(errorText("tcgetattr"));
  ::cfmakeraw(&t);
  // Ignore the modem lines, which a pseudo-terminal does not have, and enable the receiver.
  t.c_cflag |= CLOCAL | CREAD;
  ::cfsetispeed(&t, B9600);
  ::cfsetospeed(&t, B9600);
  // With external processing set, every change of the settings reaches the master as a
  // packet-mode notification.
  t.c_lflag |= EXTPROC;
  if (::tcsetattr(slaveKeep_, TCSANOW, &t) != 0) return fail(errorText("tcsetattr"));
  int one = 1;
  // In packet mode each read from the master starts with a status byte, which loop() takes off.
  if (::ioctl(master_, TIOCPKT, &one) != 0) return fail(errorText("TIOCPKT"));
  // writeSome() needs EAGAIN when the buffer is full; a blocking write could not be stopped.
  int flags = ::fcntl(master_, F_GETFL);
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
    return fail(errorText("fcntl"));
  }
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return fail(errorText("pipe"));

  if (!options_.comDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.comDir, ec);
    std::filesystem::path link = options_.comDir / options_.comName;
    struct stat st {};
    // lstat looks at the link itself, so one whose terminal is gone is found too. Anything other
    // than a link is left alone and start() fails.
    if (::lstat(link.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) return fail(link.string() + " exists and is not a symlink");
      ::unlink(link.c_str());  // left behind by an earlier run
    }
    if (::symlink(slavePath_.c_str(), link.c_str()) != 0) {
      return fail(errorText(("symlink " + link.string()).c_str()));
    }
    // Set only once the link exists, so that shutdown() removes no link that this object did not
    // make.
    linkPath_ = link;
  }
  readSettings();
  // The flags are set before the threads start, as both read them at once.
  stopping_ = false;
  flooding_ = options_.floodAtStart;
  thread_ = std::thread([this] { loop(); });
  floodThread_ = std::thread([this] { floodLoop(); });
  return true;
}

void PtyServer::setFlooding(bool on) {
  flooding_ = on;
}

void PtyServer::floodLoop() {
  const int rate = options_.floodRate > 0 ? options_.floodRate : kDefaultFloodRate;
  // Bursts every 10 ms keep the rate without a wake-up per line.
  const int perBurst = std::max(1, rate / 100);
  const std::string payload(48, 'x');
  while (!waitOrStop(10)) {
    if (!flooding_) continue;
    std::string burst;
    for (int i = 0; i < perBurst; ++i)
      burst += "FLOOD " + std::to_string(floodLines_++) + " " + payload + "\r\n";
    // The whole burst goes out in one call, so a reply can come between bursts but not inside one.
    send(burst);
  }
}

// The order matters: flag, wake-up, joins, and only then shutdown(), since the threads use the
// descriptors until they end.
void PtyServer::stop() {
  stopping_ = true;
  if (wake_[1] >= 0) {
    char c = 1;
    // Nobody reads this byte, so it stays in the pipe and wakes both threads, and also any wait
    // that begins later.
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  if (floodThread_.joinable()) floodThread_.join();
  shutdown();
}

void PtyServer::vanish() {
  // The loop checks the stop flag between bytes and in every wait, so the master closes while
  // the program may still be waiting for a reply.
  stop();
}

// Each descriptor is set to -1 and the link path cleared, so a second call does nothing. It serves
// both a failed start() and stop().
void PtyServer::shutdown() {
  if (master_ >= 0) ::close(master_);
  if (slaveKeep_ >= 0) ::close(slaveKeep_);
  master_ = slaveKeep_ = -1;
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (!linkPath_.empty()) {
    ::unlink(linkPath_.c_str());
    linkPath_.clear();
  }
}

SerialSettings PtyServer::portSettings() const {
  return SerialSettings{baud_, stopBits_};
}

SerialSettings PtyServer::readSettings() {
  termios t{};
  // When the query fails, the last known settings stay in force.
  if (::tcgetattr(master_, &t) == 0) {
    baud_ = baudOf(::cfgetospeed(&t));
    stopBits_ = (t.c_cflag & CSTOPB) ? 2 : 1;
  }
  return portSettings();
}

// A wait of 0 or less only reports the stop flag.
bool PtyServer::waitOrStop(int ms) {
  if (ms <= 0) return stopping_;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping_) {
    // Worked out again on every pass, because poll can return early, for instance on a signal.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{wake_[0], POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
  return true;
}

// Goes on after partial writes until all bytes are out. False means that the rest was dropped,
// because of a stop, an error or a full buffer that nobody empties.
bool PtyServer::writeSome(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size && !stopping_) {
    ssize_t n = ::write(master_, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Nobody reads the port and its buffer is full: wait a little, then drop the rest.
      pollfd p[2] = {{master_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
      // A stop makes the pipe readable without POLLOUT on the master, which ends the write as
      // well.
      if (::poll(p, 2, 1000) <= 0 || !(p[0].revents & POLLOUT)) return false;
      continue;
    }
    return false;
  }
  return done == size;
}

// The mutex is held for the whole text, also at wire speed, so a flood burst waits until a slow
// reply is complete.
void PtyServer::send(const std::string& bytes) {
  std::lock_guard<std::mutex> g(sendMutex_);
  if (!options_.wireSpeed) {
    writeSome(bytes.data(), bytes.size());
    return;
  }
  auto next = std::chrono::steady_clock::now();
  for (char c : bytes) {
    // Read for each byte, so a new baud rate counts in the middle of a reply.
    int baud = baud_ > 0 ? baud_.load() : 9600;
    // At 9600 baud a byte takes 1041 microseconds. Adding to the planned time, not to the current
    // one, keeps late wake-ups from piling up.
    next += std::chrono::microseconds(10'000'000 / baud);  // start, 8 data and stop bit
    std::this_thread::sleep_until(next);
    if (stopping_ || !writeSome(&c, 1)) return;
  }
}

void PtyServer::loop() {
  char buf[4096];
  while (!stopping_) {
    pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Waits without a time limit; the pipe is what ends it on a stop.
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (stopping_ || (p[1].revents & POLLIN)) return;
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // No slave side open at the moment (cannot happen while slaveKeep_ is open); do not spin.
      if (waitOrStop(20)) return;
      continue;
    }
    if (buf[0] != TIOCPKT_DATA) {
      // A control packet: the program changed the settings or flushed the port.
      readSettings();
      continue;
    }
    // Read again with each packet, so that the bytes are judged by the settings in force when they
    // are handled.
    SerialSettings port = readSettings();
    for (const Reply& r :
         sim_.receive(std::string_view(buf + 1, static_cast<std::size_t>(n - 1)), port)) {
      // Each delay starts after the reply before it has been sent. A stop during the wait drops
      // this reply and those after it.
      if (waitOrStop(r.delayMs)) return;
      send(r.wire);
    }
  }
}

}  // namespace z70::radiosim
