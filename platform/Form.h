#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"

namespace z70 {

enum class WindowState { Normal, Minimized, Maximized };

// A window: its controls, caption, geometry, state, focus and life-cycle events. Subclasses
// hold their controls as members and register them with add() so focus and views find them.
class Form {
 public:
  explicit Form(std::string name) : name_(std::move(name)) {}
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);

  const Bounds& bounds() const { return bounds_; }
  void setBounds(int left, int top, int width, int height);
  int left() const { return bounds_.left; }
  int top() const { return bounds_.top; }
  int width() const { return bounds_.width; }
  int height() const { return bounds_.height; }
  void setWidth(int w) { setBounds(bounds_.left, bounds_.top, w, bounds_.height); }
  void setHeight(int h) { setBounds(bounds_.left, bounds_.top, bounds_.width, h); }
  // The inner (client) area, which the view reports after the toolkit laid out the window.
  int clientWidth() const { return clientWidth_; }
  int clientHeight() const { return clientHeight_; }
  void setClientSize(int w, int h);

  // Size limits; 0 means none.
  int minWidth() const { return minWidth_; }
  int minHeight() const { return minHeight_; }
  int maxWidth() const { return maxWidth_; }
  int maxHeight() const { return maxHeight_; }
  void setConstraints(int minW, int minH, int maxW, int maxH);

  // The work area (without panels) of the screen that holds the window, as the view reports
  // it; all zero until a view does. A form that places itself keeps inside it.
  const Bounds& screenArea() const { return screenArea_; }
  void setScreenArea(const Bounds& area) { screenArea_ = area; }

  WindowState windowState() const { return state_; }
  void setWindowState(WindowState s);

  bool visible() const { return visible_; }
  // show() runs onShow when the window becomes visible; hide() runs onHide.
  void show();
  void hide();
  // Runs onCloseQuery/onClose; a main window's close ends the program (the view decides).
  void close();
  // Shows the window modally; the view supplies the runner. Returns the modal result.
  int showModal();
  void setModalRunner(std::function<int()> runner) { modalRunner_ = std::move(runner); }
  // Ends a modal loop with a result (the view listens).
  void endModal(int result);
  int modalResult() const { return modalResult_; }
  void setModalEnder(std::function<void(int)> ender) { modalEnder_ = std::move(ender); }

  // A disabled window takes no input (its controls keep their own states).
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    notifyChanged();
  }

  bool busyCursor() const { return busy_; }
  void setBusyCursor(bool on);

  // Focus tracking: runs the Exit of the old control, then the Enter of the new one.
  Control* activeControl() const { return active_; }
  void focusControl(Control* c);
  // The view reports a focus change made by the user; same events.
  void userFocused(Control* c) { focusControl(c); }

  // Events.
  Handler onCreate;
  Handler onShow;
  Handler onHide;
  Handler onActivate;
  Handler onResize;
  Handler onClose;
  Handler onDestroy;
  // The form may refuse to close.
  std::function<bool()> onCloseQuery;

  // Runs onCreate (the program entry calls this once after construction).
  void create();
  void resized() {
    if (onResize) onResize();
  }
  void activated() {
    if (onActivate) onActivate();
  }

  const std::vector<Control*>& controls() const { return controls_; }
  Control* find(const std::string& controlName) const;

  void setObserver(Handler h) { observer_ = std::move(h); }
  // A close the form itself asks for; the view hides or quits.
  void setCloseRequester(Handler h) { closeRequester_ = std::move(h); }

 protected:
  // Registers a control of this form.
  template <class C>
  C& add(C& c) {
    c.setForm(this);
    controls_.push_back(&c);
    return c;
  }
  void notifyChanged() const {
    if (observer_) observer_();
  }

 private:
  std::string name_;
  std::string caption_;
  Bounds bounds_;
  Bounds screenArea_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
  WindowState state_ = WindowState::Normal;
  bool visible_ = false;
  bool busy_ = false;
  bool enabled_ = true;
  int modalResult_ = 0;
  Control* active_ = nullptr;
  std::vector<Control*> controls_;
  std::function<int()> modalRunner_;
  std::function<void(int)> modalEnder_;
  Handler observer_;
  Handler closeRequester_;
};

// Window placement, in screen pixels. A window's bounds kept wholly inside an area, moved as
// little as it takes; one larger than the area shows its top-left corner. An empty area (the
// view has not said which screen) leaves the bounds as they are.
Bounds keptInside(Bounds b, const Bounds& area);
// A window of that size centred over another window, kept inside the area.
Bounds centredOver(const Bounds& over, int width, int height, const Bounds& area);

// Modal results.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

}  // namespace z70
