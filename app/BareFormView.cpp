/*
 * Gives a form with no view of its own a plain top-level window, named, sized and centred before
 * bindForm ties the two together.
 */
#include "app/BareFormView.h"

#include "platform/Form.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

BareFormView::BareFormView(z70::Form& form, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(toQ(form.name()));
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
}

}  // namespace z70::qt
