#pragma once

#include <string>

#include "platform/Controls.h"

namespace z70 {

// A picture control: shows one image resource, drawn from its top-left corner and clipped to
// the control (a banner wider than the window shows its left part).
class Picture : public Control {
 public:
  using Control::Control;
  const std::string& resource() const { return resource_; }
  void setResource(std::string r) {
    resource_ = std::move(r);
    notifyChanged();
  }
  // Scale the picture to the control instead of clipping it.
  bool stretch = false;

 private:
  std::string resource_;
};

}  // namespace z70
