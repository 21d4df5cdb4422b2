#pragma once

#include <optional>
#include <string>

#include "platform/SerialDevice.h"

namespace z70 {

// The message for a serial port fault reported with a system error number (Linux errno; 0 for
// the port's own failures such as a write while it is closed), one true reason per number.
// A permission problem adds how to get access; a lock held by someone else names the lock and
// its owner instead, since group membership cannot help there.
std::string commErrorText(int errorNumber,
                          const std::optional<PortLockConflict>& lock = std::nullopt);

// True for the numbers that mean the device has gone.
bool isVanishedDeviceError(int errorNumber);
bool isPermissionError(int errorNumber);

inline constexpr const char* kPortNotOpenText = "The communication port is not open.";
inline constexpr const char* kPortGoneText = "The communication port is no longer available.";
inline constexpr const char* kPortMissingText =
    "The communication port does not exist. Check that the device is plugged in.";
inline constexpr const char* kPortStalledText =
    "The communication port stopped taking data: a write did not finish in time. Check the "
    "cable and the device.";
inline constexpr const char* kPortNoPermissionText =
    "You have no permission to use the communication port.";
inline constexpr const char* kPortInUseText = "The communication port is already in use. Error: ";
inline constexpr const char* kPortFailedText = "The communication port failed: ";
// A port on a serial device server (see NetSerialDevice for the numbers).
inline constexpr const char* kServerRefusedText =
    "The device server refused the connection. Check the host and the TCP port of the network "
    "port.";
inline constexpr const char* kServerUnreachableText =
    "The device server cannot be reached. Check the host of the network port and the network.";
inline constexpr const char* kServerSilentText =
    "The device server did not answer in time. Check the host, the TCP port and the kind of "
    "the network port.";
inline constexpr const char* kServerNotRfc2217Text =
    "The device server does not take the serial settings (RFC 2217). Choose the raw TCP kind "
    "for this network port, or set the server's port to RFC 2217.";
inline constexpr const char* kServerUnknownHostText =
    "The host name of the network port cannot be resolved.";
inline constexpr const char* kServerDroppedText = "The device server closed the connection.";
inline constexpr const char* kDialoutHint =
    "To get access, add your user to the dialout group (sudo usermod -a -G dialout $USER), then "
    "log out and in again.";

}  // namespace z70
