/*
 * Asks exec_ for the monitor thread at every call and keeps no pointer.
 */
#include "serial/MonitorErrorRecord.h"

#include "link/PollExec.h"

namespace z70 {

void MonitorErrorRecord::setCommError(int errorNumber) {
  if (TMonThread* t = exec_.monitor()) t->setCommError(errorNumber);
}

}  // namespace z70
