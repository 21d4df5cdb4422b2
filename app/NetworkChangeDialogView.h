#pragma once

#include <QWidget>

#include "app/NetworkChangeDialog.h"

namespace z70::qt {

// The Change Network Settings dialog's window: the ticks and boxes, the plan and result table,
// the progress and the buttons, all bound to the form.
class NetworkChangeDialogView : public QWidget {
  Q_OBJECT

 public:
  explicit NetworkChangeDialogView(z70::TnetworkChangeDialog& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
