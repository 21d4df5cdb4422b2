#pragma once

#include <QWidget>

namespace z70 {
class TpublishDialog;
}

namespace z70::qt {

// The Publish dialog: five labelled boxes, each with its hint line, OK and Cancel. UI thread.
class PublishDialogView : public QWidget {
 public:
  explicit PublishDialogView(z70::TpublishDialog& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
