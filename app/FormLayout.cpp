#include "app/FormLayout.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/MainWindowKeys.h"
#include "platform/SettingsStore.h"
#include "platform/Trace.h"

namespace z70 {

namespace {
namespace keys = mainwindowkeys;
constexpr const char* kClass = "TTopoConfig";
}  // namespace

int TformLayout::readInteger(SettingsKey* key, const char* name) {
  // Without a key every read fails the same way as an absent value.
  std::optional<std::int32_t> v = key ? key->readInteger(name) : std::nullopt;
  if (!v) throw Missing{};
  return *v;
}

void TformLayout::formMode(std::uint8_t m) {
  Window& w = w_;
  // 1. Every group and radio parameter control shows.
  showParameterControls();

  // 2. The shared geometry; it also places the radio box and the buttons below their boxes,
  // 5 pixels apart (4), with every button on the top of Defaults (5).
  w.geometry.applyFixedGeometry();

  // 3.
  if (m == 0) m = layoutmode::cfgLocal;
  w.configMode = m;
  Trace::writeRaw(Trace::formatLine(kClass, "FormMode", "").substr(0, 23) +
                  "-> configMode: " + std::to_string(m));

  // 5. The window's height fits the buttons and the status bar below them; its maximum height
  // never falls below that.
  const int minHeight = w.logoPanel.height() + w.panel.defaults.top() + w.panel.defaults.height() +
                        (w.window.height() - w.window.clientHeight()) + w.comPortStatus.height() +
                        kGap;
  w.window.setConstraints(w.window.minWidth(), minHeight, w.window.maxWidth(),
                          std::max(kMaxHeight, minHeight));

  // 6.
  std::unique_ptr<SettingsKey> key = w.settings.openUserKey(w.brand.settingsKey, false);
  try {
    switch (m) {
      case layoutmode::cfgProject:
        projectLayout(key.get());
        break;
      case layoutmode::cfgDiscovery:
        discoveryLayout(key.get());
        break;
      default:
        localLayout();
        break;
    }
  } catch (const Missing&) {
    // 7. Absent values are expected (first run, sizes never stored): the window only gets
    // the smallest width of its layout.
    Trace::write(kClass, "FormMode", "Exception");
    const int atLeast = m == layoutmode::cfgDiscovery ? kDiscoveryMinWidth
                        : m == layoutmode::cfgProject ? kProjectMinWidth
                                                      : 0;
    if (w.window.width() < atLeast) setWindowSize(atLeast, w.window.height());
    // The list fills the window right of the parameter box even when the width did not
    // change, so coming back from monitoring leaves no empty strip where the tree was.
    if (m == layoutmode::cfgProject) setListWidth(w.window.clientWidth() - w.configParms.width());
    // Coming back from the project layout, whose list filled the window, the tree would get no
    // width at all: it takes back the width it had from the list.
    if (m == layoutmode::cfgDiscovery && treeWidth > 0 && w.allGroups.width() == 0)
      setListWidth(w.window.clientWidth() - w.configParms.width() - treeWidth);
  }

  // 8. The key closes here; the tree's width is remembered.
  key.reset();
  treeWidth = w.allGroups.width();
}

void TformLayout::showParameterControls() {
  Window& w = w_;
  for (Control* c : std::initializer_list<Control*>{
           &w.lSecurityID,    &w.panel.securityID,     &w.lRetries,
           &w.panel.retries,  &w.panel.reTXBroadcasts, &w.panel.repeaters,
           &w.lRFband,        &w.panel.rfband,         &w.panel.roaming,
           &w.panel.masterID, &w.lFlushTime,           &w.panel.flushTime,
           &w.lBitRate,       &w.panel.baudRate,       &w.panel.dataBits,
           &w.panel.stopBits, &w.panel.parity,         &w.panel.handShaking,
           &w.panel.protocol, &w.panel.bufferMode})
    c->setVisible(true);
}

void TformLayout::placeButtons(int bw, bool withCancel, bool withNewRadio) {
  Window& w = w_;
  w.panel.defaults.setBounds(w.panel.radioParameters.left(), w.panel.defaults.top(), bw,
                             w.panel.defaults.height());
  w.panel.ok.setBounds(w.panel.defaults.left() + bw, w.panel.defaults.top(), bw,
                       w.panel.ok.height());
  if (withCancel)
    w.cancel.setBounds(w.panel.ok.left() + bw, w.panel.defaults.top(), bw, w.cancel.height());
  if (withNewRadio) {
    const int left = withCancel ? w.cancel.left() + bw : w.panel.ok.left() + bw;
    w.panel.newRadio.setBounds(left, w.panel.defaults.top(), bw, w.panel.newRadio.height());
  }
}

void TformLayout::localLayout() {
  Window& w = w_;
  const int bw = w.panel.radioParameters.width() / 3;
  placeButtons(bw, true, false);
  w.cancel.setEnabled(true);
  w.cancel.setVisible(false);
  for (Control* c :
       std::initializer_list<Control*>{&w.panel.newRadio, &w.lRadioName, &w.panel.radioName,
                                       &w.activeGroup, &w.groupSplitter, &w.allGroups})
    c->setVisible(false);
  // "Blocked MHz" takes the room of the hidden Cancel column, up to 5 pixels from the edge.
  w.panel.Blocked.setLeft(w.cancel.left());
  w.panel.Blocked.setWidth(w.groupParms.width() - w.panel.Blocked.left() - kGap);

  if (w.window.windowState() == WindowState::Maximized) return;
  // The window is exactly as wide as the parameter box and takes its minimum height.
  const int frameWidth = w.window.width() - w.window.clientWidth();
  const int fixedWidth = w.configParms.width() + frameWidth;
  w.window.setConstraints(fixedWidth, w.window.minHeight(), fixedWidth, w.window.maxHeight());
  setWindowSize(fixedWidth, w.window.minHeight());
}

void TformLayout::projectLayout(SettingsKey* key) {
  Window& w = w_;
  const int bw = w.panel.radioParameters.width() / 3;
  placeButtons(bw, false, true);
  w.cancel.setVisible(false);
  w.panel.newRadio.setVisible(true);
  for (Control* c :
       std::initializer_list<Control*>{&w.lRadioName, &w.panel.radioName, &w.activeGroup})
    c->setVisible(true);
  w.groupSplitter.setVisible(false);
  w.allGroups.setVisible(false);
  // No height limit: a taller window shows more rows of a large network.
  w.window.setConstraints(w.window.minWidth(), w.window.minHeight(), 0, 0);
  alignHorizontally();

  if (w.window.windowState() != WindowState::Maximized) {
    // Nudging the list's width makes the list redraw its columns.
    setListWidth(w.activeGroup.width() - 1);
    setListWidth(w.activeGroup.width() + 1);
    setWindowSize(std::max(projectWidth, readInteger(key, keys::kProjectWidth)), w.window.height());
    setWindowSize(w.window.width(), readInteger(key, keys::kProjectHeight));
  }
  setListWidth(w.window.clientWidth() - w.configParms.width());
}

void TformLayout::discoveryLayout(SettingsKey* key) {
  Window& w = w_;
  const int bw = w.panel.radioParameters.width() / 4;
  placeButtons(bw, true, true);
  w.cancel.setVisible(true);
  w.cancel.setCaption("Cancel");
  // Enabled by the monitoring while it runs.
  w.cancel.setEnabled(false);
  w.panel.newRadio.setVisible(true);
  for (Control* c : std::initializer_list<Control*>{&w.lRadioName, &w.panel.radioName,
                                                    &w.activeGroup, &w.groupSplitter, &w.allGroups})
    c->setVisible(true);
  w.window.setConstraints(w.window.minWidth(), w.window.minHeight(), 0, 0);
  alignHorizontally();
  setListWidth(w.activeGroup.width() + 1);
  setSplitterLeft(std::max(kProjectMinWidth, readInteger(key, keys::kSplitterPos)));

  if (w.window.windowState() == WindowState::Maximized) {
    // A tree never seen before would have no width at all, and its splitter would lie beyond
    // the window's edge: it gets the splitter's smallest size instead.
    const int tree = treeWidth > 0 ? treeWidth : w.groupSplitter.minSize;
    setTreeWidth(tree);
    setListWidth(w.activeGroup.width() - tree);
    setSplitterLeft(w.window.clientWidth() - tree);
  } else {
    setSplitterLeft(std::max(projectWidth, readInteger(key, keys::kSplitterPos)));
    setWindowSize(std::max(discoveryWidth, readInteger(key, keys::kDiscoveryWidth)),
                  w.window.height());
    setWindowSize(w.window.width(), readInteger(key, keys::kDiscoveryHeight));
    setTreeWidth(readInteger(key, keys::kTreeWidth));
    setListWidth(w.window.clientWidth() - w.configParms.width() - treeWidth);
  }
  char line[64];
  std::snprintf(line, sizeof line, "cfgDiscovery -> SplitterPos: %3d", w.groupSplitter.left());
  Trace::write(kClass, "FormMode", line);
}

void TformLayout::formResize() {
  Window& w = w_;
  switch (w.configMode) {
    case layoutmode::cfgProject:
      setListWidth(w.window.clientWidth() - w.configParms.width());
      projectWidth = w.window.width();
      break;
    case layoutmode::cfgDiscovery:
      // The tree keeps its width; the list takes what the window gained or lost.
      if (treeWidth > 0) setListWidth(w.window.clientWidth() - w.configParms.width() - treeWidth);
      discoveryWidth = w.window.width();
      break;
    default:
      break;
  }
}

void TformLayout::splitterDragged(int x) {
  Window& w = w_;
  const int low = w.activeGroup.left() + w.groupSplitter.minSize;
  const int high = w.window.clientWidth() - w.groupSplitter.minSize;
  setSplitterLeft(std::max(low, std::min(x, high)));
  groupSplitterMoved();
}

void TformLayout::groupSplitterMoved() {
  Window& w = w_;
  std::unique_ptr<SettingsKey> key = w.settings.openUserKey(w.brand.settingsKey, false);
  if (!key) return;
  key->writeInteger(keys::kSplitterPos, w.groupSplitter.left());
  treeWidth = w.allGroups.width();
}

// ---- Geometry

void TformLayout::alignHorizontally() {
  Window& w = w_;
  w.configParms.setLeft(0);
  // Hidden controls keep their places and sizes, so a tree shown again has its old width.
  if (w.activeGroup.visible()) {
    w.activeGroup.setLeft(w.configParms.left() + w.configParms.width());
    w.groupSplitter.setLeft(w.activeGroup.left() + w.activeGroup.width());
  }
  if (w.allGroups.visible()) {
    w.allGroups.setLeft(w.groupSplitter.left());
    w.allGroups.setWidth(std::max(0, w.window.clientWidth() - w.allGroups.left()));
  }
}

void TformLayout::widenListTo(int width) {
  Window& w = w_;
  const int missing = width - w.activeGroup.width();
  if (missing <= 0 || w.window.windowState() == WindowState::Maximized) return;
  setWindowSize(w.window.width() + missing, w.window.height());
  setListWidth(w.window.clientWidth() - w.configParms.width() - treeWidth);
  discoveryWidth = w.window.width();
}

void TformLayout::setListWidth(int width) {
  w_.activeGroup.setWidth(std::max(0, width));
  alignHorizontally();
}

void TformLayout::setSplitterLeft(int left) {
  setListWidth(left - w_.activeGroup.left());
}

void TformLayout::setTreeWidth(int width) {
  setSplitterLeft(w_.window.clientWidth() - width);
}

void TformLayout::setWindowSize(int width, int height) {
  Window& w = w_;
  // The window keeps to its limits, as the toolkit's window does.
  if (w.window.maxWidth() > 0) width = std::min(width, w.window.maxWidth());
  if (w.window.maxHeight() > 0) height = std::min(height, w.window.maxHeight());
  width = std::max(width, w.window.minWidth());
  height = std::max(height, w.window.minHeight());
  if (width == w.window.width() && height == w.window.height()) return;
  const int frameWidth = w.window.width() - w.window.clientWidth();
  const int frameHeight = w.window.height() - w.window.clientHeight();
  w.window.setClientSize(width - frameWidth, height - frameHeight);
  w.window.setBounds(w.window.left(), w.window.top(), width, height);
  w.geometry.alignControls();
  w.window.resized();
}

}  // namespace z70
