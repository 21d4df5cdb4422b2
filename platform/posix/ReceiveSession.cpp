/*
 * Moves received bytes and line errors from a reader thread to the UI thread, and ends that
 * reader. Both sides meet in the session's buffer and error bits under one mutex, while
 * notifications go through the dispatcher and block the reader until they are handled. Ending a
 * session must set the flags and wake both waits before joining, or the UI thread could join a
 * reader that is itself waiting for the UI thread.
 */
#include "platform/posix/ReceiveSession.h"

#include <unistd.h>

#include <cerrno>

namespace z70 {

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool ReceiveSession::keepAtMost(std::size_t limit) {
  if (unread() <= limit) return false;
  // The oldest unread bytes stay and the newest go: with rxPos 10, 50 unread and limit 20, rx
  // shrinks from 60 to 30.
  rx.resize(rxPos + limit);
  return true;
}

std::size_t ReceiveSession::takeWaiting(unsigned& errors) {
  std::lock_guard<std::mutex> g(mutex);
  errors = std::exchange(pendingErrors, 0u);
  return unread();
}

std::uint8_t ReceiveSession::takeByte() {
  std::lock_guard<std::mutex> g(mutex);
  if (unread() == 0) return 0;
  const std::uint8_t b = rx[rxPos++];
  // Consumed bytes stay in rx until the last one is read; only then does the index return to 0.
  if (rxPos == rx.size()) clearReceived();
  return b;
}

unsigned ReceiveSession::takeErrors() {
  std::lock_guard<std::mutex> g(mutex);
  return std::exchange(pendingErrors, 0u);
}

bool ReceiveSession::handOff(const std::shared_ptr<ReceiveSession>& sp, UiDispatcher& ui,
                             std::function<void()> fn) {
  ReceiveSession& s = *sp;
  std::uint64_t ticket = 0;
  {
    std::lock_guard<std::mutex> g(s.mutex);
    ticket = ++s.handedOff_;
  }
  ui.post([sp, ticket, fn = std::move(fn)] {
    if (!sp->closed.load()) fn();
    {
      std::lock_guard<std::mutex> g(sp->mutex);
      // Recorded even when fn was skipped, so the waiting reader is released.
      sp->handledUpTo_ = ticket;
    }
    sp->handled_.notify_all();
  });
  std::unique_lock<std::mutex> g(s.mutex);
  s.handled_.wait(g, [&] { return s.handledUpTo_ >= ticket || s.stopping.load(); });
  return !s.stopping.load();
}

void ReceiveSession::endReader() {
  closed = true;
  stopping = true;
  {
    // Taken so that a reader about to wait for a hand-off cannot miss the wake-up.
    std::lock_guard<std::mutex> g(mutex);
  }
  handled_.notify_all();
  std::uint64_t one = 1;
  if (wake.get() >= 0) {
    while (::write(wake.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  if (reader.joinable()) {
    if (reader.get_id() == std::this_thread::get_id()) {
      // A thread cannot join itself.
      reader.detach();
    } else {
      reader.join();
    }
  }
}

void BufferedSerialDevice::setBaudRate(int baud) {
  LineSettings s = settings_;
  s.baud = baud;
  changeSettings(s);
}

void BufferedSerialDevice::setParity(Parity p) {
  LineSettings s = settings_;
  s.parity = p;
  changeSettings(s);
}

void BufferedSerialDevice::setDataBits(int bits) {
  LineSettings s = settings_;
  s.dataBits = bits;
  changeSettings(s);
}

void BufferedSerialDevice::setStopBits(int bits) {
  LineSettings s = settings_;
  s.stopBits = bits;
  changeSettings(s);
}

int BufferedSerialDevice::waitingCount() {
  ReceiveSession* s = receiveSession();
  if (!s) return 0;
  unsigned errors = 0;
  const std::size_t count = s->takeWaiting(errors);
  // The mutex is already released here, so the callback may use the session.
  if (errors != 0 && onLineError) onLineError(errors);
  return static_cast<int>(count);
}

std::uint8_t BufferedSerialDevice::readByte() {
  ReceiveSession* s = receiveSession();
  return s ? s->takeByte() : 0;
}

unsigned BufferedSerialDevice::collectLineErrors() {
  ReceiveSession* s = receiveSession();
  return s ? s->takeErrors() : 0;
}

}  // namespace z70
