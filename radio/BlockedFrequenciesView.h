#pragma once

#include <QWidget>

namespace z70 {
class TblockedFrequencies;
}

namespace z70::qt {

// The blocked frequencies dialog: twelve labelled boxes, OK and Cancel; stays on top, centred,
// only a close button in its title bar. UI thread.
class BlockedFrequenciesView : public QWidget {
 public:
  explicit BlockedFrequenciesView(z70::TblockedFrequencies& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
