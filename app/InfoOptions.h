#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/BrandProfile.h"

namespace z70 {

// The command-line options that only print a text and end the program: "--version" and
// "--help", anywhere among the arguments (the program name not counted). Decided before the
// toolkit starts, so they work without a display.
// Returns the text for standard output, or nothing when the program is to start as usual.
std::optional<std::string> infoOptionText(const std::vector<std::string>& arguments,
                                          const TbrandProfile& brand);

}  // namespace z70
