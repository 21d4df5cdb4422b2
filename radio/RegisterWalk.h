#pragma once

#include <cstdint>
#include <string>

#include "radio/RegisterWalkState.h"

namespace z70 {

// Makes pregs[type] the current table when monitoring is off or a pending remote task runs,
// mregs[type] otherwise. A value that is no radio type leaves an empty table, so the walk
// yields nothing and no register translates.
void setListPointer(TregisterWalkState& state, int32_t type);

// Records the type of the radio that just identified itself (its radio-list entry and
// curRadioType) and makes its table current, so a transfer always follows the radio that
// actually answers, whatever type the request carried.
void setRadioType(TregisterWalkState& state, int32_t type);

// One step of the register walk over the current table. Uses the pending walk index while a
// pending task runs inside monitoring, the ordinary one otherwise. On "more" (true) regNo
// receives the register number in decimal and the index moves past it and, outside plain
// monitoring, past status and pseudo entries (never past the last entry). At the end it
// answers false; in monitoring the index then returns to 0 for the next radio.
bool getNextReg(TregisterWalkState& state, std::string& regNo);

// Parameter number of the first entry of the current table with this register number;
// -1 when the table has none.
int32_t regToParm(const TregisterWalkState& state, int32_t regNo);

}  // namespace z70
