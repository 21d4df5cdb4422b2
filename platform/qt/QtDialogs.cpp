#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QStandardPaths>

#include "platform/qt/Binders.h"

namespace z70::qt {

namespace {
QWidget* owner() {
  return QApplication::activeWindow();
}

// No folder given: the user's documents folder (the program's own folder is not the user's).
QString startFolder(const std::string& dir) {
  if (!dir.empty()) return pathToQ(dir);
  // A folder that does not exist would be proposed as the file's name.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QMessageBox::StandardButton box(QMessageBox::Icon icon, const QString& title,
                                const std::string& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton def) {
  QMessageBox mb(icon, title, toQ(text), buttons, owner());
  mb.setDefaultButton(def);
  QtDialogs::fitTitle(mb);
  return static_cast<QMessageBox::StandardButton>(mb.exec());
}
}  // namespace

void QtDialogs::fitTitle(QMessageBox& box) {
  // The title bar's font is the window manager's; the application's, a little larger, and
  // room for the icon and the close button stand in for it.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int title = QFontMetrics(font).horizontalAdvance(box.windowTitle());
  const int wanted = title + title / 5 + 120;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  // A message box sizes itself to its contents when shown; a spacer in its layout is the way
  // to give it a minimum width that survives that.
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void QtDialogs::info(const std::string& text) {
  box(QMessageBox::Information, title_.isEmpty() ? "Information" : title_, text, QMessageBox::Ok,
      QMessageBox::Ok);
}

void QtDialogs::error(const std::string& text) {
  box(QMessageBox::Critical, "Error", text, QMessageBox::Ok, QMessageBox::Ok);
}

Dialogs::Answer QtDialogs::warningYesNo(const std::string& text) {
  auto r = box(QMessageBox::Warning, "Warning", text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::Yes);
  return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Dialogs::Answer QtDialogs::warningYesNoCancel(const std::string& text) {
  auto r = box(QMessageBox::Warning, "Warning", text,
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (r == QMessageBox::Yes) return Answer::Yes;
  return r == QMessageBox::No ? Answer::No : Answer::Cancel;
}

Dialogs::Answer QtDialogs::warningOkCancel(const std::string& text) {
  auto r = box(QMessageBox::Warning, "Warning", text, QMessageBox::Ok | QMessageBox::Cancel,
               QMessageBox::Ok);
  return r == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

Dialogs::Answer QtDialogs::errorYesCancel(const std::string& text) {
  auto r = box(QMessageBox::Critical, "Error", text, QMessageBox::Yes | QMessageBox::Cancel,
               QMessageBox::Yes);
  return r == QMessageBox::Yes ? Answer::Yes : Answer::Cancel;
}

QString QtDialogs::qtFilter(const std::string& filter) {
  QStringList parts = toQ(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i];
    QString pat = parts[i + 1];
    pat.replace(';', ' ');
    out << (desc.contains('(') ? desc : desc + " (" + pat + ")");
  }
  if (out.isEmpty() && !filter.empty()) out << toQ(filter);
  return out.join(";;");
}

std::string QtDialogs::openFile(const std::string& title, const std::string& filter,
                                const std::string& initialDir) {
  return pathFromQ(
      QFileDialog::getOpenFileName(owner(), toQ(title), startFolder(initialDir), qtFilter(filter)));
}

std::string QtDialogs::saveFile(const std::string& title, const std::string& filter,
                                const std::string& initialDir, const std::string& defaultExt) {
  QFileDialog dlg(owner(), toQ(title), startFolder(initialDir), qtFilter(filter));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // The caller asks about an existing file, saying what will happen to it (replaced, or the
  // polls appended); the box's own question would ask twice, or ask the wrong thing.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  dlg.setDefaultSuffix(toQ(defaultExt));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return pathFromQ(dlg.selectedFiles().first());
}

}  // namespace z70::qt
