/*
 * Checks the texts that the information options print and which command lines lead to them.
 * infoOptionText takes the arguments and a brand profile and returns a text, or nothing when the
 * program is to start normally. The parameterised cases look only at whether a text came back.
 */
#include <gtest/gtest.h>

#include "app/InfoOptions.h"
#include "app/ProgramVersion.h"

namespace z70 {
namespace {

TEST(ProgramVersion, IsTheBuildsProjectVersion) {
  EXPECT_EQ(programVersion(), Z70_BUILD_VERSION);
}

// The expected line joins string literals, so Z70_BUILD_VERSION must itself be a string literal.
TEST(InfoOptions, VersionNamesTheBrandAndTheBuildsVersion) {
  auto first = infoOptionText({"--version"}, TbrandProfile::first());
  auto second = infoOptionText({"--version"}, TbrandProfile::second());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->substr(0, first->find('\n')), "VOR-MESH Configurator " Z70_BUILD_VERSION);
  EXPECT_EQ(second->substr(0, second->find('\n')), "PlantWave Configurator " Z70_BUILD_VERSION);
  EXPECT_NE(second->find("GPL-3.0-or-later"), std::string::npos);
}

TEST(InfoOptions, HelpShowsTheUsage) {
  auto text = infoOptionText({"--help"}, TbrandProfile::second());
  ASSERT_TRUE(text);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text->rfind("Usage: z70config [-emulate] [PROJECT.Z70]\n", 0), 0u);
}

struct StartCase {
  std::vector<std::string> args;
  bool printsAndEnds;
};

class InfoOptionsStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(InfoOptionsStart, OnlyTheExactOptionsEndTheProgram) {
  EXPECT_EQ(infoOptionText(GetParam().args, TbrandProfile::second()).has_value(),
            GetParam().printsAndEnds);
}

// An option counts at any place among the arguments, but only when spelled exactly.
INSTANTIATE_TEST_SUITE_P(Cases, InfoOptionsStart,
                         ::testing::Values(StartCase{{}, false}, StartCase{{"-emulate"}, false},
                                           StartCase{{"/home/u/site-a.Z70"}, false},
                                           StartCase{{"--versions"}, false},  // not the option
                                           StartCase{{"-version"}, false},
                                           StartCase{{"--version"}, true},
                                           StartCase{{"-emulate", "--version"}, true},
                                           StartCase{{"site.Z70", "--help"}, true}));

}  // namespace
}  // namespace z70
