#pragma once

#include <cstdint>
#include <string>

#include "radio/RadioTypes.h"

namespace z70::linktext {

inline constexpr const char* kUnableRadio = "Unable to Contact Radio, check power and cables";
// A command given while the chosen port is not open (unplugged, or not there at start): no
// radio was asked, so power and cables are not to blame.
inline constexpr const char* kPortNotOpen =
    "The port is not open: the radio's serial adapter is not connected. Plug it in (the port "
    "opens again by itself), or choose another port in Configure COM Port.";
inline constexpr const char* kUnableMaster =
    "Unable to Contact Local Master, check power and cables";
inline constexpr const char* kInvalidAti = "Error! Invalid response to ATI command.";
inline constexpr const char* kV1NoMonitor =
    "Ver. 1.xx radio firmware cannot be used to monitor network.";
inline constexpr const char* kInvalidRevision = "Invalid software revision string.";
inline constexpr const char* kNotMaster =
    "Monitoring requires the local radio be a master. Local radio is not a master.";
// A network scan needs a master on the port, as monitoring does.
inline constexpr const char* kV1NoScan =
    "Ver. 1.xx radio firmware cannot be used to scan the network.";
inline constexpr const char* kScanNotMaster =
    "Scanning the network requires the local radio be a master. Local radio is not a master.";
inline constexpr const char* kInvalidMode = "Invalid radio mode string.";
inline constexpr const char* kClosingPort = "Closing serial port";
inline constexpr const char* kCloseFailed =
    "The serial port failed to close!\rPlease use another serial port or close the application.";
inline constexpr const char* kFailedException = "Error! Failed to process exception!";
inline constexpr const char* kSending = "Sending: ";
// The menu command's caption without its accelerator mark: a message shows no "&".
inline constexpr const char* kGetLocalComplete = "Get Local Radio Parameters complete";
inline constexpr const char* kSetRadioComplete = "Set Radio complete";
inline constexpr const char* kMonitoringComplete = "Monitoring complete";
// A remote command while the previous one still runs: it is not taken (one runs at a time).
inline constexpr const char* kRemoteBusy =
    "The previous command for a radio is still running. Try again when it has finished.";
// Why a radio's last poll failed, shown in its row while monitoring.
inline constexpr const char* kNoAnswer = "The radio did not answer.";
inline constexpr const char* kPollUnfinished = "The last poll of this radio did not finish.";
inline std::string noAnswerToRegister(const std::string& reg) {
  return "The radio did not answer the reading of register " + reg + ".";
}

// No answer with port settings other than those under which the radio last answered.
inline std::string portSettingsAdvice(const std::string& text, const std::string& now,
                                      const std::string& lastWorked) {
  return text + ".\nThe port settings were changed since the radio last answered (now " + now +
         ", then " + lastWorked +
         "): set them back in Configure COM Port, or let Auto Configure find the radio's "
         "settings.";
}

// Set Radio stopped before writing: the radio that answered is of another type than the
// panel's radio type.
inline std::string radioTypeMismatch(int32_t radioType, int32_t panelType) {
  return "The radio is a " + std::string(radioTypeCaptions.at(static_cast<size_t>(radioType))) +
         ", but the radio type on the panel is " +
         std::string(radioTypeCaptions.at(static_cast<size_t>(panelType))) +
         ". Nothing was written. Read the radio first, or change the radio type.";
}

}  // namespace z70::linktext
