#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "tools/radiosim/RadioSim.h"

namespace z70::radiosim {

// Owns the master side of a pseudo-terminal, publishes its slave as a COM port (a symlink
// COMn in a folder) and runs the radios of a RadioSim on it, on a thread of its own. It watches
// the serial settings the program puts on the slave, so that the radio answers only when they
// match its own.
class PtyServer {
 public:
  struct Options {
    std::filesystem::path comDir;  // empty: the port is not published
    std::string comName = "COM1";
    bool wireSpeed = false;  // send each byte after its time on the wire (10 bits)
    // Lines per second of unsolicited traffic while flooding (a radio left in data mode that
    // forwards the network's traffic); 0: kDefaultFloodRate.
    int floodRate = 0;
    bool floodAtStart = false;
  };
  static constexpr int kDefaultFloodRate = 2000;

  PtyServer(RadioSim& sim, Options options);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Opens the pseudo-terminal, publishes it and starts serving. False with a message in *error.
  bool start(std::string* error);
  // Ends serving, closes the port and removes the symlink. Safe to call more than once.
  void stop();
  // The port vanishes under the program at once: the master closes mid-conversation.
  void vanish();
  // Starts or stops the flood of complete lines ("FLOOD n ..."), sent between the replies.
  void setFlooding(bool on);
  bool flooding() const { return flooding_; }
  // Flood lines sent so far.
  long floodLines() const { return floodLines_; }

  const std::string& slavePath() const { return slavePath_; }
  // The published symlink; empty when none.
  const std::filesystem::path& linkPath() const { return linkPath_; }
  // The settings the program last put on the port.
  SerialSettings portSettings() const;
  bool running() const { return thread_.joinable(); }

 private:
  void loop();
  SerialSettings readSettings();
  // Waits ms milliseconds; true when a stop came meanwhile.
  bool waitOrStop(int ms);
  void send(const std::string& bytes);
  void floodLoop();
  bool writeSome(const char* data, std::size_t size);
  void shutdown();

  RadioSim& sim_;
  Options options_;
  int master_ = -1;
  int slaveKeep_ = -1;  // keeps the slave alive while the program reopens it; never read
  int wake_[2] = {-1, -1};
  std::string slavePath_;
  std::filesystem::path linkPath_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> baud_{9600};
  std::atomic<int> stopBits_{1};
  std::thread thread_;
  std::thread floodThread_;
  std::mutex sendMutex_;  // one line at a time on the wire: replies and flood do not interleave
  std::atomic<bool> flooding_{false};
  std::atomic<long> floodLines_{0};
};

}  // namespace z70::radiosim
