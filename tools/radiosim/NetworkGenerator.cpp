/*
 * Writes the text of a network file for Network::load(), with radio 0 as the master and the
 * remotes numbered from 1. Radio IDs alone decide roles and types; the seeded generator supplies
 * only signal, voltage and temperature values. These are drawn in a fixed order, so an added or
 * moved draw changes the radios after it for the same seed.
 */
#include "tools/radiosim/NetworkGenerator.h"

#include <algorithm>
#include <random>

namespace z70::radiosim {

namespace {

// One group (ID 12, security ID 4711, RF band 2), repeaters allowed, as in the demo network.
std::string groupKeys(int type) {
  std::string s = "S0=12\nS2=4711\n";
  s += type == 2 ? "S5=YES\nS7=2\n" : "S4=YES\nS6=2\n";
  s += "S30=9027\nS31=9152\n";
  return s;
}

}  // namespace

std::string generateNetworkText(int remotes, unsigned seed) {
  remotes = std::clamp(remotes, 1, 254);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> rssi(-100, -55);
  std::uniform_int_distribution<int> decivolts(120, 139);
  std::uniform_int_distribution<int> degrees(18, 34);
  // One remote gives 0 repeaters, 2 give 1, 100 give 2, and 254 give 6.
  const int repeaters = remotes < 2 ? 0 : std::clamp(remotes / 40, 1, 6);

  std::string out = "; A network of " + std::to_string(remotes) +
                    " remote radios, made by radiosim --generate-network " +
                    std::to_string(remotes) + " --seed " + std::to_string(seed) + "\n\n";
  out += "[Local]\nid=0\n\n";
  out +=
      "[Radio 0]\ntype=0              ; the master on the port\nS3=MSTR\nS13=10\n" + groupKeys(0);

  int slaveIndex = 0;
  for (int id = 1; id <= remotes; ++id) {
    const bool repeater = id <= repeaters;
    // The test for 7 comes first: 21 is type 2, 9 is type 0 and 10 is type 1.
    const int type = repeater ? 1 : (id % 7 == 0 ? 2 : (id % 3 == 0 ? 0 : 1));
    std::string note;
    std::string keys;
    if (repeater) {
      note = "repeater";
      keys += "S3=RPTR\nS12=0\n";
    } else if (type == 2) {
      note = "first generation slave, bound to master 0";
      keys += "S8=NO\nS12=0\n";
    } else {
      // Every second slave reaches the master through a repeater (register 12 names it; its
      // master, register 8, stays 0).
      const int via = repeaters > 0 && slaveIndex % 2 == 1 ? (slaveIndex / 2) % repeaters + 1 : 0;
      note = via ? "slave behind repeater " + std::to_string(via) : "slave";
      keys += "S12=" + std::to_string(via) + "\n";
      ++slaveIndex;
    }
    keys += "S10=" + std::to_string(rssi(rng)) + "\n";
    std::string drift = "rssi-drift=6\n";
    if (type != 2) {
      const int dv = decivolts(rng);
      // Drawn in tenths to keep one exact decimal: 127 becomes "12.7".
      keys += "S16=" + std::to_string(dv / 10) + "." + std::to_string(dv % 10) + "\n";
      keys += "S17=" + std::to_string(degrees(rng)) + "\n";
      drift += "temp-drift=2\n";
      // Radio 175 does not sag: it is also a multiple of 7, so it has type 2 and never gets here.
      if (!repeater && id % 25 == 0) {
        drift += "sag=0.05/min\n";
        note += ", supply sagging";
      }
    }
    out += "\n[Radio " + std::to_string(id) + "]\ntype=" + std::to_string(type) +
           "              ; " + note + "\n" + drift + keys + groupKeys(type);
  }
  return out;
}

}  // namespace z70::radiosim
