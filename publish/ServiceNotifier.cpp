#include "publish/ServiceNotifier.h"

#include <systemd/sd-daemon.h>

namespace z70 {

// The environment is kept (unset_environment 0): a restart of the cycle must be able to
// notify again.
void TserviceNotifier::ready() {
  sd_notify(0, "READY=1");
}

void TserviceNotifier::alive() {
  sd_notify(0, "WATCHDOG=1");
}

void TserviceNotifier::status(const std::string& text) {
  const std::string line = "STATUS=" + text;
  sd_notify(0, line.c_str());
}

void TserviceNotifier::stopping() {
  sd_notify(0, "STOPPING=1");
}

}  // namespace z70
