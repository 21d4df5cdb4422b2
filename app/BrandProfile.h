#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace z70 {

// The brand this process presents: texts, names, settings location and pictures. The logic is
// the same for both brands; only what the user sees and where the settings live changes.
struct TbrandProfile {
  enum class Brand { First, Second };

  Brand brand = Brand::Second;
  std::string productLabel;
  std::string makerWord;  // the settings key's maker part
  std::string modelKey;
  std::array<std::string, 3> radioTypeNames;  // indexed by TradioType; type 2 is not offered
  std::string ioDialogCaption;
  std::string settingsKey;
  int iconImage = 8;           // index into the main image list
  std::string bannerName;      // the banner control shown; the other one is hidden
  std::string splashResource;  // picture of the splash window
  int bannerHeight = 37;
  bool showSplash = false;
  // The desktop entry that launches this brand, without ".desktop"; the desktop shell matches
  // the program's windows to it (its icon and name).
  std::string desktopEntry;

  static TbrandProfile first();
  static TbrandProfile second();
  // The brand for an executable path: "vormesh" anywhere in it, in any letter case, folders
  // included, selects the first brand.
  static TbrandProfile forExecutablePath(std::string_view path);
};

// The constant version text of the project files' "Version" key, the log and the trace. The
// About box shows the program's own version (programVersion) instead.
inline constexpr std::string_view versionText =
    "revision 2.10 [Build: 5931] on 2004/05/17 at 09:55";

// The executable's path as it was invoked, made absolute without resolving symlinks, so that a
// launcher link whose own path names the brand selects it.
// - argv0 with a "/": absolute as it is, or joined to the working directory;
// - argv0 without a "/" (found through PATH): the first PATH folder where isExecutable holds;
//   when none does, joined to the working directory.
// "." and ".." segments are folded lexically.
std::string invokedExecutablePath(std::string_view argv0, std::string_view workingDir,
                                  std::string_view pathVariable,
                                  const std::function<bool(const std::string&)>& isExecutable);

// The folder of a path, with its trailing separator ("/opt/z70/bin/z70config" -> "/opt/z70/bin/").
std::string folderOf(std::string_view path);

// The first command-line argument (the program name not counted), lower-cased, contains
// "-emulate". Later arguments are not looked at.
bool emulateSwitchGiven(const std::vector<std::string>& arguments);

}  // namespace z70
