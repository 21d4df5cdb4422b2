#pragma once

#include "serial/CommErrorRecord.h"

namespace z70 {

class PollExec;

// The monitor thread as the port's comm-error record: an error goes to the thread's record once
// the poll executor has created the thread, and is dropped before. Called on the UI thread.
class MonitorErrorRecord : public CommErrorRecord {
 public:
  explicit MonitorErrorRecord(PollExec& exec) : exec_(exec) {}
  void setCommError(int errorNumber) override;

 private:
  PollExec& exec_;
};

}  // namespace z70
