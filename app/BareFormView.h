#pragma once

#include <QWidget>

#include "platform/qt/Binders.h"

namespace z70 {
class Form;
}

namespace z70::qt {

// The window of a form that has no controls of its own yet: caption, size, show and hide.
class BareFormView : public QWidget {
 public:
  explicit BareFormView(z70::Form& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
