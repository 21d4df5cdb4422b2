#include "app/SiteReportDialogView.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/qt/Binders.h"
#include "report/ReportPdf.h"

namespace z70::qt {

SiteReportDialogView::SiteReportDialogView(z70::TsiteReportDialog& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()), form_(form) {
  setObjectName(toQ(form.name()));
  newLabel(form.noteLabel, this);
  newEdit(form.note, this);
  newRadioGroup(form.format, this);
  newRadioGroup(form.layout, this);
  newLabel(form.historyText, this)->setWordWrap(true);
  auto* bar = new QProgressBar(this);
  bindProgressBar(form.progress, bar);
  auto* ok = newButton(form.write, this);
  ok->setDefault(form.write.isDefault);
  newButton(form.cancel, this);
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
  form.setPdfWriter(this);
}

SiteReportDialogView::~SiteReportDialogView() {
  form_.setPdfWriter(nullptr);
}

std::string SiteReportDialogView::writePdf(const z70::TsiteReport& report,
                                           z70::TreportLayout layout, const std::string& path,
                                           z70::TreportProgress* progress) {
  return writeReportPdf(report, layout, paperForLocale(), path, progress);
}

}  // namespace z70::qt
