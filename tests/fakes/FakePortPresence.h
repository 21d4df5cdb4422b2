#pragma once

// Port presence for unit tests: the set of "COMn" names that exist. Every question is recorded.

#include <set>
#include <string>
#include <vector>

#include "platform/SerialDevice.h"

namespace z70::fakes {

class FakePortPresence : public PortPresence {
 public:
  FakePortPresence() = default;
  FakePortPresence(std::initializer_list<std::string> names) : ports(names) {}

  std::set<std::string> ports;
  mutable std::vector<std::string> asked;

  bool exists(const std::string& comName) const override {
    asked.push_back(comName);
    return ports.count(comName) > 0;
  }
};

}  // namespace z70::fakes
