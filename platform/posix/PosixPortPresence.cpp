#include "platform/posix/PosixPortPresence.h"

namespace z70 {

bool PosixPortPresence::exists(const std::string& comName) const {
  return resolver_.exists(comName);
}

}  // namespace z70
