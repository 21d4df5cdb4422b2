#pragma once

#include <string>

#include "platform/SerialDevice.h"
#include "platform/posix/ComPortResolver.h"

namespace z70 {

// Answers whether "COMn" stands for an existing device, and which, without opening it.
class PosixPortPresence : public PortPresence {
 public:
  PosixPortPresence() = default;
  explicit PosixPortPresence(ComPortResolver resolver) : resolver_(std::move(resolver)) {}
  bool exists(const std::string& comName) const override;
  std::string identity(const std::string& comName) const override;
  std::string findIdentity(const std::string& identity) const override;
  std::string describe(const std::string& comName) const override;

 private:
  ComPortResolver resolver_;
};

}  // namespace z70
