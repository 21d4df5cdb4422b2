#include "radio/BlockedFrequencies.h"

namespace z70 {

namespace {
constexpr const char* kCaption = "Blocked Frequency";
}

TblockedFrequencies::TblockedFrequencies() : Form("blockedFrequencies") {
  setCaption(kCaption);
  setBounds(0, 0, 300, 360);
  // The caption is set each time the dialog is shown.
  onShow = [this] { setCaption(kCaption); };
}

}  // namespace z70
