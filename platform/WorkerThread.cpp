/*
 * Runs one function on a named thread; the destructor calls terminate() and then waits for that
 * function to return.
 */
#include "platform/WorkerThread.h"

#include <pthread.h>

namespace z70 {

WorkerThread::~WorkerThread() {
  terminate();
  join();
}

void WorkerThread::start(std::string name, std::function<void()> body) {
  name_ = std::move(name);
  terminated_.store(false);
  running_.store(true);
  thread_ = std::thread([this, body = std::move(body)] {
    // Linux refuses thread names longer than 15 characters.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    body();
    running_.store(false);
  });
}

void WorkerThread::join() {
  // A thread that joined itself would wait for its own end.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace z70
