#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace z70 {

// The diagnostic channel: "Class" padded to 14, ".", method, " -> ", text. Goes to stderr when
// Z70_TRACE=1, nowhere otherwise; tests may capture it. Carries no behaviour.
class Trace {
 public:
  static void write(std::string_view cls, std::string_view method, std::string_view text);
  // A line written as it stands (a few lines carry no padding).
  static void writeRaw(std::string_view line);
  static std::string formatLine(std::string_view cls, std::string_view method,
                                std::string_view text);
  // Replaces the sink (nullptr restores the default). For tests.
  static void setSink(std::function<void(const std::string&)> sink);
  static bool enabled();
};

}  // namespace z70
