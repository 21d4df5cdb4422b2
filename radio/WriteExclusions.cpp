#include "radio/WriteExclusions.h"

#include "radio/ParmNumbers.h"

namespace z70 {

void TwriteExclusions::begin(bool isMaster, bool isV1) {
  isMaster_ = isMaster;
  isV1_ = isV1;
  roaming_.clear();
}

bool TwriteExclusions::allows(int32_t regNo, int32_t parmNo, const std::string& text) {
  // A type 2 radio's roaming register precedes its master ID in the table.
  if (isV1_ && parmNo == pnRoaming) roaming_ = text;
  if (regNo == 8 && isMaster_) return false;
  if (isV1_ && parmNo == pnAttachedMaster && (roaming_.find('Y') != std::string::npos || isMaster_))
    return false;
  return true;
}

}  // namespace z70
