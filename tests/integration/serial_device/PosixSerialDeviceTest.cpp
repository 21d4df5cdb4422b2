#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PosixTestSupport.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/posix/PosixSerialDevice.h"
#include "tests/support/WaitUntil.h"

namespace z70 {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 30s;

termios masterTermios(const test::PtyPair& pty) {
  termios t{};
  // Terminal settings asked of the master are those of the slave.
  EXPECT_EQ(::tcgetattr(pty.master(), &t), 0);
  return t;
}

std::string allByteValues() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

double processCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class PosixSerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_symlink(pty.slavePath(), com / "COM1");
    fs::create_directories(locks.path());
    dev = makeDevice();
  }

  std::unique_ptr<PosixSerialDevice> makeDevice() {
    auto d = std::make_unique<PosixSerialDevice>(
        ui, ComPortResolver(ComPortResolver::Options{.comDir = com.path()}), locks.path());
    d->setDeviceName("COM1");
    PosixSerialDevice* p = d.get();
    d->onRxChar = [this, p] {
      onUiThread = onUiThread && ui.isUiThread();
      ++rxNotifications;
      while (p->waitingCount() > 0) received += static_cast<char>(p->readByte());
      events.push_back("rx");
    };
    d->onError = [this](int e) {
      onUiThread = onUiThread && ui.isUiThread();
      errors.push_back(e);
      events.push_back("error " + std::to_string(e));
    };
    d->onLineError = [this](unsigned e) { lineErrors.push_back(e); };
    return d;
  }

  bool receive(std::size_t count) {
    return ui.pumpUntil([&] { return received.size() >= count; }, kWait);
  }

  QueueUiDispatcher ui;
  test::TempDir com;
  test::TempDir locks;
  test::PtyPair pty;
  std::unique_ptr<PosixSerialDevice> dev;
  std::string received;
  std::vector<int> errors;
  std::vector<unsigned> lineErrors;
  std::vector<std::string> events;
  int rxNotifications = 0;
  bool onUiThread = true;
};

TEST_F(PosixSerialDeviceTest, ReceivesEveryByteValueExactly) {
  ASSERT_TRUE(dev->open()) << dev->lastError();
  EXPECT_TRUE(dev->isOpen());
  EXPECT_EQ(dev->devicePath(), pty.slavePath());
  // Every value, and the sequences a marking terminal uses, must arrive as sent: control
  // characters are not interpreted and a received 0xFF is not taken for a marker.
  std::string payload = allByteValues() + "\xFF\x00\x41" + std::string("\xFF\xFF", 2) +
                        std::string("\xFF\x00\x00", 3) + "\r\n\x11\x13\x03\x04\x1A" +
                        allByteValues();
  pty.writeAll(payload);
  ASSERT_TRUE(receive(payload.size()));
  ui.pumpFor(50ms);
  EXPECT_EQ(received, payload);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(lineErrors.empty());
  EXPECT_TRUE(onUiThread);
  EXPECT_GE(rxNotifications, 1);
}

TEST_F(PosixSerialDeviceTest, ReceivesALongStreamInOrder) {
  ASSERT_TRUE(dev->open());
  std::string payload;
  for (int i = 0; i < 200000; ++i) payload += static_cast<char>((i * 7 + i / 256) & 0xFF);
  // The pseudo-terminal holds only a few kilobytes: the radio side writes while we pump.
  std::thread radio([&] { pty.writeAll(payload); });
  bool all = receive(payload.size());
  radio.join();
  ASSERT_TRUE(all) << received.size();
  EXPECT_TRUE(received == payload) << "the stream arrived changed";
  EXPECT_TRUE(onUiThread);
}

TEST_F(PosixSerialDeviceTest, WritesReachTheOtherSideUnchanged) {
  ASSERT_TRUE(dev->open());
  EXPECT_TRUE(dev->write("ATI\r"));
  EXPECT_EQ(pty.read(4, kWait), "ATI\r");
  std::string all = allByteValues();
  EXPECT_TRUE(dev->write(all));
  EXPECT_EQ(pty.read(all.size(), kWait), all);
  EXPECT_TRUE(dev->write(""));
  EXPECT_TRUE(errors.empty());
}

TEST_F(PosixSerialDeviceTest, WritesMoreThanTheTerminalBuffers) {
  ASSERT_TRUE(dev->open());
  std::string big(100000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('A' + i % 26);
  std::string got;
  std::thread radio([&] { got = pty.read(big.size(), 20000ms); });
  EXPECT_TRUE(dev->write(big));
  radio.join();
  EXPECT_EQ(got.size(), big.size());
  EXPECT_TRUE(got == big) << "the written bytes arrived changed";
}

TEST_F(PosixSerialDeviceTest, PutsItsSettingsOnTheTerminal) {
  struct {
    int baud;
    speed_t speed;
  } rates[] = {{300, B300},   {600, B600},   {1200, B1200},   {2400, B2400},
               {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400}};
  dev->setBaudRate(19200);
  dev->setStopBits(2);
  ASSERT_TRUE(dev->open());
  termios t = masterTermios(pty);
  EXPECT_EQ(::cfgetospeed(&t), B19200);
  EXPECT_EQ(::cfgetispeed(&t), B19200);
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_EQ(t.c_iflag & (INPCK | PARMRK), tcflag_t{INPCK | PARMRK});
  EXPECT_EQ(t.c_iflag & (IGNPAR | ISTRIP | IGNBRK | BRKINT | IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // Changes while open take effect at once.
  for (const auto& r : rates) {
    dev->setBaudRate(r.baud);
    EXPECT_EQ(dev->baudRate(), r.baud);
    t = masterTermios(pty);
    EXPECT_EQ(::cfgetospeed(&t), r.speed) << r.baud;
  }
  dev->setStopBits(1);
  EXPECT_EQ(masterTermios(pty).c_cflag & CSTOPB, 0u);
  // A pseudo-terminal keeps 8 data bits and no parity; asking for others is no error.
  for (Parity p : {Parity::Even, Parity::Odd, Parity::Mark, Parity::Space, Parity::None}) {
    dev->setParity(p);
    EXPECT_EQ(dev->parity(), p);
  }
  dev->setDataBits(7);
  EXPECT_EQ(dev->dataBits(), 7);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(dev->isOpen());
}

TEST_F(PosixSerialDeviceTest, OpensWithSevenDataBitsAndParity) {
  dev->setDataBits(7);
  dev->setParity(Parity::Even);
  ASSERT_TRUE(dev->open()) << dev->lastError();
  pty.writeAll("OK\r\n");
  ASSERT_TRUE(receive(4));
  EXPECT_EQ(received, "OK\r\n");
}

TEST_F(PosixSerialDeviceTest, RejectsSettingsATerminalCannotTake) {
  struct {
    const char* what;
    void (*set)(PosixSerialDevice&);
  } bad[] = {{"baud 5000", [](PosixSerialDevice& d) { d.setBaudRate(5000); }},
             {"baud 115200", [](PosixSerialDevice& d) { d.setBaudRate(115200); }},
             {"6 data bits", [](PosixSerialDevice& d) { d.setDataBits(6); }},
             {"3 stop bits", [](PosixSerialDevice& d) { d.setStopBits(3); }}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    errors.clear();
    // Closed: kept for the next open, which fails.
    auto d = makeDevice();
    b.set(*d);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(d->open());
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(d->lastError(), EINVAL);
    EXPECT_EQ(errors, std::vector<int>{EINVAL});
    // Open: refused at once, the settings in force stay.
    errors.clear();
    auto e = makeDevice();
    e->setBaudRate(2400);
    ASSERT_TRUE(e->open());
    b.set(*e);
    EXPECT_EQ(errors, std::vector<int>{EINVAL});
    EXPECT_EQ(e->baudRate(), 2400);
    EXPECT_EQ(e->dataBits(), 8);
    EXPECT_EQ(e->stopBits(), 1);
    termios now = masterTermios(pty);
    EXPECT_EQ(::cfgetospeed(&now), B2400);
    EXPECT_TRUE(e->isOpen());
  }
}

TEST_F(PosixSerialDeviceTest, WriteWhileClosedFailsWithZero) {
  EXPECT_FALSE(dev->write("ATI\r"));
  EXPECT_EQ(errors, std::vector<int>{0});
  EXPECT_EQ(dev->lastError(), 0);
  ASSERT_TRUE(dev->open());
  dev->close();
  EXPECT_FALSE(dev->isOpen());
  EXPECT_FALSE(dev->write("ATI\r"));
  EXPECT_EQ(errors, (std::vector<int>{0, 0}));
  // Nothing reached the other side.
  EXPECT_EQ(pty.read(1, 100ms), "");
}

TEST_F(PosixSerialDeviceTest, OpeningAPortThatIsNotThereFailsWithEnoent) {
  fs::create_symlink(com / "nowhere", com / "COM3");
  for (const char* name : {"COM2", "COM3", "COM10", "", "../COM1", "com1"}) {
    SCOPED_TRACE(name);
    errors.clear();
    dev->setDeviceName(name);
    EXPECT_FALSE(dev->open());
    EXPECT_FALSE(dev->isOpen());
    EXPECT_EQ(dev->lastError(), ENOENT);
    EXPECT_EQ(errors, std::vector<int>{ENOENT});
  }
  // The name takes effect at the next open.
  dev->setDeviceName("COM1");
  EXPECT_TRUE(dev->open());
}

TEST_F(PosixSerialDeviceTest, OpeningWithoutPermissionFailsWithEacces) {
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0), 0);
    EXPECT_FALSE(dev->open());
    EXPECT_EQ(dev->lastError(), EACCES);
    EXPECT_EQ(errors, std::vector<int>{EACCES});
    return;
  }
  // The superuser may open anything: an unprivileged child tries instead. Only the device
  // itself (root's, not for others) stands in its way.
  ASSERT_EQ(::chmod(com.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0600), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 100;
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      QueueUiDispatcher childUi;
      PosixSerialDevice d(childUi, ComPortResolver(ComPortResolver::Options{.comDir = com.path()}),
                          locks.path());
      d.setDeviceName("COM1");
      code = d.open() ? 0 : d.lastError();
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EACCES);
}

TEST_F(PosixSerialDeviceTest, OpeningSomethingThatIsNoTerminalFails) {
  std::ofstream(com / "COM4") << "x";
  dev->setDeviceName("COM4");
  EXPECT_FALSE(dev->open());
  EXPECT_EQ(dev->lastError(), ENOTTY);
  EXPECT_EQ(errors, std::vector<int>{ENOTTY});
  // A failed open leaves no lock behind.
  EXPECT_TRUE(fs::is_empty(locks.path()));
}

TEST_F(PosixSerialDeviceTest, AVanishedDeviceIsReportedOnceAndTheReaderStops) {
  ASSERT_TRUE(dev->open());
  pty.writeAll("OK\r\n");
  ASSERT_TRUE(receive(4));
  EXPECT_TRUE(dev->readerRunning());

  pty.closeMaster();
  ASSERT_TRUE(ui.pumpUntil([&] { return !errors.empty(); }, kWait));
  EXPECT_EQ(errors, std::vector<int>{EIO});
  EXPECT_EQ(dev->lastError(), EIO);
  ASSERT_TRUE(ui.pumpUntil([&] { return !dev->readerRunning(); }, kWait));

  // Nothing runs any more: no busy loop after the device went away. A loop would use much of
  // the second, even on a loaded machine; idle threads use next to nothing.
  double before = processCpuSeconds();
  std::this_thread::sleep_for(1s);
  double used = processCpuSeconds() - before;
  EXPECT_LT(used, 0.05) << "CPU seconds used while idle";
  ui.pumpFor(50ms);
  EXPECT_EQ(errors, std::vector<int>{EIO});
  EXPECT_EQ(received, "OK\r\n");
  EXPECT_EQ(events, (std::vector<std::string>{"rx", "error 5"}));
  EXPECT_TRUE(onUiThread);

  // The port stays open until it is closed; writing to it fails with the device's error, which
  // was reported once already: one unplug, one notification.
  EXPECT_TRUE(dev->isOpen());
  EXPECT_FALSE(dev->write("ATI\r"));
  EXPECT_EQ(dev->lastError(), EIO);
  EXPECT_EQ(errors, std::vector<int>{EIO});
  dev->close();
  EXPECT_FALSE(dev->isOpen());
  EXPECT_TRUE(fs::is_empty(locks.path()));
}

TEST_F(PosixSerialDeviceTest, AWriteThatSeesTheDeviceGoneFirstIsTheOnlyReport) {
  ASSERT_TRUE(dev->open());
  pty.closeMaster();
  // Not pumping: the reader's notification, if any, waits for the UI thread.
  EXPECT_FALSE(dev->write("ATI\r"));
  EXPECT_EQ(dev->lastError(), EIO);
  ASSERT_TRUE(ui.pumpUntil([&] { return !dev->readerRunning(); }, kWait));
  ui.pumpFor(50ms);
  EXPECT_EQ(errors, std::vector<int>{EIO});
}

TEST_F(PosixSerialDeviceTest, PurgeDiscardsWhatWasNotRead) {
  ASSERT_TRUE(dev->open());
  pty.writeAll("stale");
  // Not pumping: the bytes wait in the device.
  auto end = std::chrono::steady_clock::now() + kWait;
  while (dev->waitingCount() < 5 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(dev->waitingCount(), 5);
  dev->purgeReceive();
  EXPECT_EQ(dev->waitingCount(), 0);
  ui.pumpFor(20ms);
  EXPECT_EQ(received, "");
  pty.writeAll("new");
  ASSERT_TRUE(receive(3));
  EXPECT_EQ(received, "new");
}

TEST_F(PosixSerialDeviceTest, AFullBufferDropsBytesAndReportsAnOverflow) {
  // A handler that reads nothing lets the buffer fill up; the overflow is still reported, by
  // the reader itself, since no waitingCount() collects it.
  dev->onRxChar = [this] { ++rxNotifications; };
  ASSERT_TRUE(dev->open());
  std::string payload;
  for (std::size_t i = 0; i < PosixSerialDevice::kMaxBuffered + 5000; ++i) {
    payload += static_cast<char>(i % 251);
  }
  std::thread radio([&] { pty.writeAll(payload); });
  bool reported = ui.pumpUntil([&] { return !lineErrors.empty(); }, kWait);
  radio.join();
  ASSERT_TRUE(reported);
  // The radio goes away, so that nothing more can arrive while the buffer is checked.
  pty.closeMaster();
  ASSERT_TRUE(ui.pumpUntil([&] { return !errors.empty() && !dev->readerRunning(); }, kWait));
  EXPECT_EQ(errors, std::vector<int>{EIO});
  ASSERT_EQ(dev->waitingCount(), static_cast<int>(PosixSerialDevice::kMaxBuffered));
  for (unsigned e : lineErrors) EXPECT_EQ(e, unsigned{leRxOverflow});
  std::string kept;
  while (dev->waitingCount() > 0) kept += static_cast<char>(dev->readByte());
  EXPECT_EQ(kept.size(), PosixSerialDevice::kMaxBuffered);
  EXPECT_TRUE(kept == payload.substr(0, PosixSerialDevice::kMaxBuffered))
      << "the bytes kept are not the first ones received";
}

TEST_F(PosixSerialDeviceTest, ClosedPortHasNothingWaiting) {
  EXPECT_EQ(dev->waitingCount(), 0);
  dev->purgeReceive();  // no effect while closed
  EXPECT_TRUE(errors.empty());
}

TEST_F(PosixSerialDeviceTest, ReopensAndOpeningTwiceIsHarmless) {
  ASSERT_TRUE(dev->open());
  EXPECT_TRUE(dev->open());
  dev->close();
  dev->close();
  ASSERT_TRUE(dev->open());
  pty.writeAll("again\r\n");
  ASSERT_TRUE(receive(7));
  EXPECT_EQ(received, "again\r\n");
}

TEST_F(PosixSerialDeviceTest, CloseFromInsideANotificationDoesNotHang) {
  dev->onRxChar = [this] {
    ++rxNotifications;
    dev->close();
  };
  ASSERT_TRUE(dev->open());
  pty.writeAll("x");
  ASSERT_TRUE(ui.pumpUntil([&] { return rxNotifications == 1; }, kWait));
  EXPECT_FALSE(dev->isOpen());
  pty.writeAll("y");
  ui.pumpFor(50ms);
  EXPECT_EQ(rxNotifications, 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PosixSerialDeviceTest, DestroyingWithANotificationPendingIsSafe) {
  ASSERT_TRUE(dev->open());
  pty.writeAll("pending");
  auto end = std::chrono::steady_clock::now() + kWait;
  while (dev->waitingCount() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GT(dev->waitingCount(), 0);
  // The reader now waits for the UI thread, which destroys the device instead.
  dev.reset();
  ui.pumpFor(20ms);  // the notification left in the queue does nothing
  EXPECT_EQ(received, "");
}

TEST_F(PosixSerialDeviceTest, ASecondOpenOfALockedDeviceIsBusy) {
  ASSERT_TRUE(dev->open());
  std::string lockFile = locks / UucpLock::fileName(pty.slavePath());
  ASSERT_TRUE(fs::exists(lockFile));
  char pid[16];
  std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
  std::ifstream in(lockFile);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, pid);

  auto second = makeDevice();
  errors.clear();
  EXPECT_FALSE(second->open());
  EXPECT_EQ(second->lastError(), EBUSY);
  EXPECT_EQ(errors, std::vector<int>{EBUSY});
  EXPECT_TRUE(dev->isOpen());

  dev->close();
  EXPECT_FALSE(fs::exists(lockFile));
  EXPECT_TRUE(second->open());
  EXPECT_TRUE(fs::exists(lockFile));
}

TEST_F(PosixSerialDeviceTest, TakesOverAStaleLock) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::string lockFile = locks / UucpLock::fileName(pty.slavePath());
  char stale[16];
  std::snprintf(stale, sizeof stale, "%10d\n", static_cast<int>(child));
  std::ofstream(lockFile) << stale;
  ASSERT_TRUE(dev->open()) << dev->lastError();
  std::ifstream in(lockFile);
  long owner = 0;
  in >> owner;
  EXPECT_EQ(owner, static_cast<long>(::getpid()));
}

TEST_F(PosixSerialDeviceTest, ALockOfARunningProgramKeepsThePortClosed) {
  std::string lockFile = locks / UucpLock::fileName(pty.slavePath());
  char live[16];
  std::snprintf(live, sizeof live, "%10d\n", static_cast<int>(::getppid()));
  std::ofstream(lockFile) << live;
  EXPECT_FALSE(dev->open());
  EXPECT_EQ(dev->lastError(), EBUSY);
  EXPECT_TRUE(fs::exists(lockFile));
}

TEST_F(PosixSerialDeviceTest, OpensWithoutLockFilesWhenTheFolderIsMissing) {
  auto d = std::make_unique<PosixSerialDevice>(
      ui, ComPortResolver(ComPortResolver::Options{.comDir = com.path()}), locks / "absent");
  d->setDeviceName("COM1");
  EXPECT_TRUE(d->open()) << d->lastError();
}

// ---- Whose lock keeps the port closed

std::string commandOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

TEST_F(PosixSerialDeviceTest, ALockFileOfARunningProgramNamesTheLockAndItsOwner) {
  pid_t owner = ::fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Until the child runs "sleep", its name is ours.
  ASSERT_TRUE(test::waitUntil([&] { return commandOf(owner) == "sleep"; }));
  const std::string lockFile = locks / UucpLock::fileName(pty.slavePath());
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(owner));
  std::ofstream(lockFile) << text;
  EXPECT_FALSE(dev->open());
  EXPECT_EQ(dev->lastError(), EBUSY);
  EXPECT_EQ(dev->lastLockConflict(),
            (PortLockConflict{lockFile, static_cast<long>(owner), "sleep", false}));
  ::kill(owner, SIGKILL);
  ::waitpid(owner, nullptr, 0);
  // The owner gone, the lock is stale and taken over; no conflict is left over.
  EXPECT_TRUE(dev->open()) << dev->lastError();
  dev->close();
  dev->setDeviceName("COM7");
  EXPECT_FALSE(dev->open());
  EXPECT_EQ(dev->lastError(), ENOENT);
  EXPECT_EQ(dev->lastLockConflict(), std::nullopt);
}

TEST_F(PosixSerialDeviceTest, AnExclusiveLockOnTheDeviceKeepsThePortClosedEvenWithoutALockFile) {
  // Another program (a superuser's, whom TIOCEXCL does not stop) holds the device with flock.
  int other = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(dev->open());
  EXPECT_EQ(dev->lastError(), EBUSY);
  EXPECT_EQ(errors, std::vector<int>{EBUSY});
  EXPECT_EQ(dev->lastLockConflict(),
            (PortLockConflict{fs::canonical(pty.slavePath()).string(),
                              static_cast<long>(::getpid()), commandOf(::getpid()), false}));
  // No lock file is left behind by the failed open.
  EXPECT_TRUE(fs::is_empty(locks.path()));
  ::close(other);
  EXPECT_TRUE(dev->open()) << dev->lastError();
  // And we hold the device the same way now.
  int third = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (third >= 0) {
    EXPECT_NE(::flock(third, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(third);
  } else {
    EXPECT_EQ(errno, EBUSY);  // TIOCEXCL, for a user other than the superuser
  }
}

TEST_F(PosixSerialDeviceTest, AStaleLockFileOfAnotherUserIsNamedAsSuch) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
  // A shared lock folder (sticky, as /var/lock) with a stale lock of root's; nobody may not
  // remove it.
  ASSERT_EQ(::chmod(locks.path().c_str(), 01777), 0);
  ASSERT_EQ(::chmod(com.path().c_str(), 0755), 0);
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string lockFile = locks / UucpLock::fileName(pty.slavePath());
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(dead));
  std::ofstream(lockFile) << text;
  ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0666), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 100;
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      QueueUiDispatcher childUi;
      PosixSerialDevice d(childUi, ComPortResolver(ComPortResolver::Options{.comDir = com.path()}),
                          locks.path());
      d.setDeviceName("COM1");
      const auto want = PortLockConflict{lockFile, static_cast<long>(dead), "", true};
      code = !d.open() && d.lastError() == EPERM && d.lastLockConflict() == want ? 0 : 1;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(lockFile));
}

// ---- Writes are bounded by their wire time

TEST(PosixSerialDeviceWrite, TheBudgetIsTheWireTimePlusTheMargin) {
  using S = PosixSerialDevice::Settings;
  const int margin = PosixSerialDevice::kWriteMarginMs;
  EXPECT_EQ(PosixSerialDevice::writeBudgetMs(3, S{300, Parity::None, 8, 1}), 100 + margin);
  EXPECT_EQ(PosixSerialDevice::writeBudgetMs(3, S{300, Parity::Even, 7, 2}), 110 + margin);
  EXPECT_EQ(PosixSerialDevice::writeBudgetMs(4096, S{300, Parity::None, 8, 1}), 136534 + margin);
  EXPECT_EQ(PosixSerialDevice::writeBudgetMs(5, S{38400, Parity::None, 8, 1}), 2 + margin);
  EXPECT_EQ(PosixSerialDevice::writeBudgetMs(0, S{9600, Parity::None, 8, 1}), margin);
}

TEST_F(PosixSerialDeviceTest, AStalledDeviceFailsTheWriteWithinItsBudget) {
  dev->setBaudRate(38400);
  ASSERT_TRUE(dev->open());
  // Nobody reads the other side: the terminal's buffer fills, then a write must give up.
  const std::string chunk(1024, 'x');
  const int budget = PosixSerialDevice::writeBudgetMs(
      chunk.size(), PosixSerialDevice::Settings{38400, Parity::None, 8, 1});
  bool failed = false;
  long slowest = 0;
  for (int i = 0; i < 4096 && !failed; ++i) {
    auto start = std::chrono::steady_clock::now();
    failed = !dev->write(chunk);
    slowest = std::max<long>(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count());
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(dev->lastError(), ETIMEDOUT);
  EXPECT_EQ(errors, std::vector<int>{ETIMEDOUT});
  // A bound, not a speed: the write never waited much longer than its own wire time.
  EXPECT_LT(slowest, budget + 1000);
}

}  // namespace
}  // namespace z70
