#include "serial/CommErrorText.h"

#include <cerrno>

namespace z70 {

bool isVanishedDeviceError(int errorNumber) {
  return errorNumber == EIO || errorNumber == ENXIO || errorNumber == ENODEV;
}

bool isPermissionError(int errorNumber) {
  return errorNumber == EACCES || errorNumber == EPERM;
}

std::string commErrorText(int errorNumber) {
  if (isVanishedDeviceError(errorNumber)) return kPortGoneText;
  std::string text = kPortInUseText + std::to_string(errorNumber);
  if (isPermissionError(errorNumber)) {
    text += '\n';
    text += kDialoutHint;
  }
  return text;
}

}  // namespace z70
