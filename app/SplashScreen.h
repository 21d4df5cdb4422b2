#pragma once

#include <string>

#include "app/Picture.h"
#include "platform/Form.h"

namespace z70 {

// The splash window: borderless, centred, one picture filling it. Its repeating 3000 ms timer
// runs from creation; every tick closes (hides) the window, so a splash shown at the main
// window's first activation disappears 3000 ms after start-up.
class TsplashScreen : public Form {
 public:
  static constexpr int kInterval = 3000;
  static constexpr int kClientWidth = 458;
  static constexpr int kClientHeight = 349;

  // picture: the brand's splash picture resource.
  explicit TsplashScreen(std::string picture);

  Picture Image1{"Image1"};
  Timer Timer1{"Timer1"};

  // Borderless and centred on the screen (the view applies both).
  const bool borderless = true;
  const bool screenCentre = true;

  void Timer1Timer();

  // What a screen reader calls the picture.
  std::string accessibleName(const Control&) const { return "Splash picture"; }
};

}  // namespace z70
