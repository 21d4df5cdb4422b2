#pragma once

#include <QWidget>

namespace z70 {
class Form;
}

namespace z70::qt {

// The window of a form that has no controls of its own yet: caption, size, show and hide.
class BareFormView : public QWidget {
 public:
  explicit BareFormView(z70::Form& form, QWidget* parent = nullptr);
};

// Places a window in the middle of the screen it is on.
void centreOnScreen(QWidget* w);

}  // namespace z70::qt
