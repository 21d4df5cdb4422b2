#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "link/PollRecord.h"
#include "platform/UiDispatcher.h"
#include "publish/MonitorPublishing.h"

namespace z70 {

// What the publishing thread has to say, heard on the UI thread. run: the run it concerns.
class TpublishReceiver {
 public:
  virtual ~TpublishReceiver() = default;
  // A part could not start (the metrics port in use); text says why and that the run goes on
  // without it. restGoesOn: another part still publishes.
  virtual void publishRefused(uint64_t run, const std::string& text, bool restGoesOn) = 0;
  // Lines for the user since the last (a broker lost or found), and whether the broker is
  // away after a fault (publishing retries meanwhile).
  virtual void publishNews(uint64_t run, std::vector<TpublishNote> notes, bool brokerAway) = 0;
};

// The program's publishing thread: runs each monitoring run's publishing (start, each poll,
// stop) on a thread of its own, so that a broker's name looked up or the last "offline" waited
// for never holds up the UI thread. z70cli runs the same publishing on its main thread between
// polls. Runs are served in the order asked: a run's stop is done before the next run starts, so
// its "offline" cannot follow the next run's "online" and its metrics port is free again.
//
// Threads: the UI thread calls start, polled, stop and the destructor; the thread gets each
// run's options and project with its start and reaches the receiver only through the
// dispatcher, never after the destructor.
class TpublishThread {
 public:
  TpublishThread(UiDispatcher& ui, TpublishReceiver& receiver);
  // Stops the run publishing (its "offline" said) and waits for the thread.
  ~TpublishThread();
  TpublishThread(const TpublishThread&) = delete;
  TpublishThread& operator=(const TpublishThread&) = delete;

  // A run starts publishing. A part that cannot start is told and left out; the rest goes on.
  void start(uint64_t run, TpublishOptions options, TpublishProject project);
  void polled(const TpollRecord& poll);
  void stop();

 private:
  struct Start {
    uint64_t run = 0;
    TpublishOptions options;
    TpublishProject project;
  };
  struct Stop {};
  using Command = std::variant<Start, TpollRecord, Stop>;

  void push(Command command);
  void main();
  // Thread: the run's publishing from its options, without the parts that cannot start.
  void startRun(Start& start);
  // Thread: what publishing has to say, to the receiver.
  void tellNews();

  UiDispatcher& ui_;
  TpublishReceiver& receiver_;
  // Read and written on the UI thread only: false once the receiver may be gone.
  std::shared_ptr<bool> receiverAlive_ = std::make_shared<bool>(true);
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Command> queue_;
  bool quit_ = false;
  std::thread thread_;
  // The thread's own.
  std::unique_ptr<TmonitorPublishing> publishing_;
  uint64_t run_ = 0;
  bool faultSinceConnect_ = false;
  bool awayTold_ = false;
};

}  // namespace z70
