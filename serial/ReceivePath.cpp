/*
 * Turns the bytes waiting in the serial device into text lines and hands them to readers through a
 * bounded queue. Serial1RxData gathers bytes in rxBuffer_ until a terminator, then acceptLine
 * queues the line and sets the serialRx_ event. Readers either poll with popRxLine or wait with
 * takeReplyLine. rxLock_ guards the queue, its byte count and the dropped count, but not rxBuffer_
 * or the flags.
 */
#include "serial/ReceivePath.h"

#include <cstdio>
#include <mutex>

#include "platform/Trace.h"

namespace z70 {

namespace {

constexpr const char* kClass = "TPort";

std::string hexByte(std::uint8_t b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%.2x", b);
  return buf;
}

}  // namespace

ReceivePath::ReceivePath(SerialDevice& serial) : serial_(serial) {}

void ReceivePath::reset() {
  rxBuffer_.clear();
  rxDiscarding_ = false;
  commErrFlag_ = false;
  rxLineCount_ = 0;
  clearQueue();
  serialRx_.reset();
}

void ReceivePath::Serial1RxData() {
  while (serial_.waitingCount() > 0) {
    std::uint8_t b = serial_.readByte();
    // Checked before the append, so the buffer stays within the limit.
    if (rxBuffer_.size() >= kRxBufferLimit) dropOverlongLine();
    rxBuffer_.push_back(static_cast<char>(b));
    if (Trace::enabled()) Trace::write(kClass, "Serial1RxData", rxBuffer_ + " - $" + hexByte(b));
    std::size_t n = rxBuffer_.size();
    if (n < 2) continue;
    char a = rxBuffer_[n - 2];
    char c = rxBuffer_[n - 1];
    if ((a == '\r' && c == '\n') || (a == '\n' && c == '\r')) {
      // CR LF and LF CR both end a line. "OK" with its pair gives n = 4 and is accepted; a bare
      // pair gives n = 2 and is skipped as empty.
      if (!rxDiscarding_ && n > 2) acceptLine();
      rxBuffer_.clear();
      rxDiscarding_ = false;
    } else if (rxDiscarding_) {
      // Keep only what a terminator needs to be seen.
      rxBuffer_.erase(0, n - 1);
    }
  }
}

void ReceivePath::dropOverlongLine() {
  // The line is lost up to its terminator; the exchange it belongs to must fail.
  Trace::write(kClass, "Serial1RxData", "line too long, dropped");
  // The last byte stays because it may be the first half of the terminator.
  rxBuffer_.erase(0, rxBuffer_.size() - 1);
  rxDiscarding_ = true;
  commErrFlag_ = true;
}

void ReceivePath::acceptLine() {
  ++rxLineCount_;
  // Only the tail is trimmed, terminator included; unprintable bytes further in stay. A line with
  // nothing printable is still queued, as an empty string.
  while (!rxBuffer_.empty()) {
    auto last = static_cast<unsigned char>(rxBuffer_.back());
    if (last >= 0x20 && last <= 0x7e) break;
    rxBuffer_.pop_back();
  }
  Trace::write(kClass, "serial1RxData", "received -> " + rxBuffer_);
  if (lineSink_) lineSink_->addLine(" > " + rxBuffer_);
  {
    std::lock_guard<Lock> g(rxLock_);
    // When full, the oldest line makes room for the newest.
    if (static_cast<std::size_t>(rxQueue_.count()) >= kQueueLimit) {
      std::string oldest;
      rxQueue_.popString(oldest);
      rxQueueBytes_ -= oldest.size();
      ++droppedLines_;
    }
    rxQueue_.pushString(rxBuffer_);
    rxQueueBytes_ += rxBuffer_.size();
  }
  // Set after the push, so a woken reader finds the line in the queue.
  serialRx_.set();
}

void ReceivePath::Serial1LineError(unsigned lineErrors) {
  Trace::write(kClass, "Serial1LineError",
               "errors $" + hexByte(static_cast<std::uint8_t>(lineErrors)));
  // Stays set until FlushSerialRx or reset clears it.
  commErrFlag_ = true;
}

void ReceivePath::FlushSerialRx() {
  serial_.purgeReceive();
  rxBuffer_.clear();
  rxBuffer_.shrink_to_fit();
  rxDiscarding_ = false;
  clearQueue();
  commErrFlag_ = false;
}

void ReceivePath::clearQueue() {
  std::lock_guard<Lock> g(rxLock_);
  rxQueue_.clearStrings();
  rxQueueBytes_ = 0;
}

int ReceivePath::rxQueueCount() {
  std::lock_guard<Lock> g(rxLock_);
  return rxQueue_.count();
}

std::size_t ReceivePath::rxQueueBytes() {
  std::lock_guard<Lock> g(rxLock_);
  return rxQueueBytes_;
}

std::uint64_t ReceivePath::droppedLines() {
  std::lock_guard<Lock> g(rxLock_);
  return droppedLines_;
}

bool ReceivePath::popRxLine(std::string& line) {
  std::lock_guard<Lock> g(rxLock_);
  if (rxQueue_.popString(line) < 0) return false;
  rxQueueBytes_ -= line.size();
  return true;
}

// Drops finished lines only: a partly received line and the error flag are kept, unlike in
// FlushSerialRx.
void ReceivePath::discardBeforeCommand() {
  clearQueue();
  serialRx_.reset();
}

bool ReceivePath::takeReplyLine(std::string& line) {
  auto take = [&] {
    std::lock_guard<Lock> g(rxLock_);
    if (rxQueue_.count() == 0) return false;
    // Resetting while lines remain is harmless, since the next call looks in the queue before it
    // waits.
    serialRx_.reset();
    rxQueue_.popString(line);
    rxQueueBytes_ -= line.size();
    return true;
  };
  if (take()) return true;
  auto result = rxWait_ ? rxWait_(kRxWait) : serialRx_.wait(kRxWait);
  if (result == ManualResetEvent::WaitResult::Failed) {
    line.clear();
    return false;
  }
  // A timeout also comes here, so a line that arrived at the last moment is still taken.
  if (take()) return true;
  line.clear();
  return false;
}

}  // namespace z70
