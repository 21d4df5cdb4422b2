#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace z70 {

// One radio of a project as the plan of a network change sees it: its role from the project
// and its place in the group tree of the last poll.
struct TplanRadio {
  int32_t radioId = 0;
  bool isRepeater = false;
  // A roaming radio may hang under any master or repeater by the time it is changed.
  bool roaming = false;
  bool answered = false;  // answered the last poll
  // The master or repeater it was attached to at the last poll (register 12); none when it
  // named no radio.
  std::optional<int32_t> parent;
  bool operator==(const TplanRadio&) const = default;
};

// A radio the change cannot reach over the air, and why.
struct TbyHand {
  int32_t radioId = 0;
  std::string reason;
  bool operator==(const TbyHand&) const = default;
};

// The order of a network change: no radio is cut off before it is changed. A changed radio
// hears only radios with the new settings, so it drops out until its whole path has them:
// radios farthest from the master go first, radios behind a repeater before the repeater,
// roaming radios before every repeater (they may hang under any), the master last.
struct TnetworkPlan {
  std::vector<int32_t> order;   // the master last
  std::vector<TbyHand> byHand;  // not reachable: to be changed by hand
  bool operator==(const TnetworkPlan&) const = default;
};

// Texts of the reasons a radio is left to be changed by hand.
namespace plantext {
inline constexpr const char* kNoAnswer = "did not answer the poll";
inline constexpr const char* kNoPath = "no known path to the master";
// A first generation radio takes no part in monitoring, so the change cannot reach it either.
inline constexpr const char* kFirstGeneration =
    "a first generation radio, not reachable while monitoring";
std::string behindUnknown(int32_t parentId);
std::string behindUnreachable(int32_t parentId);
}  // namespace plantext

// The plan for the radios of a project; masterId is the local master's radio ID (changed last
// whether the project lists it or not). Plain function; any thread.
TnetworkPlan planNetworkChange(int32_t masterId, const std::vector<TplanRadio>& radios);

// A radio of the first generation left silent is not blamed for it: its reason says it cannot
// be reached while monitoring. types: each radio's type as the project knows it.
void explainFirstGeneration(TnetworkPlan& plan, const std::map<int32_t, int32_t>& types);

}  // namespace z70
