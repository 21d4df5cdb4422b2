#pragma once

#include <cstdint>
#include <string>

namespace z70 {

// Which registers a write task leaves out. A master is bound to no master ID (register 8; on
// a type 2 radio that register is roaming), and a type 2 radio takes no master ID (its
// register 12) while it may roam or is a master.
class TwriteExclusions {
 public:
  // At the start of a write: isMaster when getRadioMode() is 0, isV1 for a type 2 transfer.
  void begin(bool isMaster, bool isV1);
  // For each register in table order, with its parameter number and the text getFormValue
  // gave: whether "ATS" + regNo + "=" + text is sent.
  bool allows(int32_t regNo, int32_t parmNo, const std::string& text);

 private:
  bool isMaster_ = false;
  bool isV1_ = false;
  std::string roaming_;
};

}  // namespace z70
