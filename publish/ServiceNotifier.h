#pragma once

#include <string>

namespace z70 {

// Tells systemd how an unattended run goes (sd_notify): ready once the first poll cycle has
// run, alive after each poll (the watchdog), a status line, stopping. Does nothing when the
// program was not started by systemd with a notify socket. Owner's thread.
class TserviceNotifier {
 public:
  void ready();
  void alive();
  void status(const std::string& text);
  void stopping();
};

}  // namespace z70
