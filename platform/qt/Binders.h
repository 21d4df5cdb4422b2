#pragma once

// Thin glue between the toolkit-free control models and Qt widgets. A view creates its widgets
// at the model's geometry and binds each one; the binder keeps the widget in step with the
// model (text, enabled, visible, hint, geometry, checks, items) and passes the user's input
// back into the model (key filter first, then the edit, then the change handler). Model changes
// made by code only redraw the widget; they never echo back into the model.

#include <QWidget>

#include "platform/Controls.h"
#include "platform/Form.h"

class QLabel;
class QGroupBox;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QAbstractButton;
class QPushButton;
class QMenu;
class QMenuBar;
class QAction;
class QPlainTextEdit;
class QTreeWidget;
class QStatusBar;
class QProgressBar;
class QTimer;
class QImage;

namespace z70::qt {

// Converts between the models' texts (UTF-8, as every text in our code is) and QString.
QString toQ(const std::string& s);
std::string fromQ(const QString& s);
// A file-system path to and from the toolkit, in the file system's own encoding (the bytes the
// system names the file with), never through a text conversion.
QString pathToQ(const std::string& path);
std::string pathFromQ(const QString& path);
// "&Get" stays "&Get" (Qt uses the same accelerator marker); "&&" stays literal.
QString caption(const std::string& s);
// The caption of a menu item: a label with its accelerator, or a path shown as the system names
// it, every "&" of it literal (a folder "R&D" must not become an accelerator).
QString menuCaption(const z70::MenuItem& item);

// Common properties: enabled, visible, tooltip, geometry (absolute, from the model), focus
// events routed to the control's form. Every bind* below calls it.
void bindControl(z70::Control& c, QWidget* w);

void bindLabel(z70::Label& m, QLabel* w);
void bindGroupBox(z70::GroupBox& m, QGroupBox* w);
void bindEdit(z70::Edit& m, QLineEdit* w);
void bindComboBox(z70::ComboBox& m, QComboBox* w);
// Creates one QRadioButton per item inside the group box, laid out in m.columns columns.
void bindRadioGroup(z70::RadioGroup& m, QGroupBox* w);
void bindCheckBox(z70::CheckBox& m, QCheckBox* w);
// A button marked isCancel is also pressed by Esc anywhere in its window.
void bindButton(z70::Button& m, QAbstractButton* w);
void bindMemo(z70::Memo& m, QPlainTextEdit* w);
// Report list: columns, rows, images (from the image list), selection, popup menu.
void bindListView(z70::ListView& m, QTreeWidget* w, const z70::ImageList* images = nullptr,
                  const z70::ImageList* stateImages = nullptr);
void bindTreeView(z70::TreeView& m, QTreeWidget* w, const z70::ImageList* images = nullptr,
                  const z70::ImageList* stateImages = nullptr);
// Panels are QLabels added to the status bar with the model's widths.
void bindStatusBar(z70::StatusBar& m, QStatusBar* w);
// Position, maximum (0: busy indicator) and the text on the bar.
void bindProgressBar(z70::ProgressBar& m, QProgressBar* w);
// A QTimer owned by parent, following the model's interval and enabled state.
QTimer* bindTimer(z70::Timer& m, QObject* parent);
// Menus: actions (and sub-menus) for every child item of m, rebuilt when items change.
void bindMenuBar(z70::MenuItem& m, QMenuBar* w);
void bindMenu(z70::MenuItem& m, QMenu* w);

// A form's window: caption, geometry, state, visibility, busy cursor, focus requests, resize
// and close events, and the modal runner. The window widget must outlive the form binding.
// client: the widget that is the form's client area (e.g. a main window's central widget,
// below its menu bar); its size is the form's client size and its resize runs the form's
// resize handler. Without one the whole window is the client area.
void bindForm(z70::Form& f, QWidget* window, QWidget* client = nullptr);

// A new widget under parent, bound to the model: the usual way a view makes its controls.
QLabel* newLabel(z70::Label& m, QWidget* parent);
QGroupBox* newGroupBox(z70::GroupBox& m, QWidget* parent);
QGroupBox* newRadioGroup(z70::RadioGroup& m, QWidget* parent);
QLineEdit* newEdit(z70::Edit& m, QWidget* parent);
QComboBox* newComboBox(z70::ComboBox& m, QWidget* parent);
QPushButton* newButton(z70::Button& m, QWidget* parent);

// Places a window in the middle of the screen it is on.
void centreOnScreen(QWidget* w);
// The top-left corner nearest to `at` at which a window frame of that size lies wholly inside
// the area (its top-left corner shows when it is larger).
QPoint keepFrameInside(QPoint at, QSize frame, const QRect& area);
// The title bar of a dialog: a close button only (closing hides it), on top of other windows.
Qt::WindowFlags dialogWindowFlags();

// Finds the widget bound to a control (for tests and robots); nullptr when none.
QWidget* widgetFor(const z70::Control& c);

}  // namespace z70::qt
