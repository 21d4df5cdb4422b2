#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace z70 {

// One register reply of a poll, as the radio gave it.
struct TpollValue {
  int32_t parmNo = 0;
  std::string text;
};

// One monitoring poll of a radio as the link saw it: made by the monitor thread when the poll
// has ended (answered or not) and handed to the window with markPolledRadio.
struct TpollRecord {
  // The ID dialled: the project entry the poll was for.
  int32_t radioId = -1;
  bool answered = false;
  // The radio answered, but as a type no poll can read (first generation): not a miss.
  bool cannotBeMonitored = false;
  // Why the poll failed; empty when it was answered.
  std::string problem;
  // When "ATD" went out.
  std::chrono::system_clock::time_point time{};
  // From "ATD" going out to the last register reply coming in; -1 when not answered.
  int32_t responseMs = -1;
  // The radio's learned reply time-out after this poll in milliseconds; -1 while it has
  // answered nothing yet (the fixed time-out applies).
  int32_t timeoutMs = -1;
  // The register replies in the order they came (a failed poll may hold some).
  std::vector<TpollValue> values;

  // The reply text of a parameter; empty when the poll brought none.
  std::string valueOf(int32_t parmNo) const {
    for (const TpollValue& v : values)
      if (v.parmNo == parmNo) return v.text;
    return {};
  }
};

}  // namespace z70
