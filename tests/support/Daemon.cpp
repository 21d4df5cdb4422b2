/*
 * Forks a child on construction with its stdout and stderr appended to one file, then kills and
 * reaps it on destruction. After a stop, start runs the same arguments again and the new output
 * follows the old. startMosquitto builds on this, polling accepting until the broker takes a
 * connection.
 */
#include "tests/support/Daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace z70::test {

Daemon::Daemon(std::vector<std::string> argv, std::filesystem::path output)
    : argv_(std::move(argv)), output_(std::move(output)) {
  start();
}

Daemon::~Daemon() {
  stop(SIGKILL);
}

void Daemon::start() {
  pid_ = ::fork();
  if (pid_ == 0) {
    const int out = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> cargv;
    for (auto& a : argv_) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
}

void Daemon::stop(int sig) {
  // After a stop or a failed fork pid_ is -1, and kill with -1 would signal every process the user
  // may signal. This also makes the destructor's stop harmless after an explicit one.
  if (pid_ <= 0) return;
  ::kill(pid_, sig);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string Daemon::output() const {
  std::ifstream in(output_, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool accepting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

std::unique_ptr<Daemon> startMosquitto(int port, const std::filesystem::path& dir) {
  std::ofstream(dir / "mosquitto.conf") << "listener " << port << " 127.0.0.1\n"
                                        << "allow_anonymous true\npersistence false\n";
  auto d = std::make_unique<Daemon>(
      std::vector<std::string>{"mosquitto", "-c", (dir / "mosquitto.conf").string()},
      dir / "mosquitto.log");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The deadline is checked only after a refused connection, about every 50 ms. Returning null
  // destroys d, which kills the broker.
  while (!accepting(port)) {
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return d;
}

}  // namespace z70::test
