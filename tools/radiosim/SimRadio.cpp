/*
 * Holds one radio's registers and the settings it derives from them, and parses the texts that
 * describe its faults and delays. Values in effect and stored values live in two maps: write and
 * preset change the first, save copies it to the second, and reset copies the second back. Reset
 * also takes a snapshot of the serial, group and parent settings, which listensTo and the
 * accessors use in place of the live registers. Such a setting therefore needs save and then reset
 * to act; reset alone discards it.
 */
#include "tools/radiosim/SimRadio.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "tools/radiosim/RegisterCatalogue.h"

namespace z70::radiosim {

namespace {

std::optional<int> toInt(std::string_view t) {
  int v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<Fault> parseFault(std::string_view t) {
  if (t == "none") return Fault::None;
  if (t == "silent") return Fault::Silent;
  if (t == "garbage") return Fault::Garbage;
  if (t == "error") return Fault::Error;
  if (t == "noterm") return Fault::NoTerm;
  if (t == "slow") return Fault::Slow;
  return std::nullopt;
}

std::optional<Mismatch> parseMismatch(std::string_view t) {
  if (t == "silent") return Mismatch::Silent;
  if (t == "garbage") return Mismatch::Garbage;
  return std::nullopt;
}

std::optional<Dropout> parseDropout(std::string_view t) {
  // Splitting at the first colon makes "1:2:3" fail, because "2:3" is no number. With "3:2", dials
  // 3 and 4 are silent.
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto from = toInt(t.substr(0, colon));
  auto count = toInt(t.substr(colon + 1));
  if (!from || !count || *from < 1 || *count < 0) return std::nullopt;
  return Dropout{*from, *count};
}

std::optional<Jitter> parseJitter(std::string_view t) {
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto lo = toInt(t.substr(0, colon));
  auto hi = toInt(t.substr(colon + 1));
  // Up to a minute: beyond that no link waits anyway.
  if (!lo || !hi || *lo < 0 || *hi < *lo || *hi > 60000) return std::nullopt;
  return Jitter{*lo, *hi};
}

const char* faultName(Fault f) {
  switch (f) {
    case Fault::None:
      return "none";
    case Fault::Silent:
      return "silent";
    case Fault::Garbage:
      return "garbage";
    case Fault::Error:
      return "error";
    case Fault::NoTerm:
      return "noterm";
    case Fault::Slow:
      return "slow";
  }
  return "none";
}

SimRadio::SimRadio(int slot, int type) : slot_(slot), type_(type), ident_(defaultIdent(type)) {
  for (const RegisterDef& d : registersOf(type)) current_[d.number] = d.factory;
  current_[1] = std::to_string(slot);
  // Must come before reset, which copies stored_ over current_; with stored_ still empty, the at()
  // calls there would throw.
  stored_ = current_;
  reset();
}

int SimRadio::id() const {
  return airId_ ? *airId_ : toInt(current_.at(1)).value_or(-1);
}

bool SimRadio::isMaster() const {
  // Reads the live register, so a written role counts at once, before a restart.
  return current_.at(3) == "MSTR";
}

bool SimRadio::isRepeater() const {
  return current_.at(3) == "RPTR";
}

bool SimRadio::has(int reg) const {
  return current_.count(reg) != 0;
}

std::optional<std::string> SimRadio::value(int reg) const {
  auto it = current_.find(reg);
  if (it == current_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> SimRadio::read(int reg, std::mt19937& rng,
                                          const StatusOffsets& drifted) const {
  auto v = value(reg);
  if (!v) return v;
  if (reg == 10 && isMaster()) return std::string("-151");  // a master listens to no one
  const RegisterDef* d = findRegister(type_, reg);
  if (!d || !d->status) return v;
  std::uniform_int_distribution<int> wobble(-2, 2);
  if (reg == 10) {
    auto base = toInt(*v);
    if (!base || *base <= -151) return v;
    if (drift.rssiDb <= 0) return std::to_string(*base + wobble(rng));
    auto inRange = [](int dbm) { return std::clamp(dbm, kRssiWeakest, kRssiStrongest); };
    // The inner clamp holds the drifted base at the limit, so the wobble still shows there; the
    // outer one keeps the wobble from crossing it.
    return std::to_string(inRange(inRange(*base + drifted.rssiDb) + wobble(rng)));
  }
  if (reg == 16) {
    // Volts with one decimal: "13.8"; varies by a tenth or two.
    double volts = 0;
    if (std::sscanf(v->c_str(), "%lf", &volts) != 1) return v;
    if (drift.sagVoltsPerMin > 0) {
      // The min leaves a base already under the floor where it is; without it, max would lift such
      // a supply up to the floor.
      volts = std::max(volts + drifted.volts, std::min(volts, kSagFloorVolts));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", volts + wobble(rng) / 10.0);
    return std::string(text);
  }
  // Register 17 is the one status register left at this point; without drift a base of 24 reads as
  // 23 to 25.
  auto base = toInt(*v);
  if (!base) return v;
  std::uniform_int_distribution<int> degree(-1, 1);
  return std::to_string(*base + drifted.degrees + degree(rng));
}

bool SimRadio::write(int reg, std::string_view text) {
  const RegisterDef* d = findRegister(type_, reg);
  if (!d || !d->writable || !d->accept) return false;
  auto word = d->accept(text);
  if (!word) return false;
  // As on the radio, a new ID is heard over the air only after the radio restarts: the link
  // that wrote it goes on talking to it under the old one.
  if (reg == 1 && !airId_) airId_ = id();
  current_[reg] = *word;
  return true;
}

bool SimRadio::preset(int reg, std::string_view text) {
  const RegisterDef* d = findRegister(type_, reg);
  if (!d) return false;
  // Registers that cannot be written take any text but an empty one, unchecked. On type 2 register
  // 12 is writable, so it goes through write and must be 0 to 255.
  if (!d->writable || !d->accept) {
    if (text.empty()) return false;
    current_[reg] = std::string(text);
    return true;
  }
  return write(reg, text);
}

void SimRadio::save() {
  stored_ = current_;
}

void SimRadio::reset() {
  current_ = stored_;
  airId_.reset();
  serial_.baud = toInt(current_.at(20)).value_or(9600);
  serial_.stopBits = toInt(current_.at(22)).value_or(1);
  auto bits = current_.find(21);
  frame_.dataBits = bits == current_.end() ? 8 : toInt(bits->second).value_or(8);
  auto parity = current_.find(23);
  frame_.parity = parity == current_.end() || parity->second.empty() ? 'N' : parity->second[0];
  // On type 2 register 6 is a yes/no setting and the band sits in 7.
  const int bandRegister = type_ == 2 ? 7 : 6;
  airGroup_ = AirGroup{current_.at(0), current_.at(2), current_.at(bandRegister)};
  airParent_.reset();
  if (auto parent = current_.find(12); parent != current_.end()) {
    // 255 means attached to none, so it leaves the parent empty, as does text that is not a
    // number.
    if (auto id = toInt(parent->second); id && *id >= 0 && *id <= 254) airParent_ = *id;
  }
}

bool SimRadio::listensTo(const SerialSettings& port) const {
  // Compares with the snapshot from reset, so after a write to register 20 the old baud rate still
  // matches until the radio restarts.
  return port.baud == serial_.baud && port.stopBits == serial_.stopBits &&
         (port.dataBits == 0 || port.dataBits == frame_.dataBits) &&
         (port.parity == 0 || port.parity == frame_.parity);
}

}  // namespace z70::radiosim
