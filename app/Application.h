#pragma once

#include <functional>
#include <string>

namespace z70 {

// The application object's model: title, icon, how long a hint stays up, and termination. The
// program entry's view applies it to the toolkit's application.
class Application {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string t) {
    title_ = std::move(t);
    changed();
  }
  // Index into the main window's image list; -1 for none.
  int iconImage() const { return iconImage_; }
  void setIconImage(int i) {
    iconImage_ = i;
    changed();
  }
  int hintHidePause() const { return hintHidePause_; }
  void setHintHidePause(int ms) {
    hintHidePause_ = ms;
    changed();
  }

  // Ends the program at once: the event loop stops, no window's close handler runs.
  void terminate() {
    terminated_ = true;
    if (terminator_) terminator_();
  }
  bool terminated() const { return terminated_; }

  void setObserver(std::function<void()> h) { observer_ = std::move(h); }
  void setTerminator(std::function<void()> t) { terminator_ = std::move(t); }

 private:
  void changed() const {
    if (observer_) observer_();
  }
  std::string title_;
  int iconImage_ = -1;
  int hintHidePause_ = 2500;
  bool terminated_ = false;
  std::function<void()> observer_;
  std::function<void()> terminator_;
};

}  // namespace z70
