#include "app/TopoConfigView.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include "app/Application.h"
#include "app/BareFormView.h"
#include "app/PictureView.h"
#include "app/TopoConfig.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

namespace {

// The client area below the menu bar: reports its size to the form, which aligns its controls.
class ClientArea : public QWidget {
 public:
  ClientArea(z70::TTopoConfig& form, QWidget* parent) : QWidget(parent), form_(form) {}

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    form_.setClientSize(width(), height());
    form_.alignControls();
  }

 private:
  z70::TTopoConfig& form_;
};

// The splitter between the radio list and the group tree: a thin handle over the tree's left
// edge. A drag moves the handle; the release hands the new position to the form, which
// places the list and the tree and stores the position.
class SplitterHandle : public QFrame {
 public:
  SplitterHandle(z70::Splitter& model, QWidget* parent) : QFrame(parent), model_(model) {
    setFrameShape(QFrame::VLine);
    setFrameShadow(QFrame::Raised);
    setCursor(Qt::SplitHCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return QFrame::mousePressEvent(e);
    grab_ = e->globalPosition().toPoint().x();
    start_ = x();
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!dragging_) return QFrame::mouseMoveEvent(e);
    move(targetLeft(e), y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!dragging_) return QFrame::mouseReleaseEvent(e);
    dragging_ = false;
    const int left = targetLeft(e);
    // The model decides the final place; put the handle back until it says so.
    move(model_.left(), y());
    model_.userMoved(left);
  }

 private:
  // The handle moves with the pointer; global positions do not shift as the handle moves.
  int targetLeft(QMouseEvent* e) const {
    return start_ + e->globalPosition().toPoint().x() - grab_;
  }
  z70::Splitter& model_;
  int grab_ = 0;
  int start_ = 0;
  bool dragging_ = false;
};

QLabel* label(z70::Label& m, QWidget* parent) {
  auto* w = newLabel(m, parent);
  w->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return w;
}

QGroupBox* group(z70::GroupBox& m, QWidget* parent) {
  return newGroupBox(m, parent);
}
QGroupBox* options(z70::RadioGroup& m, QWidget* parent) {
  return newRadioGroup(m, parent);
}
QLineEdit* edit(z70::Edit& m, QWidget* parent) {
  return newEdit(m, parent);
}
QComboBox* combo(z70::ComboBox& m, QWidget* parent) {
  return newComboBox(m, parent);
}
QPushButton* button(z70::Button& m, QWidget* parent) {
  return newButton(m, parent);
}

}  // namespace

TopoConfigView::TopoConfigView(z70::TTopoConfig& f, z70::Application& app, QWidget* parent)
    : QMainWindow(parent), form_(f) {
  setObjectName(toQ(f.name()));
  bindMenuBar(f.MainMenu1, menuBar());

  client_ = new ClientArea(f, this);
  client_->setObjectName("client");
  setCentralWidget(client_);

  // Banner.
  auto* logo = new QWidget(client_);
  bindControl(f.logoPanel, logo);
  bindPicture(f.QuenvarSystemsBanner, new QLabel(logo));
  bindPicture(f.OrvaneBanner, new QLabel(logo));

  // Parameter panel. Fields are bound before their labels so that each label finds its buddy.
  QGroupBox* configParms = group(f.configParms, client_);
  QGroupBox* groupParms = group(f.groupParms, configParms);
  edit(f.panel.groupID, groupParms);
  edit(f.panel.securityID, groupParms);
  combo(f.panel.rfband, groupParms);
  edit(f.panel.flushTime, groupParms);
  label(f.lGroupID, groupParms);
  label(f.lSecurityID, groupParms);
  label(f.lRFband, groupParms);
  label(f.lFlushTime, groupParms);
  options(f.panel.reTXBroadcasts, groupParms);
  options(f.panel.repeaters, groupParms);
  button(f.panel.Blocked, groupParms);

  QGroupBox* radioParameters = group(f.panel.radioParameters, configParms);
  edit(f.panel.radioID, radioParameters);
  edit(f.panel.radioName, radioParameters);
  edit(f.panel.retries, radioParameters);
  combo(f.panel.baudRate, radioParameters);
  label(f.lRadioID, radioParameters);
  label(f.lRadioName, radioParameters);
  label(f.lRetries, radioParameters);
  label(f.lBitRate, radioParameters);
  options(f.panel.radioMode, radioParameters);
  options(f.panel.protocol, radioParameters);
  options(f.panel.roaming, radioParameters);
  edit(f.panel.masterID, radioParameters);  // above the roaming group, beside its second entry
  options(f.panel.radioType, radioParameters);
  button(f.panel.qvez70Setup, radioParameters);
  options(f.panel.dataBits, radioParameters);
  options(f.panel.stopBits, radioParameters);
  options(f.panel.parity, radioParameters);
  options(f.panel.handShaking, radioParameters);
  options(f.panel.bufferMode, radioParameters);

  // Classic group boxes: the title sits on the frame line, so the option groups' entries keep
  // the room their design height gives them. The two inner boxes take the inactive-border
  // colour as background.
  configParms->setStyleSheet(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0px 2px; }"
      "QGroupBox#groupParms, QGroupBox#radioParameters { background-color: #d4d0c8; }");

  button(f.panel.defaults, configParms);
  button(f.panel.ok, configParms);
  button(f.cancel, configParms);
  button(f.panel.newRadio, configParms);
  bindStatusBar(f.comPortStatus, new QStatusBar(configParms));
  // Drawn over the status bar, so created after it.
  bindProgressBar(f.transferProgress, new QProgressBar(configParms));
  button(f.transferCancel, configParms);

  // Radio list, splitter and group tree.
  bindListView(f.activeGroup, new QTreeWidget(client_), &f.images, &f.images);
  label(f.healthSummary, client_);
  auto* tree = new QTreeWidget(client_);
  tree->setIndentation(19);
  bindTreeView(f.allGroups, tree, &f.images, &f.images);
  // Above the tree, whose left edge it covers.
  auto* splitter = new SplitterHandle(f.groupSplitter, client_);
  bindControl(f.groupSplitter, splitter);
  f.groupSplitter.setObserver([&f, splitter] {
    splitter->setVisible(f.groupSplitter.visible());
    splitter->setGeometry(f.groupSplitter.left(), f.groupSplitter.top(), f.groupSplitter.width(),
                          f.groupSplitter.height());
    splitter->raise();
  });
  f.groupSplitter.notifyChanged();

  // Screen readers name every control as the window shows it; hints stay up as long as the
  // application says.
  for (z70::Control* c : f.controls()) {
    QWidget* w = widgetFor(*c);
    if (!w) continue;
    w->setAccessibleName(toQ(f.accessibleName(*c)));
    w->setToolTipDuration(app.hintHidePause());
    if (auto* l = dynamic_cast<z70::Label*>(c); l && l->focusControl)
      if (auto* ql = qobject_cast<QLabel*>(w)) ql->setBuddy(widgetFor(*l->focusControl));
  }

  // The form's client area lies below the menu bar; a Qt window's size includes the menu bar,
  // whose height depends on the font. The layout runs again with the real height, so that the
  // window's limits hold the menu bar too.
  f.setBounds(f.left(), f.top(), f.clientWidth(),
              f.clientHeight() + menuBar()->sizeHint().height());
  f.FormMode(f.configMode);
  resize(f.width(), f.height());
  if (f.screenCentre) centreOnScreen(this);
  bindForm(f, this, client_);
}

QWidget* TopoConfigView::widgetOf(const z70::Control& c) const {
  return widgetFor(c);
}

}  // namespace z70::qt

namespace z70::qt {
void applyProgramFont() {
  QFont font = QApplication::font();
  font.setPointSizeF(8.0);
  QApplication::setFont(font);
}
}  // namespace z70::qt
