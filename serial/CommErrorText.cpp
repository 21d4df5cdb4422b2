/*
 * Turns an error number, or a lock conflict, into the one message the user sees. commErrorText()
 * tests its cases in order and returns at the first that fits: the lock, then the port's own and
 * local device errors, then the device server errors, and last the system's own text for numbers
 * without a message here.
 */
#include "serial/CommErrorText.h"

#include <cerrno>
#include <cstring>

namespace z70 {

namespace {

std::string ownerText(const PortLockConflict& lock) {
  // Without a positive process id there is no process to name, and the command is left out too.
  if (lock.ownerPid <= 0) return "another program";
  std::string text = "process " + std::to_string(lock.ownerPid);
  if (!lock.ownerCommand.empty()) text += " (" + lock.ownerCommand + ")";
  return text;
}

std::string lockText(const PortLockConflict& lock) {
  if (lock.stale) {
    return "The communication port is locked by " + lock.lockFile + ", left behind by " +
           ownerText(lock) +
           ", which no longer runs. This user may not remove it: ask its owner or an "
           "administrator to delete it.";
  }
  return "The communication port is in use by " + ownerText(lock) + " (lock " + lock.lockFile +
         ").";
}

}  // namespace

bool isVanishedDeviceError(int errorNumber) {
  return errorNumber == EIO || errorNumber == ENXIO || errorNumber == ENODEV;
}

bool isPermissionError(int errorNumber) {
  return errorNumber == EACCES || errorNumber == EPERM;
}

std::string commErrorText(int errorNumber, const std::optional<PortLockConflict>& lock) {
  if (lock) return lockText(*lock);
  if (errorNumber == 0 || errorNumber == EBADF) return kPortNotOpenText;
  if (isVanishedDeviceError(errorNumber)) return kPortGoneText;
  if (errorNumber == ENOENT) return kPortMissingText;
  // ETIMEDOUT stands for a stalled write here, while ETIME below stands for a silent device
  // server; the two keep separate messages.
  if (errorNumber == ETIMEDOUT) return kPortStalledText;
  if (isPermissionError(errorNumber)) {
    return std::string(kPortNoPermissionText) + '\n' + kDialoutHint;
  }
  switch (errorNumber) {
    case ECONNREFUSED:
      return kServerRefusedText;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
      return kServerUnreachableText;
    case ETIME:
      return kServerSilentText;
    case EPROTO:
      return kServerNotRfc2217Text;
    case EADDRNOTAVAIL:
      return kServerUnknownHostText;
    case ECONNRESET:
    case EPIPE:
      return kServerDroppedText;
    default:
      break;
  }
  if (errorNumber == EBUSY) return kPortInUseText + std::to_string(errorNumber);
  // The number follows the system's text, so a report can be matched even where that text is
  // translated.
  return kPortFailedText + std::string(std::strerror(errorNumber)) +
         ". Error: " + std::to_string(errorNumber);
}

}  // namespace z70
