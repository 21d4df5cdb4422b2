#pragma once

namespace z70 {

// Where a serial port error is recorded for the thread that talks to the radios: it closes the
// port and tells the user at its next step. The monitor thread implements it (a flag and the
// system error number under its own lock). Called on the UI thread.
class CommErrorRecord {
 public:
  virtual ~CommErrorRecord() = default;
  virtual void setCommError(int errorNumber) = 0;
};

}  // namespace z70
