/*
 * Keeps a window's state and reports changes to an observer, leaving the modal loop and the final
 * close to callbacks set from outside. New values are stored before the observer or an event
 * handler runs, so both read the current state. The two placement functions at the end are plain
 * arithmetic on bounds.
 */
#include "platform/Form.h"

#include <algorithm>

namespace z70 {

void Form::setCaption(std::string c) {
  caption_ = std::move(c);
  notifyChanged();
}

void Form::setBounds(int left, int top, int width, int height) {
  Bounds b{left, top, width, height};
  if (b == bounds_) return;
  bounds_ = b;
  notifyChanged();
}

void Form::setClientSize(int w, int h) {
  clientWidth_ = w;
  clientHeight_ = h;
}

void Form::setConstraints(int minW, int minH, int maxW, int maxH) {
  minWidth_ = minW;
  minHeight_ = minH;
  maxWidth_ = maxW;
  maxHeight_ = maxH;
  notifyChanged();
}

void Form::setWindowState(WindowState s) {
  if (s == state_) return;
  state_ = s;
  notifyChanged();
}

void Form::show() {
  if (visible_) return;
  visible_ = true;
  notifyChanged();
  if (onShow) onShow();
}

void Form::hide() {
  if (!visible_) return;
  visible_ = false;
  notifyChanged();
  if (onHide) onHide();
}

void Form::close() {
  if (onCloseQuery && !onCloseQuery()) return;
  if (onClose) onClose();
  // Hidden only after onClose, so that handler still finds the window's visible state unchanged.
  hide();
  if (closeRequester_) closeRequester_();
}

int Form::showModal() {
  // Cleared before the window shows, so a result that onShow sets through endModal() survives when
  // there is no runner.
  modalResult_ = mrNone;
  if (modalRunner_) {
    modalResult_ = modalRunner_();
  } else {
    // Without a view the window shows and returns at once; tests script the result.
    show();
  }
  return modalResult_;
}

void Form::endModal(int result) {
  modalResult_ = result;
  if (modalEnder_) modalEnder_(result);
}

void Form::setBusyCursor(bool on) {
  busy_ = on;
  notifyChanged();
}

void Form::focusControl(Control* c) {
  if (c == active_) return;
  Control* old = active_;
  // Set before onExit runs, so a nested focusControl() from that handler sticks and is detected
  // below.
  active_ = c;
  if (old && old->onExit) old->onExit();
  // An Exit handler may have asked for the focus elsewhere (back to itself).
  if (active_ != c) return;
  if (c && c->onEnter) c->onEnter();
  notifyChanged();
}

void Form::create() {
  if (onCreate) onCreate();
}

Control* Form::find(const std::string& controlName) const {
  for (auto* c : controls_)
    if (c->name() == controlName) return c;
  return nullptr;
}

Bounds keptInside(Bounds b, const Bounds& area) {
  if (area.width <= 0 || area.height <= 0) return b;
  // Right and bottom first, so that a window larger than the area shows its top-left corner.
  b.left = std::max(area.left, std::min(b.left, area.left + area.width - b.width));
  // With top 500, height 200 and an area from 0 to 600, top becomes 400; with height 700 the
  // minimum is -100 and the maximum restores 0.
  b.top = std::max(area.top, std::min(b.top, area.top + area.height - b.height));
  return b;
}

// A window 300 wide over one 200 wide at left 100 starts at 50, before the area limits it.
Bounds centredOver(const Bounds& over, int width, int height, const Bounds& area) {
  return keptInside(
      {over.left + (over.width - width) / 2, over.top + (over.height - height) / 2, width, height},
      area);
}

}  // namespace z70
