#include "app/BareFormView.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/Form.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

BareFormView::BareFormView(z70::Form& form, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(toQ(form.name()));
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
}

void centreOnScreen(QWidget* w) {
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  QRect area = s->availableGeometry();
  QSize size = w->frameGeometry().size().expandedTo(w->size());
  w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

}  // namespace z70::qt
