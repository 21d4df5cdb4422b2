#pragma once

#include <string_view>

namespace z70 {

// The program's own release number, set by the build from the project's version. The About box
// and --version show it; project files keep their fixed "Version" text (versionText).
std::string_view programVersion();

}  // namespace z70
