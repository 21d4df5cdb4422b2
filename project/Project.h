#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "project/ProjectNames.h"
#include "project/ProjectWindow.h"
#include "project/Radio.h"
#include "project/RadioValues.h"
#include "radio/ParmNumbers.h"
#include "radio/PollArray.h"
#include "radio/RadioSettings.h"

namespace z70 {

// The outcome of a project operation that writes: success, or the message the caller shows
// (which file could not be written and why, or why the operation was refused). A failure
// changed nothing.
struct TprojectResult {
  bool ok = true;
  std::string message;

  explicit operator bool() const { return ok; }
  static TprojectResult failure(std::string why) { return TprojectResult{false, std::move(why)}; }
};

// One project: the accessor of its project file (none for the untitled project) and the radios
// read from it, one slot per radio ID 0 to 254. Values live in the file, not here: every read
// goes to the file and every write reaches it at once. Writes of several keys (a radio's
// section, the group keys) reach the file in one atomic write. UI thread only.
class Tproject {
 public:
  // With a file: the caption names it and the group fields take the file's group keys. Without
  // one (an empty path): the caption is the product label and the group fields take the values
  // of a new project. Either way the group fields are filled as the program's own input, and
  // the blocked frequencies count as not loaded.
  Tproject(TprojectWindow& window, TprojectNames names, std::filesystem::path file = {});
  // The same on an accessor that has read the file already (one parse for the whole open).
  Tproject(TprojectWindow& window, TprojectNames names, IniFile file);
  // Without a window (the command line): values move as TradioSettings only (radioSettings,
  // writeRadioSettings); the layout counts as the project layout.
  Tproject(TprojectNames names, std::filesystem::path file);
  Tproject(TprojectNames names, IniFile file);
  // Writes what close() writes if close() did not run, then destroys the radios.
  ~Tproject();
  Tproject(const Tproject&) = delete;
  Tproject& operator=(const Tproject&) = delete;

  bool hasFile() const { return !fileName().empty(); }
  const std::filesystem::path& fileName() const { return file_.fileName(); }
  // The file, with every reply kept back written first.
  const IniFile& file() const { return settled(); }
  // Null for a project without a window.
  TprojectWindow* window() const { return window_; }
  const TprojectNames& names() const { return names_; }

  // "Product" of "Program" is the running brand's product label, letter for letter.
  bool productMatches() const;
  TprojectResult writeProgramInfo();
  TprojectResult saveGroupParms();
  // The end of a project with a file: the group keys and, when they were loaded or received
  // outside the local layout, the blocked frequencies, in one write. Runs once.
  TprojectResult close();
  // A refused or failed project ends without writing anything into its file.
  void abandon() { closed_ = true; }
  // ---- A radio as a value
  // What the file holds for a radio: the group keys, the radio's section (defaults for keys it
  // lacks) and the blocked frequencies, as a TradioSettings.
  TradioSettings radioSettings(std::int32_t radioID) const;
  // What the radio's section alone holds (defaults for keys it lacks), with the radio's name.
  TstoredRadio storedRadio(std::int32_t radioID) const;
  // Writes a radio's settings in one write: its section (its name kept; "..." for a new one,
  // whose slot is created), then the group keys and the blocked frequencies the settings hold.
  TprojectResult writeRadioSettings(std::int32_t radioID, const TradioSettings& settings);

  // "s30" to "s41" of "Project", empty when absent.
  std::array<std::string, blockedFrequencyCount> readBlockedValues() const;

  // Values of the file that a typed value would not pass (the panel's ranges): one reason per
  // value. The group keys, and a radio's section.
  std::vector<std::string> groupRangeProblems() const;
  std::vector<std::string> radioRangeProblems(std::int32_t radioID) const;
  // "s30" to "s41" that the blocked frequencies dialog cannot hold (such as the radio's units
  // "9027"), one reason each, named by key.
  std::vector<std::string> blockedValueProblems() const;

  // ---- Radios
  Tradio* radio(std::int32_t radioID) const;
  // The radio's section holds at least one key.
  bool radioSectionExists(std::int32_t radioID) const;
  // Creates the radio of a free slot (its section read into the panel).
  Tradio& addRadio(std::int32_t radioID);
  // Destroys the radio of a slot; the file is not touched.
  void removeRadio(std::int32_t radioID);
  // Erases the radio's section and destroys the radio; on a failed write both stay.
  TprojectResult deleteRadio(std::int32_t radioID);
  // (radio ID, radio type) of every radio, in ascending ID order.
  TpollArray getPollArray();

  // Moves a radio to the ID the Radio ID field shows and erases its old section. Refused when
  // the field holds no radio ID or another radio holds that ID.
  TprojectResult renumberRadio(Tradio& radio);
  // Saving a radio (the "Save Radio" button): renumbering and its section from the panel, in
  // one write. Refused, changing nothing, like renumberRadio.
  TprojectResult saveRadio(Tradio& radio);

  // Whether the radio's section carries a name ("Radio Name" present and not "...").
  bool radioNamed(std::int32_t radioID) const;
  // A radio that reported its ID and has no name in the project gets "Radio ID" and a name of
  // its own ("Radio 007") in its section. Nothing is written for a named radio.
  TprojectResult nameUnnamedRadio(std::int32_t radioID);

  // Whether a master ID reply (parameter 8 or 12) names the master the radio is bound to, by
  // the radio's "Roaming" key: 8 for a radio that may not roam, 12 on a radio that reports no
  // roaming (type 2). Only such a reply is stored.
  bool bindsMaster(std::int32_t radioID, std::int32_t parmNo) const;

  // A value a radio reported (outside the local layout): the radio's project key, with the
  // text of what the radio said. A read delivers some 30 values of one radio: they are kept
  // back and reach the file together, in one atomic write, when the next radio reports, when
  // flushReplies runs (the end of a transfer) or before anything else reads or writes the
  // file. A kill loses at most the replies of the radio being read, never the file. Parameter 100
  // makes that radio, not the panel's, type 0.
  TprojectResult storeReply(std::int32_t radioID, std::int32_t parmNo, std::int32_t value,
                            const std::string& text);
  // Writes the replies kept back; a failure keeps them for the next attempt.
  TprojectResult flushReplies() const;

 private:
  static std::string pendingKey(std::string_view section, std::string_view key);
  // Keeps one reply's key back.
  void put(const std::string& section, std::string_view key, std::string_view value);
  const IniFile& settled() const;
  // The new slot for a radio's move, or the refusal.
  TprojectResult checkMove(const Tradio& radio, std::int32_t& newID) const;
  void moveRadio(Tradio& radio, std::int32_t newID);
  void addGroupParms(IniBatch& batch) const;
  TprojectResult write(const IniBatch& batch);

  TconfigMode configMode() const;

  TprojectWindow* window_ = nullptr;
  TprojectNames names_;
  // Writes kept back are part of the file as every reader sees it: a read writes them first.
  mutable IniFile file_;
  mutable IniBatch pending_;
  mutable std::map<std::string, std::string> pendingValues_;  // section and key -> value
  mutable std::string pendingSection_;
  std::array<std::unique_ptr<Tradio>, 255> radios_{};
  TpollArray pollArray_;
  bool closed_ = false;
};

// The message of a project file that is refused.
inline constexpr std::string_view kOpenFailedMessage = "Failed to open the project file!";

// A project file opened for use: refused (nothing) when its "Product" is not the running
// brand's; otherwise the project with a radio for every radio section that holds keys.
std::unique_ptr<Tproject> openProjectFile(TprojectWindow& window, const TprojectNames& names,
                                          const std::filesystem::path& file);
// The same for a project without a window.
std::unique_ptr<Tproject> openProjectFile(const TprojectNames& names,
                                          const std::filesystem::path& file);

}  // namespace z70
