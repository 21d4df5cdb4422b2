#pragma once

#include <QWidget>

namespace z70 {
class TsplashScreen;
}

namespace z70::qt {

// The splash window: borderless, centred, the picture filling it; its timer runs from here.
class SplashScreenView : public QWidget {
 public:
  explicit SplashScreenView(z70::TsplashScreen& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
