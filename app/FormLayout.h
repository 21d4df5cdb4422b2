#pragma once

#include <cstdint>

#include "app/BrandProfile.h"
#include "app/MainWindowServices.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "radio/ParmPanel.h"

namespace z70 {

class SettingsKey;
class SettingsStore;

// The main window's three layouts: which controls show, how wide the buttons are, the window's
// size limits, the remembered sizes, and the horizontal split between the parameter box, the
// radio list and the group tree.
//
// Horizontal alignment: the parameter box sits at the left edge; the radio list follows it;
// the splitter's left edge is the list's right edge; the group tree fills the rest of the
// client width. The splitter is a thin handle drawn over the tree's left edge and takes no
// width of its own, so a tree keeps exactly the width it is given.
class TformLayout {
 public:
  static constexpr int kGap = 5;
  static constexpr int kProjectMinWidth = 575;
  static constexpr int kDiscoveryMinWidth = 750;
  // The local layout's limit; the project and monitoring layouts grow with the window.
  static constexpr int kMaxHeight = 600;

  // What the layouts use of the main window: the window's own geometry, the controls they
  // place, the layout mode they set and the settings their sizes are kept in.
  struct Window {
    Form& window;
    TwindowGeometry& geometry;
    SettingsStore& settings;
    const TbrandProfile& brand;
    std::uint8_t& configMode;
    TparmPanel& panel;
    Panel& logoPanel;
    GroupBox& configParms;
    GroupBox& groupParms;
    Label& lSecurityID;
    Label& lRFband;
    Label& lFlushTime;
    Label& lRadioName;
    Label& lRetries;
    Label& lBitRate;
    Button& cancel;
    StatusBar& comPortStatus;
    ListView& activeGroup;
    Splitter& groupSplitter;
    TreeView& allGroups;
  };

  explicit TformLayout(const Window& window) : w_(window) {}

  // Applies the layout of mode m (0 means the local layout) and sets configMode.
  void formMode(std::uint8_t m);
  // The window was resized.
  void formResize();
  // The user dragged the splitter to x (client coordinates): the list and the tree follow,
  // then groupSplitterMoved stores the position.
  void splitterDragged(int x);
  // Stores "SplitterPos" and remembers the tree's width.
  void groupSplitterMoved();

  // The horizontal alignment described above, for the current client width.
  void alignHorizontally();
  // The discovery layout's list gets at least this width: a window that is not maximized grows
  // by what is missing, and the tree keeps its width.
  void widenListTo(int width);

  // Remembered for the life of the process only.
  int projectWidth = kProjectMinWidth;
  int discoveryWidth = kDiscoveryMinWidth;
  int treeWidth = 0;

 private:
  struct Missing {};  // a settings value of the layout is absent

  void showParameterControls();
  void placeButtons(int buttonWidth, bool withCancel, bool withNewRadio);
  void localLayout();
  void projectLayout(SettingsKey* key);
  void discoveryLayout(SettingsKey* key);
  static int readInteger(SettingsKey* key, const char* name);

  // Window geometry that keeps the frame (window size minus client size) as it is.
  void setWindowSize(int width, int height);
  void setListWidth(int width);
  void setSplitterLeft(int left);
  void setTreeWidth(int width);

  Window w_;
};

}  // namespace z70
