#pragma once

#include <ostream>

#include "cli/CliMonitor.h"
#include "publish/MonitorPublishing.h"

namespace z70 {

// z70cli monitor's publishing: each poll goes on to the CSV file, the metrics and the broker,
// and what publishing has to say goes to the message stream at once (the journal, under
// systemd). Main thread.
class CliPublish : public CliMonitor::Observer {
 public:
  CliPublish(TpublishOptions options, TpublishProject project, std::ostream& err);
  ~CliPublish() override;

  // Empty on success, else why publishing cannot start (bad input).
  std::string start();
  void polled(const TpollRecord& poll) override;
  // Stops publishing and prints its last notes.
  void stop();

 private:
  void printNotes();

  TmonitorPublishing publishing_;
  std::ostream& err_;
};

}  // namespace z70
