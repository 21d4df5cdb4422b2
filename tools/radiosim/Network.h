#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/radiosim/SimRadio.h"

namespace z70::radiosim {

// The radios the simulator stands in for: the local radio on the port and the remote radios it
// reaches over the air, in the order of their slots.
class Network {
 public:
  Network() = default;
  Network(Network&&) = default;
  Network& operator=(Network&&) = default;

  // The built-in demo network (the same as demo-network.ini).
  static Network demo();
  // Reads a network file; nullopt with a message in *error when it is not valid.
  static std::optional<Network> load(const std::filesystem::path& file, std::string* error);

  // Adds a factory-fresh radio (replacing one of the same slot) and returns it.
  SimRadio& add(int slot, int type);
  void setLocalSlot(int slot) { localSlot_ = slot; }
  int localSlot() const { return localSlot_; }

  // Radios hear the master only within its group (Group ID, Security ID, RF band; see
  // RadioSim): set by "groups=yes" in [Local] and in the demo. Off, every radio hears the
  // master whatever its group, as in network files written before groups were modelled.
  bool groupsApart = false;

  SimRadio* local();
  const SimRadio* local() const;
  SimRadio* bySlot(int slot);
  const SimRadio* bySlot(int slot) const;
  // The first radio other than the local one that answers to this radio ID (its own or its
  // alias).
  SimRadio* remoteById(int id);
  const std::vector<std::unique_ptr<SimRadio>>& radios() const { return radios_; }

  // INI text: "[Radio " slot "]" per radio, keys "S" n in ascending order, holding the values
  // in effect (written values show even when they were not stored with AT&W). Status registers
  // give their base value.
  std::string dumpText() const;
  bool writeDump(const std::filesystem::path& file) const;

 private:
  std::vector<std::unique_ptr<SimRadio>> radios_;
  int localSlot_ = 0;
};

}  // namespace z70::radiosim
