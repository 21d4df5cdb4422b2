#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z70 {

// One radio of a monitoring run's group tree: its ID, its name as the tree showed it and how
// deep it hung (0: a root, 1: below a master, 2: below a repeater below a master, ...), and
// the radio it hung under (none for a root): the path a network change must keep open.
struct TrunTreeNode {
  int32_t radioId = 0;
  std::string name;
  int depth = 0;
  std::optional<int32_t> parentId = std::nullopt;
  bool operator==(const TrunTreeNode&) const = default;
};

// The group tree of a monitoring run as the window showed it at the run's last poll: which
// radio hung under which master or repeater. Kept as a value after the run, when the window's
// tree is gone, for the site report. Plain value; any thread.
struct TrunTree {
  int64_t polledAtMs = 0;  // the run's last poll, ms since the epoch (UTC)
  // Drawing order: a node, then the nodes below it, siblings as the tree sorted them.
  std::vector<TrunTreeNode> nodes;
};

}  // namespace z70
