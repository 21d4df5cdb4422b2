#pragma once

#include <string>
#include <string_view>

namespace z70::projectMsg {

// The project commands' messages and titles, as the user reads them.
inline constexpr std::string_view saveChanges = "Radio configuration changes made, save them?";
inline constexpr std::string_view openFailed = "Failed to open the project file!";
inline constexpr std::string_view saveDialogTitle = "Project Name";
inline constexpr std::string_view openDialogTitle = "Load Project";

inline std::string replaceExisting(const std::string& path) {
  return path + " already exists. Do you want to replace it?";
}

// New onto an existing file that cannot be removed: the old file stays as it was.
inline std::string cannotReplace(const std::string& path, const std::string& reason) {
  return "Cannot replace the project file " + path + ": " + reason;
}

}  // namespace z70::projectMsg
