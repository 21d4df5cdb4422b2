#pragma once

#include <string>

namespace z70 {

// The message for a serial port error reported with a system error number (Linux errno):
// a vanished device (EIO, ENXIO, ENODEV) is "no longer available"; every other number is
// reported as a port in use with its number, and a permission error (EACCES, EPERM) adds a
// second line telling how to get access.
std::string commErrorText(int errorNumber);

// True for the numbers that mean the device has gone.
bool isVanishedDeviceError(int errorNumber);
bool isPermissionError(int errorNumber);

inline constexpr const char* kPortGoneText = "The communication port is no longer available.";
inline constexpr const char* kPortInUseText = "The communication port is already in use. Error: ";
inline constexpr const char* kDialoutHint =
    "You have no permission to use it: add your user to the dialout group (sudo usermod -a -G "
    "dialout $USER), then log out and in again.";

}  // namespace z70
