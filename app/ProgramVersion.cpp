#include "app/ProgramVersion.h"

// Only this file is compiled with the build's version, so a new version rebuilds one file.
#ifndef Z70_PROGRAM_VERSION
#error "Z70_PROGRAM_VERSION must be defined by the build"
#endif

namespace z70 {

std::string_view programVersion() {
  return Z70_PROGRAM_VERSION;
}

}  // namespace z70
