#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace z70::projectMsg {

// The project commands' messages and titles, as the user reads them.
inline constexpr std::string_view saveChanges = "Radio configuration changes made, save them?";
inline constexpr std::string_view openFailed = "Failed to open the project file!";
inline constexpr std::string_view saveDialogTitle = "Project Name";
inline constexpr std::string_view openDialogTitle = "Load Project";
// Yes to saveChanges while a read fills the panel: nothing is saved and the command stops.
inline constexpr std::string_view cannotSaveDuringRead =
    "The radio's changes cannot be saved while a radio is being read. They are kept: save them "
    "when the read has ended.";

// "&Delete" asks first, naming the radio.
inline std::string deleteRadio(const std::string& name, int id) {
  return "Delete the radio \"" + name + "\" (Radio ID " + std::to_string(id) +
         ") and its settings from the project?";
}

// A project opened with values the panel would not take: one message naming them all.
inline std::string openedWithProblems(const std::vector<std::string>& problems) {
  std::string text = "The project holds values that cannot be used as they are:";
  for (const std::string& p : problems) text += "\n" + p;
  return text + "\nCorrect them before Set Radio.";
}

inline std::string replaceExisting(const std::string& path) {
  return path + " already exists. Do you want to replace it?";
}

// New onto an existing file that cannot be removed: the old file stays as it was.
inline std::string cannotReplace(const std::string& path, const std::string& reason) {
  return "Cannot replace the project file " + path + ": " + reason;
}

}  // namespace z70::projectMsg
