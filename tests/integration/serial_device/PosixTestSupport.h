/*
 * Gives the tests a scratch folder and a pseudo-terminal, each cleaned up by its owner's
 * destructor and therefore not copyable. The device under test opens the slave path while the test
 * writes and reads raw bytes on the master; closing the master early plays an unplugged device.
 * Failures during setup throw, so a test does not run on half-made support.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace z70::test {

// A folder under the temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "z70-serial-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string, and the real path is known
    // only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A pseudo-terminal: the test keeps the master side (the "radio"), the device under test opens
// the slave.
class PtyPair {
 public:
  PtyPair() {
    // O_NOCTTY keeps the terminal from becoming the test's controlling one. O_CLOEXEC keeps an
    // exec'd child from holding the master open, which would delay the hangup closeMaster() is
    // meant to cause.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname");
    slave_ = name;
  }
  ~PtyPair() { closeMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  const std::string& slavePath() const { return slave_; }
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    // Makes a second call, such as the destructor's, do nothing instead of closing a descriptor
    // number that may be in use again.
    master_ = -1;
  }

  void writeAll(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // May take only part of the bytes, and blocks while the terminal's buffer is full, so a
      // large payload needs someone reading the slave meanwhile.
      ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("write to master failed");
      done += static_cast<std::size_t>(n);
    }
  }

  // Reads from the master until `count` bytes came or the time ran out.
  std::string read(std::size_t count, std::chrono::milliseconds timeout) const {
    std::string got;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (got.size() < count) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{master_, POLLIN, 0};
      // A timeout or an interrupted poll goes back to the loop, which works out the time left and
      // ends there.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      // Never takes more than was asked for; further bytes stay in the terminal for the next call.
      ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - got.size()));
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slave_;
};

}  // namespace z70::test
