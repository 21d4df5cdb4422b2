/*
 * Builds the Qt widgets of the terminal window and ties them to a Tterminal, which keeps the state
 * and does the work. Construction does all the wiring; afterwards Up and Down go through an event
 * filter to the form's history, and Copy runs on the text widget itself. The form is held by
 * reference, so it must outlive the view.
 */
#include "diag/TerminalView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "diag/Terminal.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

namespace {

// Hands Up and Down of the input line to the form, which recalls its history.
class HistoryKeys : public QObject {
 public:
  HistoryKeys(z70::Tterminal& form, QObject* parent) : QObject(parent), form_(form) {}
  // Returning true consumes the key press before the line edit sees it; false lets other keys and
  // events through. Qt's key codes differ from the form's, so Up is passed on as 38 and Down as
  // 40.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    switch (static_cast<QKeyEvent*>(e)->key()) {
      case Qt::Key_Up:
        form_.inputKeyDown(z70::Tterminal::kKeyUp);
        return true;
      case Qt::Key_Down:
        form_.inputKeyDown(z70::Tterminal::kKeyDown);
        return true;
      default:
        return false;
    }
  }

 private:
  z70::Tterminal& form_;
};

}  // namespace

TerminalView::TerminalView(z70::Tterminal& form, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(toQ(form.name()));
  auto* screen = new QPlainTextEdit(this);
  // A fixed-pitch terminal face, black, 12 pixels high.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(12);
  screen->setFont(font);
  screen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  screen->setFocusPolicy(Qt::ClickFocus);
  screen->setLineWrapMode(QPlainTextEdit::NoWrap);
  QPalette p = screen->palette();
  p.setColor(QPalette::Text, Qt::black);
  screen->setPalette(p);
  bindMemo(form.termScreen, screen);
  // Copying the selection is the toolkit's; Clear and Save As are the form's.
  form.copyItem->onClick = [screen] { screen->copy(); };
  auto* menu = new QMenu(screen);
  bindMenu(form.screenMenu, menu);
  // Without this policy Qt shows the editor's standard menu and never emits the signal connected
  // below.
  screen->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(screen, &QWidget::customContextMenuRequested, screen,
                   [screen, menu](const QPoint& at) { menu->popup(screen->mapToGlobal(at)); });
  auto* input = new QLineEdit(this);
  bindEdit(form.input, input);
  input->installEventFilter(new HistoryKeys(form, input));
  form.atHeight = QFontMetrics(this->font()).height();
  resize(form.width(), form.height());
  bindForm(form, this);
}

}  // namespace z70::qt
