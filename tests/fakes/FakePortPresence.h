#pragma once

// Port presence for unit tests: the set of "COMn" names that exist. Every question is recorded.

#include <map>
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

  // Per present port: its persistent identity and its name for people.
  std::map<std::string, std::string> identities;
  std::map<std::string, std::string> descriptions;

  bool exists(const std::string& comName) const override {
    asked.push_back(comName);
    return ports.count(comName) > 0;
  }
  std::string identity(const std::string& comName) const override {
    auto it = identities.find(comName);
    return ports.count(comName) > 0 && it != identities.end() ? it->second : std::string();
  }
  std::string findIdentity(const std::string& id) const override {
    for (const auto& [com, i] : identities)
      if (i == id && ports.count(com) > 0) return com;
    return {};
  }
  std::string describe(const std::string& comName) const override {
    auto it = descriptions.find(comName);
    return ports.count(comName) > 0 && it != descriptions.end() ? it->second : std::string();
  }
};

}  // namespace z70::fakes
