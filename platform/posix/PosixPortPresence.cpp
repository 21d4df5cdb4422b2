/*
 * Forwards each port query unchanged to the resolver the object holds by value, keeping no result
 * between calls, so every answer is the resolver's own.
 */
#include "platform/posix/PosixPortPresence.h"

namespace z70 {

bool PosixPortPresence::exists(const std::string& comName) const {
  return resolver_.exists(comName);
}

std::string PosixPortPresence::identity(const std::string& comName) const {
  return resolver_.identity(comName);
}

std::string PosixPortPresence::findIdentity(const std::string& identity) const {
  return resolver_.findIdentity(identity);
}

std::string PosixPortPresence::describe(const std::string& comName) const {
  return resolver_.describe(comName);
}

}  // namespace z70
