#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "radio/ParmControls.h"
#include "radio/ParmNumbers.h"
#include "radio/ParmPanel.h"

namespace z70 {

// The parameter set of the radio the panel shows: the panel's controls, the twelve blocked
// frequencies and the I/O expansion settings, with the commands around the panel.
struct TradioParms {
  explicit TradioParms(TparmPanel& panel) : c(panel) {}
  TradioParms(const TradioParms&) = delete;
  TradioParms& operator=(const TradioParms&) = delete;

  TparmPanel& c;
  TioExpansionControls io;
  TparmCommands commands;
  // Blocked frequencies 1 to 12 (registers 30 to 41), in MHz with one decimal ("902.7"),
  // empty for an unused slot.
  std::array<std::string, blockedFrequencyCount> blockedValues{};
  // Set once the values came from the project or from a radio, so the project's keys are not
  // read over them again.
  bool blockedLoaded = false;

  // The radio type selector shows fewer types than there are: a type beyond its last entry
  // selects the last entry, anything below -1 selects none.
  void setRadioTypePosition(int32_t type);
};

}  // namespace z70
