// "radiosim --help": every option the synopsis names has a line of its own saying what it does.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tools/radiosim/Usage.h"

namespace z70::radiosim {
namespace {

TEST(RadiosimUsage, EveryOptionOfTheSynopsisHasADescription) {
  const std::string text = kRadiosimUsage;
  const std::string synopsis = text.substr(0, text.find("\n\n"));
  std::set<std::string> named;
  const std::regex option("--[a-z0-9-]+");
  for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), option);
       it != std::sregex_iterator(); ++it)
    named.insert(it->str());
  ASSERT_GE(named.size(), 12u) << synopsis;
  ASSERT_TRUE(named.count("--help") == 0);
  named.insert("--help");

  // "  --name [VALUE]  what it does", the description not empty.
  std::set<std::string> described;
  std::istringstream lines(text);
  const std::regex line(R"(^  (?:-h, )?(--[a-z0-9-]+)(?: [A-Z]+)? +(\S.*)$)");
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line)) {
      EXPECT_TRUE(described.insert(m[1]).second) << "described twice: " << m[1];
      EXPECT_GE(m[2].length(), 10) << l;
    }
  }
  EXPECT_EQ(described, named);
}

}  // namespace
}  // namespace z70::radiosim
