#pragma once

#include <chrono>

#include "platform/Clock.h"

namespace z70 {

// The link's waits, and the clock it stamps and times polls with. The defaults are the program's;
// tests shrink them. The reply time-outs are not here: they only fix how many receive attempts an
// exchange may make, and the wait of one attempt belongs to the port's consumer.
struct TlinkTiming {
  // Pause of the monitor thread after every loop step.
  std::chrono::milliseconds stepPause{100};
  // How long a start operation waits for the thread to take its log-on command.
  std::chrono::milliseconds pollCmdEmptyWait{31000};
  // Null: the system's clock.
  const Clock* clock = nullptr;
};

}  // namespace z70
