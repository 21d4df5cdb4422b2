#pragma once

namespace z70::cli {

// The command's exit status, as scripts test it.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRadio = 1;  // the radio did not answer or refused
inline constexpr int kExitUsage = 2;  // bad usage or bad input
inline constexpr int kExitPort = 3;   // the port could not be opened or failed

}  // namespace z70::cli
