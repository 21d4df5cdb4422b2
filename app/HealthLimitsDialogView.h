#pragma once

#include <QWidget>

namespace z70 {
class ThealthLimitsDialog;
}

namespace z70::qt {

// The health limits dialog: four labelled boxes with their units, OK and Cancel. UI thread.
class HealthLimitsDialogView : public QWidget {
 public:
  explicit HealthLimitsDialogView(z70::ThealthLimitsDialog& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
