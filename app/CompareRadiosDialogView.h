#pragma once

#include <QWidget>

#include "app/CompareRadiosDialog.h"

namespace z70::qt {

// The Compare Radios dialog's window.
class CompareRadiosDialogView : public QWidget {
  Q_OBJECT

 public:
  explicit CompareRadiosDialogView(z70::TcompareRadiosDialog& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
