#include "app/SplashScreen.h"

namespace z70 {

TsplashScreen::TsplashScreen(std::string picture) : Form("splashScreen") {
  setBounds(0, 0, kClientWidth, kClientHeight);
  setClientSize(kClientWidth, kClientHeight);
  add(Image1);
  Image1.setBounds(0, 0, 457, 346);
  Image1.setResource(std::move(picture));
  add(Timer1);
  Timer1.setInterval(kInterval);
  Timer1.onTimer = [this] { Timer1Timer(); };
  // The timer is enabled from creation: it runs whether or not the window is ever shown.
  Timer1.setEnabled(true);
}

void TsplashScreen::Timer1Timer() {
  hide();
}

}  // namespace z70
