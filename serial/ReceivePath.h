#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Lock.h"
#include "platform/ManualResetEvent.h"
#include "platform/SerialDevice.h"
#include "serial/LineSink.h"
#include "serial/SendQueue.h"

namespace z70 {

// The receive path of the serial link: assembles the device's bytes into reply lines, keeps them
// in a bounded queue for the code that waits for them (the monitor thread, the auto-configure
// search), signals "SerialRx" after each line, and keeps the comm error flag.
//
// Threads: the assembly, the flag, flush and the counters belong to the UI thread (where the
// device delivers its notifications). takeReplyLine(), discardBeforeCommand() and the queue
// accessors may run on any thread; the queue is guarded by rxLock, which is held for nothing
// else, and "SerialRx" is set after the lock is released.
class ReceivePath {
 public:
  // Largest reply line being assembled, terminator included. A device that never sends a
  // terminator must not exhaust memory.
  static constexpr std::size_t kRxBufferLimit = 4096;
  // Most lines kept for a consumer. A radio left in data mode forwards traffic while nobody
  // waits for it; beyond this the oldest lines go, so memory stays bounded.
  static constexpr std::size_t kQueueLimit = 256;
  // One wait of the reply-line consumer.
  static constexpr std::chrono::milliseconds kRxWait{100};

  explicit ReceivePath(SerialDevice& serial);
  ReceivePath(const ReceivePath&) = delete;
  ReceivePath& operator=(const ReceivePath&) = delete;

  // The terminal's echo of the received lines (" > " + line); optional.
  void setLineSink(LineSink* sink) { lineSink_ = sink; }

  // ---- UI thread
  // Start-up state: nothing buffered or queued, flag clear, event clear, count 0.
  void reset();
  // Reads every waiting byte from the device and assembles lines (the received-characters
  // notification).
  void Serial1RxData();
  void Serial1LineError(unsigned lineErrors);
  // A failing port operation: the exchange in progress must fail.
  void setCommErrFlag() { commErrFlag_ = true; }
  // Discards what was received so far (device buffer, partial line, queued lines) and clears
  // the flag; the event stays as it is.
  void FlushSerialRx();
  bool GetCommErrFlag() const { return commErrFlag_; }
  std::int32_t rxLineCount() const { return rxLineCount_; }
  const std::string& rxBuffer() const { return rxBuffer_; }

  // ---- Any thread
  int rxQueueCount();
  // Bytes held by the queued lines.
  std::size_t rxQueueBytes();
  // Lines dropped because the queue was full, since start-up.
  std::uint64_t droppedLines();
  bool popRxLine(std::string& line);
  // Before a command is written: lines queued so far answer nothing that follows, so they
  // go, and "SerialRx" is cleared. A late reply must never answer a later command.
  void discardBeforeCommand();

  // ---- Consumer protocol (the monitor thread)
  // One attempt to take a reply line: a queued line is taken at once; only with an empty queue
  // does it wait for "SerialRx" (at most kRxWait) and look again. The caller decides how many
  // attempts its time-out allows.
  bool takeReplyLine(std::string& line);
  ManualResetEvent& serialRxEvent() { return serialRx_; }
  // Replaces the event wait of takeReplyLine (tests count the waits).
  using RxWait = std::function<ManualResetEvent::WaitResult(std::chrono::milliseconds)>;
  void setRxWait(RxWait wait) { rxWait_ = std::move(wait); }

 private:
  void acceptLine();
  void dropOverlongLine();
  void clearQueue();

  SerialDevice& serial_;
  LineSink* lineSink_ = nullptr;

  // UI thread only.
  std::string rxBuffer_;
  bool rxDiscarding_ = false;
  bool commErrFlag_ = false;
  std::int32_t rxLineCount_ = 0;

  // Guarded by rxLock_.
  Lock rxLock_;
  TsendQueue rxQueue_;
  std::size_t rxQueueBytes_ = 0;
  std::uint64_t droppedLines_ = 0;

  ManualResetEvent serialRx_{"SerialRx"};
  RxWait rxWait_;
};

}  // namespace z70
