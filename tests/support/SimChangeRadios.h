#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/NetworkChange.h"
#include "radio/ParmNumbers.h"
#include "tools/radiosim/RadioSim.h"

namespace z70::test {

// A network change's radio calls spoken to the in-process simulator as plain commands through
// its local master. Only the registers named travel (by default the group registers: Group ID,
// Security ID, RF band); a write sends every setting of its snapshot. Test thread only.
class SimChangeRadios : public TchangeRadios {
 public:
  explicit SimChangeRadios(radiosim::RadioSim& sim,
                           std::vector<int32_t> registers = {pnGroupID, pnSecurityID, pnRfBand})
      : sim_(sim), registers_(std::move(registers)) {}

  std::optional<TradioSettings> read(int32_t id) override {
    if (!dial(id)) return std::nullopt;
    TradioSettings s;
    for (int32_t parm : registers_) {
      auto r = sim_.command("ATS" + std::to_string(parm) + "?", kSerial);
      if (r.lines.size() != 2) return std::nullopt;
      s.set(parm, r.lines[0]);
    }
    return s;
  }
  bool write(int32_t id, const TradioSettings& snapshot) override {
    if (!dial(id)) return false;
    for (const auto& [parm, text] : snapshot.texts()) {
      written.push_back(id);
      if (id == ignoresWrites) continue;
      if (command("ATS" + std::to_string(parm) + "=" + text) != "OK") return false;
    }
    return true;
  }
  bool store(int32_t id) override {
    stored.push_back(id);
    if (!dial(id) || command("AT&W") != "OK") return false;
    sim_.command("AT&R", kSerial);
    return id != unconfirmedStore;
  }
  bool discard(int32_t id) override {
    discarded.push_back(id);
    if (!dial(id)) return false;
    sim_.command("AT&R", kSerial);
    return true;
  }
  std::map<int32_t, bool> poll(const std::vector<int32_t>& ids) override {
    std::map<int32_t, bool> answered;
    for (int32_t id : ids) answered[id] = dial(id);
    return answered;
  }

  std::string linkFault() override { return portFault; }

  std::vector<int32_t> written, stored, discarded;
  std::string portFault;          // what linkFault says: the port failed
  int32_t unconfirmedStore = -1;  // this radio's store takes place but reports a failure
  int32_t ignoresWrites = -1;     // this radio acknowledges writes but keeps its values

 private:
  static constexpr radiosim::SerialSettings kSerial{9600, 1};

  std::string command(const std::string& c) {
    auto r = sim_.command(c, kSerial);
    return r.lines.empty() ? "" : r.lines.back();
  }
  // Reaches the radio and checks that it answers.
  bool dial(int32_t id) {
    sim_.command("+++", kSerial);
    if (command("ATD" + std::to_string(id)) != "OK") return false;
    return command("ATI") == "OK";
  }
  radiosim::RadioSim& sim_;
  std::vector<int32_t> registers_;
};

}  // namespace z70::test
