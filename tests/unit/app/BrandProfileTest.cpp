/*
 * Checks what the program derives from the way it was invoked: the brand from the executable's
 * path, that path from argv[0], working directory and PATH, the folder part of a path, and the
 * emulate switch from the arguments. Most checks are tables: a TEST_P body runs once for each row
 * of its suite, so a new case is a new row.
 */
#include <gtest/gtest.h>

#include "app/BrandProfile.h"

namespace z70 {
namespace {

using Brand = TbrandProfile::Brand;

struct PathCase {
  const char* path;
  Brand expected;
};

class BrandByPath : public ::testing::TestWithParam<PathCase> {};

// The brand's word is looked for in folders and file name alike, ignoring case, and also inside a
// longer name such as "xVoRmEsHx". A hyphen or slash within the word breaks the match, and
// everything unmatched, the empty path included, gives the second brand.
TEST_P(BrandByPath, ChoosesTheBrandFromTheWholePath) {
  EXPECT_EQ(TbrandProfile::forExecutablePath(GetParam().path).brand, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BrandByPath,
    ::testing::Values(PathCase{"/opt/VorMesh/bin/z70config", Brand::First},     // folder
                      PathCase{"/opt/tools/bin/VORMESH-config", Brand::First},  // file name
                      PathCase{"/home/u/vormesh", Brand::First},                // lower case
                      PathCase{"/tmp/xVoRmEsHx/a/b/z70config", Brand::First},   // embedded
                      PathCase{"/opt/z70/bin/z70config", Brand::Second},
                      PathCase{"/opt/vor-mesh/z70config", Brand::Second},  // not the word
                      PathCase{"/opt/vor/mesh/z70config", Brand::Second},
                      // The installed launchers: the first brand's link names it.
                      PathCase{"/usr/bin/z70config-vormesh", Brand::First},
                      PathCase{"/usr/bin/z70config", Brand::Second}, PathCase{"", Brand::Second}));

// The keys, icons and desktop entries are compared with literals, so a change to either profile
// shows up here and not only as a missing difference. The third radio type name is empty for both
// brands.
TEST(BrandProfile, BrandsDifferInSettingsKeyIconSplashAndTypeNames) {
  auto first = TbrandProfile::first();
  auto second = TbrandProfile::second();
  EXPECT_EQ(first.settingsKey, "\\Software\\Quenvar Systems\\VOR-MESH");
  EXPECT_EQ(second.settingsKey, "\\Software\\ORVANE\\PlantWave");
  EXPECT_EQ(first.iconImage, 9);
  EXPECT_EQ(second.iconImage, 8);
  EXPECT_TRUE(first.showSplash);
  EXPECT_FALSE(second.showSplash);
  EXPECT_FALSE(first.splashResource.empty());
  EXPECT_EQ(first.radioTypeNames[2], "");
  EXPECT_EQ(second.radioTypeNames[2], "");
  EXPECT_NE(first.bannerName, second.bannerName);
  // The installed desktop entries carry these names.
  EXPECT_EQ(first.desktopEntry, "org.z70config.vormesh");
  EXPECT_EQ(second.desktopEntry, "org.z70config.plantwave");
}

struct InvokedCase {
  const char* argv0;
  const char* cwd;
  const char* pathVar;
  // Empty in the rows where the search is to find nothing.
  const char* executableAt;  // the only path the PATH search finds
  const char* expected;
};

class InvokedPath : public ::testing::TestWithParam<InvokedCase> {};

TEST_P(InvokedPath, IsAbsoluteWithoutResolvingLinks) {
  const auto& c = GetParam();
  // Stands in for the file system, so the result does not depend on which programs the test
  // machine has installed.
  auto found = [&c](const std::string& p) { return p == c.executableAt; };
  EXPECT_EQ(invokedExecutablePath(c.argv0, c.cwd, c.pathVar, found), c.expected);
}

// Relative parts are folded into the working directory: "../VorMesh/z70config" from /opt/a becomes
// /opt/VorMesh/z70config, and a leading "./" disappears. The folder matters because the brand is
// chosen from the whole path.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvokedPath,
    ::testing::Values(
        InvokedCase{"/abs/VorMesh/z70config", "/cwd", "", "", "/abs/VorMesh/z70config"},
        InvokedCase{"./z70config", "/tmp/VorMesh", "", "", "/tmp/VorMesh/z70config"},
        InvokedCase{"bin/z70config", "/home/u", "", "", "/home/u/bin/z70config"},
        InvokedCase{"../VorMesh/z70config", "/opt/a", "", "", "/opt/VorMesh/z70config"},
        // Found through PATH: the folder where it was found, not the working directory.
        InvokedCase{"z70config", "/home/u", "/usr/bin:/opt/VorMesh", "/opt/VorMesh/z70config",
                    "/opt/VorMesh/z70config"},
        // A desktop entry's bare command: the link in the PATH folder, not its target.
        InvokedCase{"z70config-vormesh", "/home/u", "/usr/local/bin:/usr/bin",
                    "/usr/bin/z70config-vormesh", "/usr/bin/z70config-vormesh"},
        // Not on PATH: taken as relative to the working directory.
        InvokedCase{"z70config", "/home/u", "/usr/bin", "", "/home/u/z70config"}));

// With the separator kept, a file name can be appended directly. A name without a slash has no
// folder, hence the empty string and not "/".
TEST(BrandProfile, FolderOfKeepsTheTrailingSeparator) {
  EXPECT_EQ(folderOf("/opt/z70/bin/z70config"), "/opt/z70/bin/");
  EXPECT_EQ(folderOf("/z70config"), "/");
  EXPECT_EQ(folderOf("z70config"), "");
}

struct EmulateCase {
  std::vector<std::string> args;
  bool shown;
};

class EmulateSwitch : public ::testing::TestWithParam<EmulateCase> {};

// The switch is found inside the first argument, ignoring case: "x-Emulatex" counts, while
// "emulate" lacks the hyphen and "-emul" is too short. After a file name "-emulate" has no effect.
TEST_P(EmulateSwitch, OnlyTheFirstArgumentCounts) {
  EXPECT_EQ(emulateSwitchGiven(GetParam().args), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmulateSwitch,
                         ::testing::Values(EmulateCase{{}, false}, EmulateCase{{"-emulate"}, true},
                                           EmulateCase{{"-EMULATE"}, true},
                                           EmulateCase{{"x-Emulatex"}, true},
                                           EmulateCase{{"emulate"}, false},
                                           EmulateCase{{"-emul"}, false},
                                           EmulateCase{{"/tmp/a.Z70", "-emulate"}, false},
                                           EmulateCase{{"-emulate", "other"}, true}));

}  // namespace
}  // namespace z70
