/*
 * Exercises what worker threads and the UI thread use to wait for each other: an event that stays
 * set, a dispatcher that runs calls on the thread pumping it, and a named worker. Values shared
 * between threads are atomic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ManualResetEvent.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/WorkerThread.h"

using namespace z70;
using namespace std::chrono_literals;

TEST(ManualResetEvent, StaysSetUntilResetAndTimesOut) {
  ManualResetEvent ev("SerialRx");
  EXPECT_EQ(ev.wait(1ms), ManualResetEvent::WaitResult::Timeout);
  ev.set();
  EXPECT_EQ(ev.wait(1ms), ManualResetEvent::WaitResult::Signaled);
  EXPECT_EQ(ev.wait(1ms), ManualResetEvent::WaitResult::Signaled);
  ev.reset();
  EXPECT_EQ(ev.wait(1ms), ManualResetEvent::WaitResult::Timeout);
  ev.abandon();
  // Once abandoned, the event reports Failed, which a waiter can tell from a time-out.
  EXPECT_EQ(ev.wait(1s), ManualResetEvent::WaitResult::Failed);
}

TEST(ManualResetEvent, WakesWaiterOnAnotherThread) {
  ManualResetEvent ev("e");
  std::thread t([&] { ev.set(); });
  EXPECT_EQ(ev.wait(10s), ManualResetEvent::WaitResult::Signaled);
  t.join();
}

TEST(QueueUiDispatcher, RunBlockingRunsOnUiThreadAndWaits) {
  QueueUiDispatcher ui;
  std::atomic<bool> ranOnUi{false};
  std::atomic<bool> returned{false};
  WorkerThread w;
  w.start("Worker", [&] {
    ui.runBlocking([&] { ranOnUi = ui.isUiThread(); });
    returned = true;
  });
  // The worker is held in runBlocking() until this thread pumps, so calling join() first would
  // wait for ever.
  EXPECT_TRUE(ui.pumpUntil([&] { return returned.load(); }, 10s));
  w.join();
  EXPECT_TRUE(ranOnUi);
}

TEST(WorkerThread, TerminateRequestEndsBody) {
  WorkerThread w;
  std::atomic<int> loops{0};
  w.start("MonitorThread", [&] {
    while (!w.terminated()) {
      loops++;
      std::this_thread::sleep_for(1ms);
    }
  });
  while (loops.load() == 0) std::this_thread::yield();
  // This is only a request: the body ends because its loop asks terminated().
  w.terminate();
  w.join();
  EXPECT_FALSE(w.running());
  EXPECT_EQ(w.name(), "MonitorThread");
}
