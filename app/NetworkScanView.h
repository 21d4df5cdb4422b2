#pragma once

#include <QWidget>

namespace z70 {
class TscanResults;
}

class QScrollArea;

namespace z70::qt {

// The scan results window: the summary, the column heads, the rows in a scrolling area, Add
// and Cancel; a dialog on top of the main window. Rows the form makes for a larger offer get
// their widgets when the window is shown. UI thread.
class NetworkScanView : public QWidget {
 public:
  explicit NetworkScanView(z70::TscanResults& form, QWidget* parent = nullptr);

 private:
  void bindNewRows();

  z70::TscanResults& form_;
  QScrollArea* scroll_ = nullptr;
  QWidget* rows_ = nullptr;
  size_t bound_ = 0;
};

}  // namespace z70::qt
