#pragma once

#include <string>

namespace z70 {

// The names of the main window's values in the user's settings store (under the brand's key),
// declared once for the window, its layout and its project commands. Constant data.
namespace mainwindowkeys {

inline constexpr const char* kLogs = "logs";              // the program's folder, written at start
inline constexpr const char* kGroupNameWidth = "gpName";  // the radio list's name column
inline constexpr const char* kProjectWidth = "projectW";  // the window's size at close
inline constexpr const char* kProjectHeight = "projectH";
// The monitoring layout's size: read, never written by this program, so a layout normally
// stops at its read and keeps the window's height.
inline constexpr const char* kDiscoveryWidth = "discoveryW";
inline constexpr const char* kDiscoveryHeight = "discoveryH";
inline constexpr const char* kTreeWidth = "discoveryAG";  // the group tree's width
inline constexpr const char* kSplitterPos = "SplitterPos";

// The n-th recent project, n from 1 (the latest) to kRecentFiles.
inline constexpr int kRecentFiles = 4;
inline std::string recentFile(int n) {
  return "file" + std::to_string(n);
}

}  // namespace mainwindowkeys
}  // namespace z70
