#pragma once

#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "tools/radiosim/StatusDrift.h"

namespace z70::radiosim {

// The settings of the serial port that the program must match for the local radio to listen.
// Data bits and parity cannot be seen through a pseudo-terminal; they count only where the
// port carries them (RFC 2217): 0 means not seen.
struct SerialSettings {
  int baud = 9600;
  int stopBits = 1;
  int dataBits = 0;  // 7 or 8; 0: not seen
  char parity = 0;   // 'N', 'E' or 'O'; 0: not seen
  bool operator==(const SerialSettings&) const = default;
};

// The character frame of a radio's port: data bits and parity (registers 21 and 23).
struct SerialFrame {
  int dataBits = 8;
  char parity = 'N';
  bool operator==(const SerialFrame&) const = default;
};

enum class Fault { None, Silent, Garbage, Error, NoTerm, Slow };

// What a radio must share with another to hear it over the air: Group ID (S0), Security ID
// (S2) and RF band (S6; S7 on a first generation radio). Taken at power-up and each AT&R, so a
// written value takes effect only after the radio restarts.
struct AirGroup {
  std::string group;
  std::string security;
  std::string band;
  bool operator==(const AirGroup&) const = default;
};

// A radio that drops out for a while: from its from-th dial on ("ATD" naming it, counted from
// 1), count dials find it silent over the air; then it answers again. count 0: never.
struct Dropout {
  int from = 1;
  int count = 0;
  bool operator==(const Dropout&) const = default;
  // Whether the radio is silent on its n-th dial.
  bool silentOnDial(int n) const { return count > 0 && n >= from && n < from + count; }
};
std::optional<Dropout> parseDropout(std::string_view text);
// A reply delay drawn anew for every reply, uniformly from minMs to maxMs ("jitter=MIN:MAX"):
// a radio whose answers take a varying time over the air.
struct Jitter {
  int minMs = 0;
  int maxMs = 0;
  bool any() const { return maxMs > 0; }
};
std::optional<Jitter> parseJitter(std::string_view text);
enum class Mismatch { Silent, Garbage };

std::optional<Fault> parseFault(std::string_view text);
std::optional<Mismatch> parseMismatch(std::string_view text);
const char* faultName(Fault f);

// One simulated radio: its register file (values in effect and values stored by AT&W) and the
// behaviour the network file gives it.
class SimRadio {
 public:
  // slot: the radio's entry in the network ("Radio 5"); it also becomes its radio ID (S1).
  SimRadio(int slot, int type);

  int slot() const { return slot_; }
  int type() const { return type_; }
  // The radio ID it answers to over the air: the value of register 1 when it last restarted
  // (a written ID takes effect with AT&R, as the serial settings do).
  int id() const;
  bool isMaster() const;

  const std::string& ident() const { return ident_; }
  void setIdent(std::string ident) { ident_ = std::move(ident); }
  bool reachable = true;
  Dropout dropout;
  Mismatch mismatch = Mismatch::Silent;
  Fault fault = Fault::None;
  int delayMs = 0;  // added to every reply ("delay=MS", "delay-ms=MS")
  Jitter jitter;    // added to every reply on top of delayMs
  DriftSettings drift;
  // A second radio ID that "ATD" reaches it under; register 1 still reports its own. It stands
  // for a radio that a project keeps under another ID than the one it reports.
  std::optional<int> alias;
  // Reached over the air by "ATD" id: its own radio ID or its alias.
  bool answersTo(int id) const { return this->id() == id || alias == id; }

  // The serial settings the radio's port runs with: those of registers 20 and 22 at power-up
  // and after each AT&R, so a new baud rate takes effect only after it is stored and reset.
  SerialSettings serial() const { return serial_; }
  // Data bits and parity, taken at the same moments as serial().
  SerialFrame frame() const { return frame_; }
  // The group settings it runs with (see AirGroup).
  const AirGroup& airGroup() const { return airGroup_; }
  // The radio ID of the master or repeater it reaches the master through (register 12 at the
  // last restart); nullopt when it names none.
  std::optional<int> airParent() const { return airParent_; }
  bool isRepeater() const;
  // True when a port with these settings reaches the radio's UART intact.
  bool listensTo(const SerialSettings& port) const;

  bool has(int reg) const;
  // The value as "ATS" n "?" reports it; status registers vary a little on each read, around
  // their base value moved by drift (see DriftSettings; offsets of a radio without drift are
  // zero). A drifting RSSI stays within kRssiWeakest..kRssiStrongest, a sagging supply does not
  // fall below kSagFloorVolts.
  std::optional<std::string> read(int reg, std::mt19937& rng,
                                  const StatusOffsets& drifted = {}) const;
  // The value in effect, without variation (status registers give their base value).
  std::optional<std::string> value(int reg) const;
  // "ATS" n "=" v: false for an unknown or read-only register or an invalid value.
  bool write(int reg, std::string_view text);
  // Network file: like write, but status registers and register 12 take any text.
  bool preset(int reg, std::string_view text);
  // The values in effect become the stored ones (AT&W).
  void save();
  // Back to the stored values, serial settings taken from them (AT&R, power-up).
  void reset();
  const std::map<int, std::string>& values() const { return current_; }

 private:
  int slot_;
  int type_;
  std::string ident_;
  std::map<int, std::string> current_;
  // Set by a write of register 1 until the next reset: the ID still heard over the air.
  std::optional<int> airId_;
  std::map<int, std::string> stored_;
  SerialSettings serial_;
  SerialFrame frame_;
  AirGroup airGroup_;
  std::optional<int> airParent_;
};

}  // namespace z70::radiosim
