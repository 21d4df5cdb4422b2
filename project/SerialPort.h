#pragma once

#include <string>

#include "platform/IniFile.h"

namespace z70 {

class Tproject;

// The serial settings of one radio: moves the five serial keys ("Baud rate" to "Handshaking")
// between a radio's section and the panel's serial selectors. No state of its own. UI thread.
class TserialPort {
 public:
  explicit TserialPort(Tproject& project) : project_(project) {}

  // From a radio's section as read.
  void getSerialParms(const IniSectionValues& section);
  // Adds the keys' writes, in file order, to a batch for that section.
  void setSerialParms(const std::string& section, IniBatch& batch) const;

 private:
  Tproject& project_;
};

}  // namespace z70
