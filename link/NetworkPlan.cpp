/*
 * Decides which radios of a network can be changed over the air and in what sequence, from the
 * data of the last poll alone; nothing is sent. pathOf climbs from a radio to the master and gives
 * either a depth or a reason, and planNetworkChange sorts by the one and lists the other.
 * explainFirstGeneration then rewords reasons in a finished plan.
 */
#include "link/NetworkPlan.h"

#include <algorithm>
#include <map>
#include <set>

#include "radio/RadioTypes.h"

namespace z70 {

namespace plantext {
std::string behindUnknown(int32_t parentId) {
  return "behind radio " + std::to_string(parentId) + ", which the project does not hold";
}
std::string behindUnreachable(int32_t parentId) {
  return "behind radio " + std::to_string(parentId) + ", which is not reachable";
}
}  // namespace plantext

namespace {

// A radio's distance from the master along its parents (1: attached to the master), or why
// there is no path.
struct Tpath {
  int depth = 0;
  std::string problem;
};

Tpath pathOf(int32_t masterId, const TplanRadio& radio,
             const std::map<int32_t, const TplanRadio*>& byId) {
  if (!radio.answered) return {0, plantext::kNoAnswer};
  // Starting with the radio itself catches one that names itself as parent; each further round
  // adds a new ID or returns, so the climb ends.
  std::set<int32_t> seen{radio.radioId};
  std::optional<int32_t> parent = radio.parent;
  // With master 1, repeater 5 under it and radio 9 under 5, radio 9 meets 5 at depth 1 and the
  // master at depth 2.
  for (int depth = 1;; ++depth) {
    if (!parent || *parent < 0 || *parent > 253) return {0, plantext::kNoPath};
    if (*parent == masterId) return {depth, {}};
    if (!seen.insert(*parent).second) return {0, plantext::kNoPath};  // a loop names no path
    auto it = byId.find(*parent);
    if (it == byId.end()) return {0, plantext::behindUnknown(*parent)};
    const TplanRadio& up = *it->second;
    // Only a repeater passes the traffic of other radios on.
    if (!up.isRepeater) return {0, plantext::kNoPath};
    if (!up.answered) return {0, plantext::behindUnreachable(*parent)};
    parent = up.parent;
  }
}

}  // namespace

TnetworkPlan planNetworkChange(int32_t masterId, const std::vector<TplanRadio>& radios) {
  std::map<int32_t, const TplanRadio*> byId;
  // emplace keeps the first entry of a repeated ID. The pointers lead into radios, which must stay
  // unchanged while byId is in use.
  for (const TplanRadio& r : radios) byId.emplace(r.radioId, &r);

  struct Tplaced {
    int32_t radioId;
    int depth;
  };
  std::vector<Tplaced> placed;
  std::vector<int32_t> roamers;
  TnetworkPlan plan;
  int deepest = 0;
  for (const auto& [id, radio] : byId) {
    if (id == masterId) continue;
    const Tpath path = pathOf(masterId, *radio, byId);
    if (!path.problem.empty()) {
      plan.byHand.push_back({id, path.problem});
      continue;
    }
    if (radio->roaming && !radio->isRepeater) {
      roamers.push_back(id);
      continue;
    }
    placed.push_back({id, path.depth});
    deepest = std::max(deepest, path.depth);
  }
  // With deepest 2 the roamers get 3, ahead of every repeater placed.
  for (int32_t id : roamers) placed.push_back({id, deepest + 1});
  // Farthest first; a repeater's radios are deeper than the repeater, so they come before it.
  std::stable_sort(placed.begin(), placed.end(), [](const Tplaced& a, const Tplaced& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.radioId < b.radioId;
  });
  for (const Tplaced& p : placed) plan.order.push_back(p.radioId);
  plan.order.push_back(masterId);
  return plan;
}

void explainFirstGeneration(TnetworkPlan& plan, const std::map<int32_t, int32_t>& types) {
  for (TbyHand& b : plan.byHand) {
    const auto type = types.find(b.radioId);
    // The reason is matched by its text, so a radio behind a silent one keeps its own reason.
    if (b.reason == plantext::kNoAnswer && type != types.end() && type->second == rtV1)
      b.reason = plantext::kFirstGeneration;
  }
}

}  // namespace z70
