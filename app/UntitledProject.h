#pragma once

#include <string>

namespace z70 {

class TTopoConfig;

// The project the main window holds while no project file is open. It has no file and no
// radios; creating it puts the group fields to their values for a project without a file and
// the caption to the product label alone. The project store replaces it with the full project
// object, which also covers project files.
class TuntitledProject {
 public:
  explicit TuntitledProject(TTopoConfig& window);

  // Empty: no file behind it.
  const std::string& fileName() const { return fileName_; }

 private:
  std::string fileName_;
};

}  // namespace z70
