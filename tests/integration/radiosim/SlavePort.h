#pragma once

#include <termios.h>

#include <string>

namespace z70::radiosim {

// The program's side of the simulated COM port, for tests: the slave of the pseudo-terminal
// opened and configured with termios as a serial device would be.
class SlavePort {
 public:
  explicit SlavePort(const std::string& path);
  ~SlavePort();
  SlavePort(const SlavePort&) = delete;
  SlavePort& operator=(const SlavePort&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool configure(speed_t speed, bool twoStopBits = false);
  bool send(const std::string& text);
  // Reads until `lines` CR LF terminated lines have arrived (or 10 s passed); returns the bytes.
  std::string readLines(int lines);
  // Reads until at least one byte has arrived, then whatever follows within 200 ms.
  std::string readSome();
  // True when the other side has gone away (hang-up seen) within 10 s.
  bool waitHangUp();
  void close();

 private:
  int fd_ = -1;
};

}  // namespace z70::radiosim
