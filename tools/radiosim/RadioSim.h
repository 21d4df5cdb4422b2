#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "tools/radiosim/Network.h"
#include "tools/radiosim/StatusDrift.h"

namespace z70::radiosim {

// What the radio sends for one command: the bytes for the wire (reply lines with CR LF, or the
// bytes of a fault), the reply lines themselves, and how long it thinks before it answers.
struct Reply {
  std::string wire;
  std::vector<std::string> lines;
  int delayMs = 0;
  bool empty() const { return wire.empty(); }
};

// The command interpreter of the local radio and of the remote radios it reaches. It sees the
// port's text and settings and knows nothing of pseudo-terminals, so tests drive it with
// strings. Thread-safe: the port loop and a test may use it at the same time.
class RadioSim {
 public:
  struct Options {
    int replyDelayMs = 0;    // added before every reply
    unsigned seed = 1;       // status register variation and drift, garbage bytes
    int slowDelayMs = 3000;  // fault "slow": longer than the program's 2500 ms time-out
    // The time drift follows (its steady clock, from the simulator's start); null: the system's.
    // Must outlive the simulator.
    const Clock* clock = nullptr;
  };
  using LogSink = std::function<void(const std::string&)>;

  explicit RadioSim(Network network);
  RadioSim(Network network, Options options);

  // One log line per event: "< " command, "> " reply line, "= " change of context, and "! " for
  // what the radio did not act on (serial settings mismatch, garbage, a silent remote).
  void setLog(LogSink sink);

  // Bytes from the port. Commands end with CR; LF is ignored. Returns the replies of the
  // commands these bytes completed, in order (a command that gets no answer gives none).
  std::vector<Reply> receive(std::string_view bytes, const SerialSettings& port);
  // One command, without its CR.
  Reply command(std::string_view line, const SerialSettings& port);

  // From the next time the radio on the port gets this command (any letter case), it has the
  // fault for that many commands, that one included (-1: until the fault is changed).
  void faultFrom(std::string_view command, Fault fault, int count);

  bool inDataMode() const;
  // The radio ID dialled with ATD that commands go to; nullopt while talking to the local radio.
  std::optional<int> remoteId() const;

  // Access to the radios, under the simulator's lock.
  void withNetwork(const std::function<void(Network&)>& fn);
  std::optional<std::string> registerValue(int slot, int reg) const;
  std::string dumpText() const;
  bool writeDump(const std::filesystem::path& file) const;

 private:
  Reply handle(std::string_view line, const SerialSettings& port);
  Reply handleCommand(std::string_view line, const SerialSettings& port);
  std::vector<std::string> execute(SimRadio& radio, std::string_view line, bool local);
  Reply answer(std::vector<std::string> lines, std::initializer_list<const SimRadio*> via);
  Reply faulty(const SimRadio& radio);
  Reply garbage();
  void log(const std::string& line);
  // Why a remote radio cannot hear the local master over the air: it, or a repeater on its
  // path, runs with other group settings. Empty when it can.
  std::string outOfGroup(const SimRadio& remote) const;
  // "ATD" id went out: counts the dial of the radio it names and notes whether it has dropped
  // out.
  void noteDial(int id);
  // The drift of a radio's status readings at this moment.
  StatusOffsets driftOf(const SimRadio& radio);

  mutable std::mutex mutex_;
  Network network_;
  Options options_;
  LogSink log_;
  std::mt19937 rng_;
  SystemClock systemClock_;
  const Clock& clock_;
  std::chrono::steady_clock::time_point start_;
  std::map<int, StatusDrift> drifts_;  // by slot, made on a radio's first status read
  std::string pending_;                // bytes of the command not yet ended by CR
  bool dataMode_ = true;
  std::optional<int> remote_;  // radio ID dialled with ATD
  // Dials so far of each remote radio (by slot), and whether the one dialled now has dropped
  // out (Dropout).
  std::map<int, int> dials_;
  bool remoteDroppedOut_ = false;
  struct FaultTrigger {
    std::string command;
    Fault fault = Fault::None;
    int count = 0;
  };
  std::optional<FaultTrigger> trigger_;
  int faultLeft_ = 0;  // commands the triggered fault still lasts; negative: for good
  Fault faultBefore_ = Fault::None;
};

}  // namespace z70::radiosim
