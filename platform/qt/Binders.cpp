#include "platform/qt/Binders.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>
#include <algorithm>
#include <map>

namespace z70::qt {

namespace {

std::map<const z70::Control*, QPointer<QWidget>>& registry() {
  static std::map<const z70::Control*, QPointer<QWidget>> r;
  return r;
}

// Keeps a widget from echoing model-made changes back into the model.
struct Guard {
  explicit Guard(bool& f) : flag(f) { flag = true; }
  ~Guard() { flag = false; }
  bool& flag;
};

class FocusFilter : public QObject {
 public:
  FocusFilter(z70::Control& c, QObject* parent) : QObject(parent), c_(c) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn && c_.form() && c_.form()->activeControl() != &c_)
      c_.form()->userFocused(&c_);
    return false;
  }

 private:
  z70::Control& c_;
};

// Asks the model's key filter before the toolkit edits the text.
class KeyFilter : public QObject {
 public:
  KeyFilter(std::function<char(char)> filter, QWidget* target, QObject* parent)
      : QObject(parent), filter_(std::move(filter)), target_(target) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    char key = 0;
    switch (ke->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        key = 13;
        break;
      case Qt::Key_Escape:
        key = 27;
        break;
      case Qt::Key_Backspace:
        key = 8;
        break;
      default: {
        // The filters judge one byte; a character beyond ASCII is several bytes of UTF-8, so
        // the toolkit inserts it and the change passes the filter byte by byte (filterAccepts).
        QString t = ke->text();
        if (t.size() != 1 || t[0].unicode() < 0x20 || t[0].unicode() >= 0x7F) return false;
        key = static_cast<char>(t[0].unicode());
      }
    }
    char out = filter_(key);
    if (out == 0) return true;  // swallowed
    if (out == key) return false;
    if (static_cast<unsigned char>(out) >= 0x20 && static_cast<unsigned char>(out) < 0x7F) {
      // Replaced key: let the toolkit insert the replacement instead.
      QKeyEvent repl(QEvent::KeyPress, 0, ke->modifiers(), QString(QChar(uchar(out))));
      QApplication::sendEvent(target_, &repl);
    }
    return true;
  }

 private:
  std::function<char(char)> filter_;
  QWidget* target_;
};

// Text that reached a field without passing the key filter (pasted, dropped, from an input
// method or an assistive technology): the characters it adds to the model's text are put to
// the same filter, one by one. The change stands only when the filter lets every one of them
// through unchanged; a refused change is not partly applied. Typed keys passed the filter
// already and pass it again (the filters have no side effects for printable keys).
bool filterAccepts(const std::function<char(char)>& filter, const std::string& before,
                   const std::string& after) {
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
    ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  for (size_t i = prefix; i < after.size() - suffix; ++i) {
    const char key = after[i];
    if (static_cast<unsigned char>(key) < 0x20) return false;
    if (filter(key) != key) return false;
  }
  return true;
}

void applyCommon(z70::Control& c, QWidget* w) {
  w->setEnabled(c.enabled());
  w->setVisible(c.visible());
  w->setToolTip(toQ(c.hint()));
  const auto& b = c.bounds();
  if (b.width > 0 && b.height > 0 && w->geometry() != QRect(b.left, b.top, b.width, b.height))
    w->setGeometry(b.left, b.top, b.width, b.height);
}

// Chains the view's refresh behind the model's observer.
void observe(z70::Control& c, QWidget* w, std::function<void()> refresh) {
  QPointer<QWidget> guard(w);
  c.setObserver([&c, guard, refresh] {
    if (!guard) return;
    applyCommon(c, guard);
    refresh();
  });
  applyCommon(c, w);
  refresh();
}

QIcon imageIcon(const z70::ImageList* list, int index) {
  if (!list || index < 0 || index >= static_cast<int>(list->resources.size())) return {};
  return QIcon(toQ(list->resources[static_cast<size_t>(index)]));
}

QIcon rowIcon(const z70::ImageList* images, const z70::ImageList* states, int image, int state) {
  QIcon img = imageIcon(images, image);
  QIcon st = imageIcon(states, state);
  if (st.isNull()) return img;
  if (img.isNull()) return st;
  // State image left of the node image, as a classic tree draws them.
  QPixmap pm(34, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.drawPixmap(0, 0, st.pixmap(16, 16));
  p.drawPixmap(18, 0, img.pixmap(16, 16));
  p.end();
  return QIcon(pm);
}

// The icons of one list's or tree's rows, made once per image and state: a row that changes
// takes the same icon again. A new icon per change left its drawn pixmaps in the toolkit's
// pixmap cache under a new key each time, so memory grew with every poll of a monitoring run.
class RowIcons {
 public:
  RowIcons(const z70::ImageList* images, const z70::ImageList* states)
      : images_(images), states_(states) {}
  const QIcon& of(int image, int state) {
    auto it = icons_.find({image, state});
    if (it == icons_.end())
      it = icons_.emplace(std::pair{image, state}, rowIcon(images_, states_, image, state)).first;
    return it->second;
  }

 private:
  const z70::ImageList* images_;
  const z70::ImageList* states_;
  std::map<std::pair<int, int>, QIcon> icons_;
};

}  // namespace

QString toQ(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string fromQ(const QString& s) {
  QByteArray b = s.toUtf8();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}
QString pathToQ(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
std::string pathFromQ(const QString& path) {
  QByteArray b = QFile::encodeName(path);
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}
QString caption(const std::string& s) {
  return toQ(s);
}
QString menuCaption(const z70::MenuItem& item) {
  if (!item.captionIsPath) return toQ(item.caption());
  return pathToQ(item.caption()).replace('&', QStringLiteral("&&"));
}

// The window manager's frame around a window, as last seen on a shown one: before a window
// is first shown its frame is not known yet, and its title bar must still fit on the screen.
QMargins frameMargins(const QWidget* w) {
  static QMargins lastSeen;
  const QRect f = w->frameGeometry();
  const QRect g = w->geometry();
  const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                   f.bottom() - g.bottom());
  if (!m.isNull()) lastSeen = m;
  return m.isNull() ? lastSeen : m;
}

QPoint keepFrameInside(QPoint at, QSize frame, const QRect& area) {
  const z70::Bounds b = z70::keptInside({at.x(), at.y(), frame.width(), frame.height()},
                                        {area.left(), area.top(), area.width(), area.height()});
  return {b.left, b.top};
}

void centreOnScreen(QWidget* w) {
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  QRect area = s->availableGeometry();
  const QMargins m = frameMargins(w);
  const QSize size = w->size().grownBy(m);
  w->move(keepFrameInside(area.center() - QPoint(size.width() / 2, size.height() / 2), size, area));
}

Qt::WindowFlags dialogWindowFlags() {
  return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
}

QWidget* widgetFor(const z70::Control& c) {
  auto it = registry().find(&c);
  return it == registry().end() ? nullptr : it->second.data();
}

void bindControl(z70::Control& c, QWidget* w) {
  registry()[&c] = w;
  w->setObjectName(toQ(c.name()));
  w->installEventFilter(new FocusFilter(c, w));
  applyCommon(c, w);
}

void bindLabel(z70::Label& m, QLabel* w) {
  bindControl(m, w);
  observe(m, w, [&m, w] {
    w->setText(toQ(m.caption()));
    if (m.focusControl)
      if (QWidget* buddy = widgetFor(*m.focusControl)) w->setBuddy(buddy);
  });
}

void bindGroupBox(z70::GroupBox& m, QGroupBox* w) {
  bindControl(m, w);
  observe(m, w, [&m, w] {
    w->setTitle(toQ(m.caption()));
    w->setAccessibleName(QString(toQ(m.caption())).remove('&'));
  });
}

namespace {
// A masked field's text keeps its separators and shows the mask's blank for positions not
// filled ("  :  "), as the model holds it; QLineEdit::text() would drop the blanks.
QString shownText(const QLineEdit* w) {
  return w->inputMask().isEmpty() ? w->text() : w->displayText();
}
}  // namespace

namespace {
// The models count caret and selection in bytes of their UTF-8 text; the toolkit in UTF-16
// units of its own.
int bytePos(const QString& text, int pos) {
  return static_cast<int>(text.left(pos).toUtf8().size());
}
int widgetPos(const std::string& text, int pos) {
  const auto n = static_cast<size_t>(std::clamp(pos, 0, static_cast<int>(text.size())));
  return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(n)).size());
}
}  // namespace

void bindEdit(z70::Edit& m, QLineEdit* w) {
  bindControl(m, w);
  auto echo = std::make_shared<bool>(false);
  w->installEventFilter(new KeyFilter([&m](char k) { return m.keyPress(k); }, w, w));
  // Every change of the text, whatever its source, reaches the model or is undone.
  QObject::connect(w, &QLineEdit::textChanged, w, [&m, w, echo](const QString&) {
    if (*echo) return;
    Guard g(*echo);
    const std::string text = fromQ(shownText(w));
    if (!m.enabled() || m.readOnly() ||
        !filterAccepts([&m](char k) { return m.keyPress(k); }, m.text(), text)) {
      w->setText(toQ(m.text()));
      w->setCursorPosition(widgetPos(m.text(), m.selStart()));
      return;
    }
    const QString shown = shownText(w);
    int start = w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
    int len = w->hasSelectedText() ? static_cast<int>(w->selectedText().size()) : 0;
    const int byteStart = bytePos(shown, start);
    m.userEdited(text, byteStart, bytePos(shown, start + len) - byteStart);
  });
  QObject::connect(w, &QLineEdit::cursorPositionChanged, w, [&m, w, echo](int, int pos) {
    if (*echo) return;
    Guard g(*echo);
    const QString shown = shownText(w);
    if (w->hasSelectedText()) {
      const int start = bytePos(shown, w->selectionStart());
      const int end =
          bytePos(shown, w->selectionStart() + static_cast<int>(w->selectedText().size()));
      m.setSelection(start, end - start);
    } else {
      m.setSelection(bytePos(shown, pos), 0);
    }
  });
  observe(m, w, [&m, w, echo] {
    if (*echo) return;
    Guard g(*echo);
    if (!m.editMask.empty() && w->inputMask() != toQ(m.editMask)) w->setInputMask(toQ(m.editMask));
    if (shownText(w) != toQ(m.text())) w->setText(toQ(m.text()));
    w->setReadOnly(m.readOnly());
    if (m.maxLength > 0) w->setMaxLength(m.maxLength);
    const int start = widgetPos(m.text(), m.selStart());
    if (m.selLength() > 0)
      w->setSelection(start, widgetPos(m.text(), m.selStart() + m.selLength()) - start);
    else if (w->cursorPosition() != start)
      w->setCursorPosition(start);
  });
}

namespace {
constexpr int kDetailRole = Qt::UserRole + 1;

// Shows an entry's second text beside it in the drop-down list only; the box's text stays the
// entry's own.
class DetailDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QString detail = index.data(kDetailRole).toString();
    if (!detail.isEmpty()) option->text += QStringLiteral("   ") + detail;
  }
};
}  // namespace

void bindComboBox(z70::ComboBox& m, QComboBox* w) {
  bindControl(m, w);
  w->setItemDelegate(new DetailDelegate(w));
  auto echo = std::make_shared<bool>(false);
  w->setEditable(m.style == z70::ComboBox::Style::DropDown);
  if (w->lineEdit())
    w->lineEdit()->installEventFilter(
        new KeyFilter([&m](char k) { return m.keyPress(k); }, w->lineEdit(), w));
  QObject::connect(w, QOverload<int>::of(&QComboBox::activated), w, [&m, echo](int i) {
    if (*echo) return;
    Guard g(*echo);
    m.userSelect(i);
  });
  // Every change of the editable text reaches the model or is undone; an entry of the list is
  // not typed input and needs no filter.
  if (QLineEdit* line = w->lineEdit())
    QObject::connect(line, &QLineEdit::textChanged, w, [&m, line, echo](const QString& t) {
      if (*echo) return;
      Guard g(*echo);
      const std::string text = fromQ(t);
      const bool listed = m.indexOf(text) >= 0;
      if (!m.enabled() ||
          (!listed && !filterAccepts([&m](char k) { return m.keyPress(k); }, m.text(), text))) {
        line->setText(toQ(m.text()));
        return;
      }
      m.userEdited(text);
    });
  observe(m, w, [&m, w, echo] {
    if (*echo) return;
    Guard g(*echo);
    QStringList items;
    for (auto& s : m.items()) items << toQ(s);
    QStringList current;
    for (int i = 0; i < w->count(); ++i) current << w->itemText(i);
    QStringList details;
    for (auto& d : m.details()) details << toQ(d);
    QStringList currentDetails;
    for (int i = 0; i < w->count(); ++i) currentDetails << w->itemData(i, kDetailRole).toString();
    if (current != items || currentDetails != details) {
      w->clear();
      w->addItems(items);
      int widest = 0;
      for (int i = 0; i < details.size() && i < w->count(); ++i) {
        w->setItemData(i, details[i], kDetailRole);
        widest =
            std::max(widest, w->fontMetrics().horizontalAdvance(items[i] + "   " + details[i]));
      }
      // The list is as wide as its longest entry with its detail, even beyond the box.
      w->view()->setMinimumWidth(widest + 32);
    }
    w->setCurrentIndex(m.itemIndex());
    if (w->isEditable() && w->currentText() != toQ(m.text())) w->setEditText(toQ(m.text()));
  });
}

void bindRadioGroup(z70::RadioGroup& m, QGroupBox* w) {
  bindControl(m, w);
  auto echo = std::make_shared<bool>(false);
  auto buttons = std::make_shared<std::vector<QPointer<QRadioButton>>>();
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(6, 2, 6, 2);
  grid->setSpacing(0);
  observe(m, w, [&m, w, echo, buttons, grid] {
    Guard g(*echo);
    w->setTitle(toQ(m.caption()));
    w->setAccessibleName(QString(toQ(m.caption())).remove('&'));
    if (buttons->size() != m.items().size()) {
      for (auto& b : *buttons) delete b.data();
      buttons->clear();
      int cols = std::max(1, m.columns);
      int rows = (static_cast<int>(m.items().size()) + cols - 1) / cols;
      for (size_t i = 0; i < m.items().size(); ++i) {
        auto* rb = new QRadioButton(w);
        int idx = static_cast<int>(i);
        grid->addWidget(rb, idx % std::max(1, rows), idx / std::max(1, rows));
        QObject::connect(rb, &QRadioButton::toggled, rb, [&m, echo, idx](bool on) {
          if (*echo || !on) return;
          Guard g(*echo);
          m.setItemIndex(idx);
        });
        buttons->push_back(rb);
      }
    }
    for (size_t i = 0; i < buttons->size(); ++i) {
      (*buttons)[i]->setText(toQ(m.items()[i]));
      (*buttons)[i]->setAccessibleName(QString(toQ(m.items()[i])).remove('&'));
      (*buttons)[i]->setAutoExclusive(false);
      (*buttons)[i]->setChecked(static_cast<int>(i) == m.itemIndex());
      (*buttons)[i]->setAutoExclusive(true);
    }
  });
}

void bindCheckBox(z70::CheckBox& m, QCheckBox* w) {
  bindControl(m, w);
  auto echo = std::make_shared<bool>(false);
  QObject::connect(w, &QCheckBox::clicked, w, [&m, echo](bool on) {
    if (*echo) return;
    Guard g(*echo);
    m.setChecked(on);
  });
  observe(m, w, [&m, w, echo] {
    Guard g(*echo);
    w->setText(toQ(m.caption()));
    w->setAccessibleName(QString(toQ(m.caption())).remove('&'));
    w->setChecked(m.checked());
  });
}

void bindButton(z70::Button& m, QAbstractButton* w) {
  bindControl(m, w);
  QObject::connect(w, &QAbstractButton::clicked, w, [&m] { m.click(); });
  // Esc belongs to the button only while it can be pressed; otherwise the fields keep it.
  QPointer<QShortcut> esc;
  if (m.isCancel) {
    esc = new QShortcut(QKeySequence(Qt::Key_Escape), w->window());
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, w, [&m] { m.click(); });
  }
  observe(m, w, [&m, w, esc] {
    w->setText(toQ(m.caption()));
    w->setAccessibleName(QString(toQ(m.caption())).remove('&'));
    if (!m.glyph.empty()) w->setIcon(QIcon(toQ(m.glyph)));
    if (esc) esc->setEnabled(m.enabled() && m.visible());
  });
}

void bindProgressBar(z70::ProgressBar& m, QProgressBar* w) {
  bindControl(m, w);
  w->setTextVisible(true);
  w->setAlignment(Qt::AlignCenter);
  observe(m, w, [&m, w] {
    w->setRange(0, m.maximum());
    w->setValue(m.position());
    // "%" would be read as a placeholder of the bar's format.
    w->setFormat(toQ(m.text()).replace('%', "%%"));
  });
}

namespace {
// A carriage return inside a line (the echo of a command keeps its CR) is not shown: the
// toolkit would draw it as an empty line after every command.
QString shownMemoText(QString text) {
  text.remove('\r');
  return text;
}
}  // namespace

void bindMemo(z70::Memo& m, QPlainTextEdit* w) {
  bindControl(m, w);
  w->setReadOnly(true);
  // The toolkit drops its oldest lines as the model does.
  w->setMaximumBlockCount(static_cast<int>(m.maxLines));
  QPointer<QPlainTextEdit> guard(w);
  m.onLineAdded = [guard, &m](const std::string& line) {
    if (!guard) return;
    guard->appendPlainText(shownMemoText(toQ(line)));
    // The model dropped its oldest lines for its byte bound: the screen drops as many.
    if (m.maxBytes == 0) return;
    const int surplus = guard->blockCount() - static_cast<int>(m.lineCount());
    if (surplus <= 0) return;
    QTextCursor cursor(guard->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, surplus);
    cursor.removeSelectedText();
  };
  observe(m, w, [&m, w] {
    QString all = shownMemoText(toQ(m.text()));
    if (w->toPlainText() != all) w->setPlainText(all);
  });
}

namespace {
// A press over the list goes to the model, which selects; the toolkit's own selection on a
// press would select before the form could ask about unsaved changes.
class ListPressFilter : public QObject {
 public:
  ListPressFilter(z70::ListView& m, QTreeWidget* w) : QObject(w), m_(m), w_(w) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
      return false;
    if (!m_.onMouseDown) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    QTreeWidgetItem* item = w_->itemAt(me->position().toPoint());
    const int row = item ? w_->indexOfTopLevelItem(item) : -1;
    if (m_.multiSelect && me->button() == Qt::RightButton && row >= 0 &&
        m_.selectedRows().size() > 1) {
      // The popup acts on the rows selected, when the press falls on one of them.
      const std::vector<int> rows = m_.selectedRows();
      if (std::find(rows.begin(), rows.end(), row) != rows.end()) return true;
    }
    if (m_.multiSelect && me->button() == Qt::LeftButton && e->type() == QEvent::MouseButtonPress) {
      // Ctrl or Shift adds to the selection; the current row (and what shows it) stays.
      if (me->modifiers() & Qt::ControlModifier) {
        m_.toggleRow(row);
        return true;
      }
      if (me->modifiers() & Qt::ShiftModifier) {
        m_.extendTo(row);
        return true;
      }
    }
    if (m_.multiSelect) m_.setAddedRows({});
    m_.mouseDown(row);
    // The press was taken, so the toolkit reports no double-click of its own.
    if (e->type() == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton && item &&
        m_.onDblClick)
      m_.onDblClick();
    // The context menu still follows a right press.
    return me->button() == Qt::LeftButton;
  }

 private:
  z70::ListView& m_;
  QTreeWidget* w_;
};

void fillListRow(QTreeWidgetItem* row, const z70::ListView::Item& it, int columns,
                 RowIcons& icons) {
  row->setText(0, toQ(it.caption));
  row->setIcon(0, icons.of(it.imageIndex, it.stateIndex));
  for (int c = 1; c < columns; ++c) {
    const size_t sub = static_cast<size_t>(c - 1);
    row->setText(c, sub < it.subItems.size() ? toQ(it.subItems[sub]) : QString());
  }
  const QBrush background = it.background ? QBrush(QColor::fromRgb(*it.background)) : QBrush();
  for (int c = 0; c < columns; ++c) {
    row->setToolTip(c, toQ(it.hint));
    row->setBackground(c, background);
  }
}

void showSortMark(const z70::ListView& m, QTreeWidget* w) {
  const z70::ListView::SortMark mark = m.sortMark();
  QHeaderView* header = w->header();
  header->setSortIndicatorShown(mark.column >= 0);
  if (mark.column >= 0)
    header->setSortIndicator(mark.column,
                             mark.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void fitListColumns(z70::ListView& m, QTreeWidget* w) {
  for (size_t i = 0; i < m.columns.size(); ++i) {
    if (!m.columns[i].fitContents) continue;
    const int c = static_cast<int>(i);
    w->resizeColumnToContents(c);
    w->setColumnWidth(c, std::max(w->columnWidth(c), m.columns[i].width));
  }
}

// One changed row: a column sized to its contents grows when the row's text needs more room
// (measuring every row again on each change would cost a monitoring run seconds of CPU).
void growListColumns(z70::ListView& m, QTreeWidget* w, QTreeWidgetItem* row) {
  const QFontMetrics metrics(w->font());
  for (size_t i = 0; i < m.columns.size(); ++i) {
    if (!m.columns[i].fitContents) continue;
    const int c = static_cast<int>(i);
    // The text, the cell's margins, and in the first column the row's icon.
    int needed = metrics.horizontalAdvance(row->text(c)) + 16;
    if (c == 0) needed += w->iconSize().width() + 8;
    if (needed > w->columnWidth(c)) w->setColumnWidth(c, needed);
  }
}

void fillListHeader(z70::ListView& m, QTreeWidget* w) {
  const int count = static_cast<int>(std::max<size_t>(1, m.columns.size()));
  QStringList headers;
  for (auto& c : m.columns) headers << toQ(c.caption);
  QTreeWidgetItem* header = w->headerItem();
  bool same = w->columnCount() == count;
  for (int i = 0; same && i < headers.size(); ++i) same = header->text(i) == headers[i];
  // The widths the model asked for last: a column the model widens grows to its new width, the
  // user's own sizing of the other columns stays.
  static const char* const kModelWidths = "z70ModelColumnWidths";
  QList<QVariant> widths;
  for (const auto& c : m.columns) widths << c.width;
  const QList<QVariant> before = w->property(kModelWidths).toList();
  w->setProperty(kModelWidths, widths);
  if (same) {
    for (int i = 0; i < widths.size() && i < before.size(); ++i)
      if (widths[i] != before[i] && widths[i].toInt() > w->columnWidth(i))
        w->setColumnWidth(i, widths[i].toInt());
    return;
  }
  // A new set of columns takes the model's widths.
  w->setColumnCount(count);
  w->setHeaderLabels(headers);
  for (size_t i = 0; i < m.columns.size(); ++i)
    w->setColumnWidth(static_cast<int>(i), m.columns[i].width);
}

void fillListRows(z70::ListView& m, QTreeWidget* w, RowIcons& icons) {
  fillListHeader(m, w);
  w->clear();
  for (const auto& it : m.items()) fillListRow(new QTreeWidgetItem(w), it, w->columnCount(), icons);
  if (m.selectedIndex() >= 0 && m.selectedIndex() < w->topLevelItemCount())
    w->setCurrentItem(w->topLevelItem(m.selectedIndex()));
  fitListColumns(m, w);
}
}  // namespace

void bindListView(z70::ListView& m, QTreeWidget* w, const z70::ImageList* images,
                  const z70::ImageList* states) {
  bindControl(m, w);
  auto echo = std::make_shared<bool>(false);
  auto icons = std::make_shared<RowIcons>(images, states);
  w->setRootIsDecorated(false);
  w->setSelectionMode(m.multiSelect ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
  w->setColumnCount(0);
  fillListHeader(m, w);
  if (m.multiSelect) {
    // The keyboard's selection (Shift+arrows) reaches the model as added rows.
    QObject::connect(w, &QTreeWidget::itemSelectionChanged, w, [&m, w, echo] {
      if (*echo) return;
      Guard g(*echo);
      std::vector<int> rows = m.addedRows();
      std::vector<int> selected;
      for (QTreeWidgetItem* item : w->selectedItems())
        selected.push_back(w->indexOfTopLevelItem(item));
      std::erase_if(rows, [&](int r) {
        return std::find(selected.begin(), selected.end(), r) == selected.end();
      });
      for (int r : selected)
        if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
      m.setAddedRows(std::move(rows));
    });
  }
  QObject::connect(w, &QTreeWidget::currentItemChanged, w, [&m, w, echo](QTreeWidgetItem* cur) {
    if (*echo) return;
    Guard g(*echo);
    m.setSelectedIndex(cur ? w->indexOfTopLevelItem(cur) : -1);
  });
  QObject::connect(w, &QTreeWidget::itemClicked, w, [&m] {
    if (m.onClick) m.onClick();
  });
  QObject::connect(w, &QTreeWidget::itemDoubleClicked, w, [&m] {
    if (m.onDblClick) m.onDblClick();
  });
  // The form sorts the rows itself (they map to its radios by position); the header only asks.
  w->header()->setSectionsClickable(true);
  QObject::connect(w->header(), &QHeaderView::sectionClicked, w,
                   [&m](int section) { m.columnClick(section); });
  w->viewport()->installEventFilter(new ListPressFilter(m, w));
  if (m.popupMenu) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(w);
    bindMenu(*m.popupMenu, menu);
    QObject::connect(w, &QWidget::customContextMenuRequested, w,
                     [w, menu](const QPoint& p) { menu->popup(w->viewport()->mapToGlobal(p)); });
  }
  QPointer<QTreeWidget> guard(w);
  m.setRowsObserver([&m, guard, echo, icons] {
    if (!guard) return;
    Guard g(*echo);
    fillListRows(m, guard, *icons);
  });
  m.setItemObserver([&m, guard, icons](size_t index) {
    if (!guard) return;
    QTreeWidgetItem* row = guard->topLevelItem(static_cast<int>(index));
    if (!row || guard->topLevelItemCount() != static_cast<int>(m.items().size())) {
      fillListRows(m, guard, *icons);
      return;
    }
    fillListRow(row, m.items()[index], guard->columnCount(), *icons);
    growListColumns(m, guard, row);
  });
  observe(m, w, [&m, w, echo, icons] {
    Guard g(*echo);
    if (w->topLevelItemCount() != static_cast<int>(m.items().size())) fillListRows(m, w, *icons);
    showSortMark(m, w);
    int sel = m.selectedIndex();
    w->setCurrentItem(sel >= 0 && sel < w->topLevelItemCount() ? w->topLevelItem(sel) : nullptr);
    if (m.multiSelect) {
      for (int r = 0; r < w->topLevelItemCount(); ++r) w->topLevelItem(r)->setSelected(false);
      for (int r : m.selectedRows())
        if (r < w->topLevelItemCount()) w->topLevelItem(r)->setSelected(true);
    }
  });
}

namespace {
void fillTree(z70::TreeView& m, QTreeWidget* w, RowIcons& icons,
              std::shared_ptr<std::map<QTreeWidgetItem*, z70::TreeView::Node*>> map) {
  w->clear();
  map->clear();
  std::function<void(QTreeWidgetItem*, const z70::TreeView::Node&)> add =
      [&](QTreeWidgetItem* parent, const z70::TreeView::Node& n) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(w);
        item->setText(0, toQ(n.text));
        item->setIcon(0, icons.of(n.imageIndex, n.stateIndex));
        (*map)[item] = const_cast<z70::TreeView::Node*>(&n);
        for (auto& c : n.children) add(item, *c);
        item->setExpanded(true);
        if (&n == m.selected()) w->setCurrentItem(item);
      };
  for (auto& r : m.roots()) add(nullptr, *r);
}
}  // namespace

void bindTreeView(z70::TreeView& m, QTreeWidget* w, const z70::ImageList* images,
                  const z70::ImageList* states) {
  bindControl(m, w);
  auto echo = std::make_shared<bool>(false);
  auto map = std::make_shared<std::map<QTreeWidgetItem*, z70::TreeView::Node*>>();
  auto icons = std::make_shared<RowIcons>(images, states);
  w->setHeaderHidden(true);
  QObject::connect(w, &QTreeWidget::currentItemChanged, w, [&m, echo, map](QTreeWidgetItem* cur) {
    if (*echo) return;
    Guard g(*echo);
    auto it = map->find(cur);
    m.setSelected(it == map->end() ? nullptr : it->second);
  });
  QPointer<QTreeWidget> guard(w);
  m.setStructureObserver([&m, guard, echo, icons, map] {
    if (!guard) return;
    Guard g(*echo);
    fillTree(m, guard, *icons, map);
  });
  observe(m, w, [&m, w, echo, icons, map] {
    Guard g(*echo);
    fillTree(m, w, *icons, map);
  });
}

void bindStatusBar(z70::StatusBar& m, QStatusBar* w) {
  bindControl(m, w);
  auto labels = std::make_shared<std::vector<QPointer<QLabel>>>();
  w->setSizeGripEnabled(false);
  observe(m, w, [&m, w, labels] {
    while (labels->size() < m.panels.size()) {
      auto* l = new QLabel(w);
      l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      l->setAutoFillBackground(true);
      bool last = labels->size() + 1 == m.panels.size();
      w->addPermanentWidget(l, last ? 1 : 0);
      labels->push_back(l);
    }
    for (size_t i = 0; i < m.panels.size(); ++i) {
      QLabel* l = (*labels)[i];
      if (!l) continue;
      l->setText(toQ(m.panels[i].text));
      if (i + 1 < m.panels.size()) l->setFixedWidth(m.panels[i].width);
      QString style;
      if (m.panels[i].ownerDraw && m.panelColour) {
        std::string bg = m.panelColour(i);
        if (!bg.empty()) style += "background-color:" + toQ(bg) + ";";
      }
      // The font colour is the whole bar's (an error turns every panel's text red).
      if (m.panelFontColour) {
        std::string fg = m.panelFontColour(i);
        if (!fg.empty()) style += "color:" + toQ(fg) + ";";
      }
      l->setStyleSheet(style);
    }
  });
}

QTimer* bindTimer(z70::Timer& m, QObject* parent) {
  auto* t = new QTimer(parent);
  QObject::connect(t, &QTimer::timeout, t, [&m] { m.fire(); });
  QPointer<QTimer> guard(t);
  auto sync = [&m, guard] {
    if (!guard) return;
    guard->setInterval(m.interval());
    if (m.enabled() && !guard->isActive()) guard->start();
    if (!m.enabled() && guard->isActive()) guard->stop();
  };
  m.setObserver(sync);
  sync();
  return t;
}

namespace {
void fillMenu(z70::MenuItem& m, QWidget* w);

QAction* makeAction(z70::MenuItem& item, QWidget* owner) {
  if (item.caption() == "-") {
    auto* sep = new QAction(owner);
    sep->setSeparator(true);
    sep->setVisible(item.visible());
    return sep;
  }
  QAction* a;
  if (!item.items().empty()) {
    auto* sub = new QMenu(menuCaption(item), owner);
    fillMenu(item, sub);
    a = sub->menuAction();
  } else {
    a = new QAction(menuCaption(item), owner);
    QObject::connect(a, &QAction::triggered, a, [&item] { item.click(); });
  }
  a->setObjectName(toQ(item.name()));
  QPointer<QAction> guard(a);
  auto sync = [&item, guard] {
    if (!guard) return;
    guard->setText(menuCaption(item));
    guard->setEnabled(item.enabled());
    guard->setVisible(item.visible());
    guard->setToolTip(toQ(item.hint()));
    guard->setStatusTip(toQ(item.hint()));
    bool checkable = item.checked() || item.autoCheck || item.radioItem;
    guard->setCheckable(checkable);
    guard->setChecked(item.checked());
    if (!item.shortcut.empty()) guard->setShortcut(QKeySequence(toQ(item.shortcut)));
  };
  item.setObserver(sync);
  sync();
  return a;
}

void fillMenu(z70::MenuItem& m, QWidget* w) {
  for (QAction* a : w->actions()) {
    w->removeAction(a);
    if (a->parent() == w) a->deleteLater();
  }
  for (auto& child : m.items()) w->addAction(makeAction(*child, w));
}
}  // namespace

void bindMenuBar(z70::MenuItem& m, QMenuBar* w) {
  QPointer<QMenuBar> guard(w);
  m.setStructureObserver([&m, guard] {
    if (guard) fillMenu(m, guard);
  });
  fillMenu(m, w);
}

void bindMenu(z70::MenuItem& m, QMenu* w) {
  QPointer<QMenu> guard(w);
  m.setStructureObserver([&m, guard] {
    if (guard) fillMenu(m, guard);
  });
  fillMenu(m, w);
}

namespace {
class FormFilter : public QObject {
 public:
  FormFilter(z70::Form& f, QWidget* w, QWidget* client)
      : QObject(w), f_(f), w_(w), client_(client) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // With a separate client widget, its own resize (which follows the window's) reports the
    // client area and runs the form's resize handler.
    if (client_ && o == client_) {
      if (e->type() == QEvent::Resize) {
        syncBounds();
        f_.setClientSize(client_->width(), client_->height());
        f_.resized();
      }
      return false;
    }
    if (o != w_) return false;
    switch (e->type()) {
      case QEvent::Resize: {
        syncBounds();
        if (client_) break;
        f_.setClientSize(w_->width(), w_->height());
        f_.resized();
        break;
      }
      case QEvent::Move:
        // Where the user put the window: other windows are placed beside it.
        syncBounds(true);
        break;
      case QEvent::WindowActivate:
        f_.activated();
        break;
      case QEvent::Close:
        if (!closing) {
          // The user closed the window: the form decides.
          static_cast<QCloseEvent*>(e)->ignore();
          closing = true;
          f_.close();
          closing = false;
          return true;
        }
        break;
      default:
        break;
    }
    return false;
  }
  bool syncing = false;
  bool closing = false;
  // Set once the form had size limits; from then on limits of 0 lift them again.
  bool constrained = false;
  // The form's position last applied to the window or taken from it. A form that places
  // itself (the terminal beside the main window) changes it; until then the window manager
  // places the window.
  QPoint placed;

 private:
  void syncBounds(bool position = false) {
    QSize s = w_->size();
    const bool moved = position && (f_.left() != w_->x() || f_.top() != w_->y());
    if (position) placed = QPoint(w_->x(), w_->y());
    if (moved || f_.width() != s.width() || f_.height() != s.height()) {
      syncing = true;
      f_.setBounds(w_->x(), w_->y(), s.width(), s.height());
      syncing = false;
    }
  }
  z70::Form& f_;
  QWidget* w_;
  QWidget* client_;
};
}  // namespace

void bindForm(z70::Form& f, QWidget* window, QWidget* client) {
  if (QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
    const QRect a = s->availableGeometry();
    f.setScreenArea({a.left(), a.top(), a.width(), a.height()});
  }
  auto* filter = new FormFilter(f, window, client);
  filter->placed = QPoint(f.left(), f.top());
  window->installEventFilter(filter);
  if (client) client->installEventFilter(filter);
  QPointer<QWidget> guard(window);
  auto loop = std::make_shared<QPointer<QEventLoop>>();
  f.setModalRunner([&f, guard, loop]() -> int {
    if (!guard) return z70::mrCancel;
    guard->setWindowModality(Qt::ApplicationModal);
    f.show();
    QEventLoop l;
    *loop = &l;
    l.exec();
    *loop = nullptr;
    guard->setWindowModality(Qt::NonModal);
    f.hide();
    return f.modalResult();
  });
  f.setModalEnder([loop](int) {
    if (*loop) (*loop)->quit();
  });
  f.setCloseRequester([loop] {
    if (*loop) (*loop)->quit();
  });
  auto sync = [&f, guard, filter] {
    if (!guard) return;
    guard->setWindowTitle(toQ(f.caption()));
    if (f.minWidth() || f.minHeight() || f.maxWidth() || f.maxHeight()) filter->constrained = true;
    if (filter->constrained) {
      guard->setMinimumSize(f.minWidth(), f.minHeight());
      guard->setMaximumSize(f.maxWidth() ? f.maxWidth() : QWIDGETSIZE_MAX,
                            f.maxHeight() ? f.maxHeight() : QWIDGETSIZE_MAX);
    }
    const auto& b = f.bounds();
    if (!filter->syncing && b.width > 0 && b.height > 0 &&
        f.windowState() == z70::WindowState::Normal &&
        (guard->width() != b.width || guard->height() != b.height))
      guard->resize(b.width, b.height);
    if (!filter->syncing && f.windowState() == z70::WindowState::Normal &&
        QPoint(b.left, b.top) != filter->placed) {
      // The form placed itself: keep the whole window on the screen it lands on.
      filter->placed = QPoint(b.left, b.top);
      QPoint at(b.left, b.top);
      QScreen* screen = QGuiApplication::screenAt(at);
      if (!screen) screen = guard->screen();
      // The frame (title bar and borders) counts: a window's size leaves it out.
      if (screen)
        at = keepFrameInside(at, guard->size().grownBy(frameMargins(guard)),
                             screen->availableGeometry());
      guard->move(at);
    }
    Qt::WindowStates st = guard->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (f.windowState() == z70::WindowState::Maximized) st |= Qt::WindowMaximized;
    if (f.windowState() == z70::WindowState::Minimized) st |= Qt::WindowMinimized;
    if (guard->windowState() != st) guard->setWindowState(st);
    if (f.visible() && !guard->isVisible()) guard->show();
    if (!f.visible() && guard->isVisible()) guard->hide();
    if (guard->isEnabled() != f.enabled()) guard->setEnabled(f.enabled());
    if (f.busyCursor())
      guard->setCursor(Qt::WaitCursor);
    else
      guard->unsetCursor();
    if (z70::Control* c = f.activeControl())
      if (QWidget* w = widgetFor(*c))
        if (!w->hasFocus() && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
  };
  f.setObserver(sync);
  sync();
}

QLabel* newLabel(z70::Label& m, QWidget* parent) {
  auto* w = new QLabel(parent);
  bindLabel(m, w);
  return w;
}

QGroupBox* newGroupBox(z70::GroupBox& m, QWidget* parent) {
  auto* w = new QGroupBox(parent);
  bindGroupBox(m, w);
  return w;
}

QGroupBox* newRadioGroup(z70::RadioGroup& m, QWidget* parent) {
  auto* w = new QGroupBox(parent);
  bindRadioGroup(m, w);
  return w;
}

QLineEdit* newEdit(z70::Edit& m, QWidget* parent) {
  auto* w = new QLineEdit(parent);
  bindEdit(m, w);
  return w;
}

QComboBox* newComboBox(z70::ComboBox& m, QWidget* parent) {
  auto* w = new QComboBox(parent);
  bindComboBox(m, w);
  return w;
}

QPushButton* newButton(z70::Button& m, QWidget* parent) {
  auto* w = new QPushButton(parent);
  bindButton(m, w);
  return w;
}

}  // namespace z70::qt
