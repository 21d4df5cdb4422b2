#include "radio/RegisterTables.h"

namespace z70 {

namespace {

// The radio ID must come right after the pseudo entry: a transfer files every later value
// under the ID that register 1 reported.
template <typename Table>
constexpr bool radioIdFirst(const Table& table, int32_t first) {
  return table.size() > static_cast<size_t>(first) && table[first].regNo == 1;
}

constexpr bool pseudoEntryFirst(std::span<const TsRegEntry> table) {
  return !table.empty() && table[0].regNo == identPseudoReg && table[0].parmNo == identPseudoReg;
}

}  // namespace

static_assert(pregs[rtIoExpansion].size() == 42);
static_assert(pregs[rtV2].size() == 34);
static_assert(pregs[rtV1].size() == 33);
static_assert(pseudoEntryFirst(pregs[rtIoExpansion]) && pseudoEntryFirst(pregs[rtV2]) &&
              pseudoEntryFirst(pregs[rtV1]));
static_assert(radioIdFirst(pregs[rtIoExpansion], 1) && radioIdFirst(pregs[rtV2], 1) &&
              radioIdFirst(pregs[rtV1], 1));
static_assert(radioIdFirst(mregs[rtIoExpansion], 0) && radioIdFirst(mregs[rtV2], 0) &&
              radioIdFirst(mregs[rtV1], 0));

}  // namespace z70
