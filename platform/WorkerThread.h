#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace z70 {

// A named thread whose body polls terminated() to end. Joins on destruction.
class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // name is what debuggers show (at most 15 characters on Linux).
  void start(std::string name, std::function<void()> body);
  void terminate() { terminated_.store(true); }
  bool terminated() const { return terminated_.load(); }
  bool running() const { return running_.load(); }
  void join();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> running_{false};
};

}  // namespace z70
