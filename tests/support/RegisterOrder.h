#pragma once

// The order in which the link reads a radio's registers, written out by hand per radio type:
// the independent statement the tests of the register walk and of the poll executor compare
// the product's tables against. Header only; any test target may include it.

#include <initializer_list>
#include <vector>

#include "radio/RadioTypes.h"

namespace z70::test::regorder {

inline std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int r = from; r <= to; ++r) v.push_back(r);
  return v;
}

inline std::vector<int> concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// A configuration transfer (Get or Set Parameters), per radio type.
inline const std::vector<int> kConfigV2 =
    concat({{1, 0, 2, 3, 4, 5, 6, 7, 8, 13, 15}, range(20, 26), range(30, 41)});
inline const std::vector<int> kConfigIoExpansion =
    concat({kConfigV2, {100, 101, 102, 110, 111, 112, 113, 114}});
inline const std::vector<int> kConfigV1 =
    concat({{1, 0, 2, 3, 4, 5, 6, 7, 8, 12, 13, 15}, range(20, 26), range(30, 41)});

inline const std::vector<int>& configOf(int type) {
  return type == rtIoExpansion ? kConfigIoExpansion : type == rtV2 ? kConfigV2 : kConfigV1;
}

// One monitoring poll of a radio, whatever its type.
inline const std::vector<int> kMonitor = {1, 8, 10, 12, 16, 17};

}  // namespace z70::test::regorder
