/*
 * Keeps a label in step with a picture control: each change of the control runs one refresh, which
 * copies its state and draws the image anew. SVG is rendered at the size asked for, and other
 * formats are loaded as they are.
 */
#include "app/PictureView.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSvgRenderer>

#include "app/Picture.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

namespace {

QPixmap render(const QString& resource, QSize size, qreal dpr) {
  QSvgRenderer svg(resource);
  if (!svg.isValid()) return QPixmap(resource);
  // An invalid size, as a picture that does not stretch passes, means the image's natural size.
  if (!size.isValid() || size.isEmpty()) size = svg.defaultSize();
  // The pixmap is allocated in device pixels but painted in logical ones: 100 by 50 at a ratio of
  // 2 gives 200 by 100 pixels.
  QPixmap pm(size * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  return pm;
}

}  // namespace

void bindPicture(z70::Picture& m, QLabel* w) {
  bindControl(m, w);
  w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The observer can outlive the label; the guarded pointer turns null when Qt deletes it, and
  // refresh then does nothing.
  QPointer<QLabel> guard(w);
  auto refresh = [&m, guard] {
    if (!guard) return;
    const auto& b = m.bounds();
    guard->setVisible(m.visible());
    guard->setEnabled(m.enabled());
    guard->setToolTip(toQ(m.hint()));
    if (b.width > 0 && b.height > 0) guard->setGeometry(b.left, b.top, b.width, b.height);
    if (m.resource().empty()) {
      guard->clear();
      return;
    }
    QSize size = m.stretch ? QSize(b.width, b.height) : QSize();
    guard->setPixmap(render(toQ(m.resource()), size, guard->devicePixelRatioF()));
  };
  m.setObserver(refresh);
  refresh();
}

}  // namespace z70::qt
