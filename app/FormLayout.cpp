#include "app/FormLayout.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/MainWindowKeys.h"
#include "app/TopoConfig.h"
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
  TTopoConfig& w = w_;
  // 1. Every group and radio parameter control shows.
  showParameterControls();

  // 2. The shared geometry; it also places the radio box and the buttons below their boxes,
  // 5 pixels apart (4), with every button on the top of Defaults (5).
  w.applyFixedGeometry();

  // 3.
  if (m == 0) m = TTopoConfig::cfgLocal;
  w.configMode = m;
  Trace::writeRaw(Trace::formatLine(kClass, "FormMode", "").substr(0, 23) +
                  "-> configMode: " + std::to_string(m));

  // 5. The window's height fits the buttons and the status bar below them; its maximum height
  // never falls below that.
  const int minHeight = w.logoPanel.height() + w.defaults.top() + w.defaults.height() +
                        (w.height() - w.clientHeight()) + w.comPortStatus.height() + kGap;
  w.setConstraints(w.minWidth(), minHeight, w.maxWidth(), std::max(kMaxHeight, minHeight));

  // 6.
  std::unique_ptr<SettingsKey> key = w.context().settings.openUserKey(w.brand().settingsKey, false);
  try {
    switch (m) {
      case TTopoConfig::cfgProject:
        projectLayout(key.get());
        break;
      case TTopoConfig::cfgDiscovery:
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
    const int atLeast = m == TTopoConfig::cfgDiscovery ? kDiscoveryMinWidth
                        : m == TTopoConfig::cfgProject ? kProjectMinWidth
                                                       : 0;
    if (w.width() < atLeast) setWindowSize(atLeast, w.height());
    // The list fills the window right of the parameter box even when the width did not
    // change, so coming back from monitoring leaves no empty strip where the tree was.
    if (m == TTopoConfig::cfgProject) setListWidth(w.clientWidth() - w.configParms.width());
    // Coming back from the project layout, whose list filled the window, the tree would get no
    // width at all: it takes back the width it had from the list.
    if (m == TTopoConfig::cfgDiscovery && treeWidth > 0 && w.allGroups.width() == 0)
      setListWidth(w.clientWidth() - w.configParms.width() - treeWidth);
  }

  // 8. The key closes here; the tree's width is remembered.
  key.reset();
  treeWidth = w.allGroups.width();
}

void TformLayout::showParameterControls() {
  TTopoConfig& w = w_;
  for (Control* c : std::initializer_list<Control*>{
           &w.lSecurityID, &w.securityID, &w.lRetries,    &w.retries,  &w.reTXBroadcasts,
           &w.repeaters,   &w.lRFband,    &w.rfband,      &w.roaming,  &w.masterID,
           &w.lFlushTime,  &w.flushTime,  &w.lBitRate,    &w.baudRate, &w.dataBits,
           &w.stopBits,    &w.parity,     &w.handShaking, &w.protocol, &w.bufferMode})
    c->setVisible(true);
}

void TformLayout::placeButtons(int bw, bool withCancel, bool withNewRadio) {
  TTopoConfig& w = w_;
  w.defaults.setBounds(w.radioParameters.left(), w.defaults.top(), bw, w.defaults.height());
  w.ok.setBounds(w.defaults.left() + bw, w.defaults.top(), bw, w.ok.height());
  if (withCancel) w.cancel.setBounds(w.ok.left() + bw, w.defaults.top(), bw, w.cancel.height());
  if (withNewRadio) {
    const int left = withCancel ? w.cancel.left() + bw : w.ok.left() + bw;
    w.newRadio.setBounds(left, w.defaults.top(), bw, w.newRadio.height());
  }
}

void TformLayout::localLayout() {
  TTopoConfig& w = w_;
  const int bw = w.radioParameters.width() / 3;
  placeButtons(bw, true, false);
  w.cancel.setEnabled(true);
  w.cancel.setVisible(false);
  for (Control* c : std::initializer_list<Control*>{&w.newRadio, &w.lRadioName, &w.radioName,
                                                    &w.activeGroup, &w.groupSplitter, &w.allGroups})
    c->setVisible(false);
  // "Blocked MHz" takes the room of the hidden Cancel column, up to 5 pixels from the edge.
  w.Blocked.setLeft(w.cancel.left());
  w.Blocked.setWidth(w.groupParms.width() - w.Blocked.left() - kGap);

  if (w.windowState() == WindowState::Maximized) return;
  // The window is exactly as wide as the parameter box and takes its minimum height.
  const int frameWidth = w.width() - w.clientWidth();
  const int fixedWidth = w.configParms.width() + frameWidth;
  w.setConstraints(fixedWidth, w.minHeight(), fixedWidth, w.maxHeight());
  setWindowSize(fixedWidth, w.minHeight());
}

void TformLayout::projectLayout(SettingsKey* key) {
  TTopoConfig& w = w_;
  const int bw = w.radioParameters.width() / 3;
  placeButtons(bw, false, true);
  w.cancel.setVisible(false);
  w.newRadio.setVisible(true);
  for (Control* c : std::initializer_list<Control*>{&w.lRadioName, &w.radioName, &w.activeGroup})
    c->setVisible(true);
  w.groupSplitter.setVisible(false);
  w.allGroups.setVisible(false);
  // No height limit: a taller window shows more rows of a large network.
  w.setConstraints(w.minWidth(), w.minHeight(), 0, 0);
  alignHorizontally();

  if (w.windowState() != WindowState::Maximized) {
    // Nudging the list's width makes the list redraw its columns.
    setListWidth(w.activeGroup.width() - 1);
    setListWidth(w.activeGroup.width() + 1);
    setWindowSize(std::max(projectWidth, readInteger(key, keys::kProjectWidth)), w.height());
    setWindowSize(w.width(), readInteger(key, keys::kProjectHeight));
  }
  setListWidth(w.clientWidth() - w.configParms.width());
}

void TformLayout::discoveryLayout(SettingsKey* key) {
  TTopoConfig& w = w_;
  const int bw = w.radioParameters.width() / 4;
  placeButtons(bw, true, true);
  w.cancel.setVisible(true);
  w.cancel.setCaption("Cancel");
  // Enabled by the monitoring while it runs.
  w.cancel.setEnabled(false);
  w.newRadio.setVisible(true);
  for (Control* c : std::initializer_list<Control*>{&w.lRadioName, &w.radioName, &w.activeGroup,
                                                    &w.groupSplitter, &w.allGroups})
    c->setVisible(true);
  w.setConstraints(w.minWidth(), w.minHeight(), 0, 0);
  alignHorizontally();
  setListWidth(w.activeGroup.width() + 1);
  setSplitterLeft(std::max(kProjectMinWidth, readInteger(key, keys::kSplitterPos)));

  if (w.windowState() == WindowState::Maximized) {
    // A tree never seen before would have no width at all, and its splitter would lie beyond
    // the window's edge: it gets the splitter's smallest size instead.
    const int tree = treeWidth > 0 ? treeWidth : w.groupSplitter.minSize;
    setTreeWidth(tree);
    setListWidth(w.activeGroup.width() - tree);
    setSplitterLeft(w.clientWidth() - tree);
  } else {
    setSplitterLeft(std::max(projectWidth, readInteger(key, keys::kSplitterPos)));
    setWindowSize(std::max(discoveryWidth, readInteger(key, keys::kDiscoveryWidth)), w.height());
    setWindowSize(w.width(), readInteger(key, keys::kDiscoveryHeight));
    setTreeWidth(readInteger(key, keys::kTreeWidth));
    setListWidth(w.clientWidth() - w.configParms.width() - treeWidth);
  }
  char line[64];
  std::snprintf(line, sizeof line, "cfgDiscovery -> SplitterPos: %3d", w.groupSplitter.left());
  Trace::write(kClass, "FormMode", line);
}

void TformLayout::formResize() {
  TTopoConfig& w = w_;
  switch (w.configMode) {
    case TTopoConfig::cfgProject:
      setListWidth(w.clientWidth() - w.configParms.width());
      projectWidth = w.width();
      break;
    case TTopoConfig::cfgDiscovery:
      // The tree keeps its width; the list takes what the window gained or lost.
      if (treeWidth > 0) setListWidth(w.clientWidth() - w.configParms.width() - treeWidth);
      discoveryWidth = w.width();
      break;
    default:
      break;
  }
}

void TformLayout::splitterDragged(int x) {
  TTopoConfig& w = w_;
  const int low = w.activeGroup.left() + w.groupSplitter.minSize;
  const int high = w.clientWidth() - w.groupSplitter.minSize;
  setSplitterLeft(std::max(low, std::min(x, high)));
  groupSplitterMoved();
}

void TformLayout::groupSplitterMoved() {
  TTopoConfig& w = w_;
  std::unique_ptr<SettingsKey> key = w.context().settings.openUserKey(w.brand().settingsKey, false);
  if (!key) return;
  key->writeInteger(keys::kSplitterPos, w.groupSplitter.left());
  treeWidth = w.allGroups.width();
}

// ---- Geometry

void TformLayout::alignHorizontally() {
  TTopoConfig& w = w_;
  w.configParms.setLeft(0);
  // Hidden controls keep their places and sizes, so a tree shown again has its old width.
  if (w.activeGroup.visible()) {
    w.activeGroup.setLeft(w.configParms.left() + w.configParms.width());
    w.groupSplitter.setLeft(w.activeGroup.left() + w.activeGroup.width());
  }
  if (w.allGroups.visible()) {
    w.allGroups.setLeft(w.groupSplitter.left());
    w.allGroups.setWidth(std::max(0, w.clientWidth() - w.allGroups.left()));
  }
}

void TformLayout::widenListTo(int width) {
  TTopoConfig& w = w_;
  const int missing = width - w.activeGroup.width();
  if (missing <= 0 || w.windowState() == WindowState::Maximized) return;
  setWindowSize(w.width() + missing, w.height());
  setListWidth(w.clientWidth() - w.configParms.width() - treeWidth);
  discoveryWidth = w.width();
}

void TformLayout::setListWidth(int width) {
  w_.activeGroup.setWidth(std::max(0, width));
  alignHorizontally();
}

void TformLayout::setSplitterLeft(int left) {
  setListWidth(left - w_.activeGroup.left());
}

void TformLayout::setTreeWidth(int width) {
  setSplitterLeft(w_.clientWidth() - width);
}

void TformLayout::setWindowSize(int width, int height) {
  TTopoConfig& w = w_;
  // The window keeps to its limits, as the toolkit's window does.
  if (w.maxWidth() > 0) width = std::min(width, w.maxWidth());
  if (w.maxHeight() > 0) height = std::min(height, w.maxHeight());
  width = std::max(width, w.minWidth());
  height = std::max(height, w.minHeight());
  if (width == w.width() && height == w.height()) return;
  const int frameWidth = w.width() - w.clientWidth();
  const int frameHeight = w.height() - w.clientHeight();
  w.setClientSize(width - frameWidth, height - frameHeight);
  w.setBounds(w.left(), w.top(), width, height);
  w.alignControls();
  w.resized();
}

}  // namespace z70
