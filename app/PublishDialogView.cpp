/*
 * Builds the Qt widgets for the publish dialog, a caption, an edit and a hint for each box and
 * then the two buttons, and binds the form to this widget last.
 */
#include "app/PublishDialogView.h"

#include <QLabel>
#include <QPushButton>

#include "app/PublishDialog.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

PublishDialogView::PublishDialogView(z70::TpublishDialog& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()) {
  setObjectName(toQ(form.name()));
  for (size_t n = 0; n < z70::TpublishDialog::kBoxes; ++n) {
    newLabel(form.label(n), this);
    newEdit(form.box(n), this);
    // The hints are smaller than the captions, and paler.
    QLabel* hint = newLabel(form.hint(n), this);
    QFont small = hint->font();
    // The size is scaled from the label's own font, so 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    hint->setForegroundRole(QPalette::PlaceholderText);
  }
  auto* ok = newButton(form.save, this);
  ok->setDefault(form.save.isDefault);
  newButton(form.cancel, this);
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
}

}  // namespace z70::qt
