#pragma once

#include <array>
#include <string>

namespace z70 {

// The names a project file carries: the brand's product it must name to be opened, the key of
// a radio's type and that key's text for each radio type, and the program's version text.
// A plain value; any thread.
struct TprojectNames {
  std::string productLabel;
  std::string modelKey;                       // "VOR-ISM-Z70" or "Radio Model"
  std::array<std::string, 3> radioTypeNames;  // indexed by TradioType; type 2's is empty
  std::string versionText;
};

}  // namespace z70
