#include "radio/BlockedFrequenciesView.h"

#include <QLabel>
#include <QPushButton>

#include "platform/qt/Binders.h"
#include "radio/BlockedFrequencies.h"

namespace z70::qt {

BlockedFrequenciesView::BlockedFrequenciesView(z70::TblockedFrequencies& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()) {
  setObjectName(toQ(form.name()));
  for (int n = 0; n < z70::blockedFrequencyCount; ++n) {
    newEdit(form.box(n), this);
    // The labels are as wide as their text in this font; the form lines the boxes up after
    // the last, widest one.
    z70::Label& label = form.label(n);
    QLabel* l = newLabel(label, this);
    label.setWidth(l->fontMetrics().horizontalAdvance(toQ(label.caption())) + 4);
  }
  auto* ok = newButton(form.save, this);
  ok->setDefault(form.save.isDefault);
  newButton(form.cancel, this);
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
}

}  // namespace z70::qt
