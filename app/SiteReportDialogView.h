#pragma once

#include <QWidget>

#include "app/SiteReportDialog.h"

namespace z70::qt {

// The Site Report dialog's window, and the PDF writer it uses (Qt's text layout on A4 or
// Letter paper by the locale).
class SiteReportDialogView : public QWidget, public z70::TreportPdfWriter {
  Q_OBJECT

 public:
  explicit SiteReportDialogView(z70::TsiteReportDialog& form, QWidget* parent = nullptr);
  ~SiteReportDialogView() override;

  std::string writePdf(const z70::TsiteReport& report, z70::TreportLayout layout,
                       const std::string& path, z70::TreportProgress* progress) override;

 private:
  z70::TsiteReportDialog& form_;
};

}  // namespace z70::qt
