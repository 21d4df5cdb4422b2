#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace z70::test {

// A server or client program a test runs (mosquitto, mosquitto_sub, prometheus), its output in
// a file; killed at the end.
class Daemon {
 public:
  Daemon(std::vector<std::string> argv, std::filesystem::path output);
  ~Daemon();
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  void start();
  void stop(int sig);
  std::string output() const;

 private:
  std::vector<std::string> argv_;
  std::filesystem::path output_;
  int pid_ = -1;
};

// Whether something accepts TCP connections on the loopback port.
bool accepting(int port);

// Debian's mosquitto on the loopback port with a configuration of its own (anonymous, no
// persistence) written to dir, its log there too; waits until it listens (null when it never
// did).
std::unique_ptr<Daemon> startMosquitto(int port, const std::filesystem::path& dir);

}  // namespace z70::test
