#pragma once

#include <cstring>
#include <ostream>

namespace z70::cli {

// The command's exit status, as scripts test it.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRadio = 1;  // the radio did not answer or refused
inline constexpr int kExitUsage = 2;  // bad usage or bad input
inline constexpr int kExitPort = 3;   // the port could not be opened or failed
// Another process is changing the same project's network (network-change): nothing was sent;
// try again when it has ended. sysexits' EX_TEMPFAIL.
inline constexpr int kExitBusy = 75;
// The standard output took no more (a full disk, a closed pipe): the data asked for is not
// where the caller sent it. sysexits' EX_IOERR.
inline constexpr int kExitOutput = 74;

// Says why the standard output failed; errorNumber is the failed write's errno (0: unknown).
inline int outputFailed(std::ostream& err, int errorNumber) {
  err << "z70cli: cannot write the standard output";
  if (errorNumber != 0) err << ": " << std::strerror(errorNumber);
  err << '\n' << std::flush;
  return kExitOutput;
}

}  // namespace z70::cli
