#pragma once

#include <string>

namespace z70::radiosim {

// The text of a network file with a master and `remotes` remote radios (1 to 254), for
// benchmarks and long runs: the master on the port as radio 0, a few repeaters after it (one per
// 40 remotes, at least one from two remotes on, at most six), then slaves of all three types.
// Every second slave of type 0 or 1 is attached to a repeater. Every remote radio's RSSI drifts
// (6 dB) and so does the temperature of those that report one (2 degrees); slaves whose ID is a
// multiple of 25 and that report a supply voltage sag by 0.05 V a minute. Base values and the
// mix come from the seed; the same arguments give the same text. Every radio is reachable.
std::string generateNetworkText(int remotes, unsigned seed);

}  // namespace z70::radiosim
