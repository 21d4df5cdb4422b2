/*
 * Settles which brand the process presents and how it was started. The program's own path is the
 * input: invokedExecutablePath makes it absolute, forExecutablePath searches it for the brand
 * word, and first or second then fills a complete profile. The functions work on text alone; the
 * one question to the file system goes through the isExecutable callback.
 */
#include "app/BrandProfile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace z70 {

namespace {

std::string lowerCase(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Folding is textual: "/opt/z70/bin" with "../x" gives "/opt/z70/x", and the disk is not
// consulted. An absolute name replaces the folder.
std::string joinFolded(std::string_view folder, std::string_view name) {
  std::filesystem::path p(folder);
  p /= std::filesystem::path(name);
  return p.lexically_normal().string();
}

}  // namespace

TbrandProfile TbrandProfile::first() {
  TbrandProfile b;
  b.brand = Brand::First;
  b.productLabel = "VOR-MESH";
  b.makerWord = "Quenvar Systems";
  b.modelKey = "VOR-ISM-Z70";
  b.radioTypeNames = {"IOEX-KT-BUS", "IOEX-KT", ""};
  b.ioDialogCaption = "IOEX-KT-BUS Configuration";
  // Built from makerWord and productLabel, so both must be set above; editing either also moves
  // where the settings are kept.
  b.settingsKey = "\\Software\\" + b.makerWord + "\\" + b.productLabel;
  b.iconImage = 9;
  b.bannerName = "QuenvarSystemsBanner";
  b.splashResource = ":/z70/splash.svg";
  b.bannerHeight = 37;
  b.showSplash = true;
  b.desktopEntry = "org.z70config.vormesh";
  return b;
}

TbrandProfile TbrandProfile::second() {
  TbrandProfile b;
  b.brand = Brand::Second;
  b.productLabel = "PlantWave";
  b.makerWord = "ORVANE";
  b.modelKey = "Radio Model";
  b.radioTypeNames = {"WQX-Z70", "WQ(D)-Z70", ""};
  b.ioDialogCaption = "WQX-Z70 Configuration";
  b.settingsKey = "\\Software\\" + b.makerWord + "\\" + b.productLabel;
  b.iconImage = 8;
  b.bannerName = "OrvaneBanner";
  b.splashResource = "";  // this brand shows no splash
  b.bannerHeight = 37;
  b.showSplash = false;
  b.desktopEntry = "org.z70config.plantwave";
  return b;
}

TbrandProfile TbrandProfile::forExecutablePath(std::string_view path) {
  return lowerCase(path).find("vormesh") != std::string::npos ? first() : second();
}

std::string invokedExecutablePath(std::string_view argv0, std::string_view workingDir,
                                  std::string_view pathVariable,
                                  const std::function<bool(const std::string&)>& isExecutable) {
  if (argv0.find('/') == std::string_view::npos) {
    size_t start = 0;
    // The bound is <= so that an empty PATH, or one ending in ":", still yields its last, empty
    // entry; substr accepts a start equal to the size.
    while (start <= pathVariable.size()) {
      size_t end = pathVariable.find(':', start);
      if (end == std::string_view::npos) end = pathVariable.size();
      std::string_view dir = pathVariable.substr(start, end - start);
      // An empty PATH entry means the working directory.
      std::string candidate =
          dir.empty() ? joinFolded(workingDir, argv0)
                      : (dir.front() == '/' ? joinFolded(dir, argv0)
                                            : joinFolded(joinFolded(workingDir, dir), argv0));
      if (isExecutable && isExecutable(candidate)) return candidate;
      start = end + 1;
    }
  }
  if (!argv0.empty() && argv0.front() == '/')
    return std::filesystem::path(argv0).lexically_normal().string();
  return joinFolded(workingDir, argv0);
}

// A path without a slash gives an empty string, and "/z70config" gives "/".
std::string folderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

bool emulateSwitchGiven(const std::vector<std::string>& arguments) {
  return !arguments.empty() && lowerCase(arguments.front()).find("-emulate") != std::string::npos;
}

}  // namespace z70
