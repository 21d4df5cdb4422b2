#include "diag/TerminalView.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "diag/Terminal.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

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
  auto* input = new QLineEdit(this);
  bindEdit(form.input, input);
  form.atHeight = QFontMetrics(this->font()).height();
  resize(form.width(), form.height());
  bindForm(form, this);
}

}  // namespace z70::qt
