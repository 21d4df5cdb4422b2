#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace z70::projectMsg {

// The project commands' messages and titles, as the user reads them.
inline constexpr std::string_view saveChanges = "Radio configuration changes made, save them?";
// The question names the radio whose changes it is about.
inline std::string saveChangesOf(const std::string& name, int id) {
  return "Radio configuration changes made to " + name + " (" + std::to_string(id) +
         "), save them?";
}
inline constexpr std::string_view openFailed = "Failed to open the project file!";
// The refusal says why: the file belongs to another product (fileProduct, from its "Product"
// key), or names none.
inline std::string openRefused(const std::string& path, bool exists,
                               const std::string& fileProduct, const std::string& ourProduct) {
  std::string text(openFailed);
  if (!exists) return text + " " + path + " does not exist.";
  if (fileProduct.empty())
    return text + " It is not a " + ourProduct + " project file.";
  return text + " It is a " + fileProduct + " project, not a " + ourProduct +
         " project: open it with " + fileProduct + ".";
}
inline constexpr std::string_view saveDialogTitle = "Project Name";
inline constexpr std::string_view openDialogTitle = "Load Project";
// Yes to saveChanges while a read fills the panel: nothing is saved and the command stops.
inline constexpr std::string_view cannotSaveDuringRead =
    "The radio's changes cannot be saved while a radio is being read. They are kept: save them "
    "when the read has ended.";

// A radio of the first generation answered its poll: it cannot be monitored (its row says so).
inline constexpr std::string_view cannotMonitorCell = "cannot be monitored";
inline std::string cannotBeMonitored(const std::string& name, int id) {
  const std::string who = name.empty() ? "Radio " + std::to_string(id)
                                       : name + " (" + std::to_string(id) + ")";
  return who + " is a first-generation radio and cannot be monitored.";
}

// An entry dialled that another radio answered for: the entry is an alias of that radio, whose
// row shows the readings.
inline std::string aliasCell(int answered) {
  return "-> " + std::to_string(answered);
}
inline std::string aliasHint(int entry, const std::string& name, int answered) {
  const std::string who = name.empty() ? "radio " + std::to_string(answered)
                                       : name + " (" + std::to_string(answered) + ")";
  return "Dialling " + std::to_string(entry) + " reaches " + who +
         ": this entry is an alias, its polls and readings are shown under " +
         std::to_string(answered) + ".";
}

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
