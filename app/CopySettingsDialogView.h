#pragma once

#include <QWidget>

#include "app/CopySettingsDialog.h"

namespace z70::qt {

// The Copy Settings to Radios dialog's window.
class CopySettingsDialogView : public QWidget {
  Q_OBJECT

 public:
  explicit CopySettingsDialogView(z70::TcopySettingsDialog& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
