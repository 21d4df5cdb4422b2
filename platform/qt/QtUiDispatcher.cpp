/*
 * Hands work to the thread that owns the QCoreApplication instance, either waiting for it to
 * finish or queueing it.
 */
#include "platform/qt/QtUiDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace z70::qt {

bool QtUiDispatcher::isUiThread() const {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void QtUiDispatcher::runBlocking(const std::function<void()>& fn) {
  if (isUiThread()) {
    fn();
    return;
  }
  auto* app = QCoreApplication::instance();
  if (!app || down_.load()) return;
  // Capturing fn by reference works because the blocking connection holds this call until fn has
  // run; on the application's own thread it would deadlock, hence the direct call above.
  QMetaObject::invokeMethod(app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void QtUiDispatcher::post(std::function<void()> fn) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void QtUiDispatcher::processEvents() { QCoreApplication::processEvents(); }

}  // namespace z70::qt
