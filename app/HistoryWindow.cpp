/*
 * Holds which radio and names the plots show and passes two signals to the view: new polls, and a
 * restart that makes it read the history afresh.
 */
#include "app/HistoryWindow.h"

namespace z70 {

ThistoryWindow::ThistoryWindow(Kind kind, const TnetworkHealth& health)
    : Form(kind == Kind::Radio ? "radioHistory" : "rssiOverview"), kind_(kind), health_(health) {
  setBounds(0, 0, kind == Kind::Radio ? 760 : 820, kind == Kind::Radio ? 560 : 460);
  setCaption(kind == Kind::Radio ? "Radio History" : "RSSI Overview");
}

std::string ThistoryWindow::labelOf(int32_t radioId) const {
  auto it = names_.find(radioId);
  const std::string id = "ID " + std::to_string(radioId);
  return it == names_.end() || it->second.empty() ? id : it->second + " (" + id + ")";
}

void ThistoryWindow::showHistory(int32_t radioId, std::map<int32_t, std::string> names) {
  names_ = std::move(names);
  radioId_ = kind_ == Kind::Radio ? radioId : -1;
  setCaption(kind_ == Kind::Radio ? "History of " + labelOf(radioId) : "RSSI Overview");
  // Comes before show(): the view may still hold another radio's lines, and polls added while the
  // window was hidden were not passed on.
  historyRestarted();
  show();
}

void ThistoryWindow::pollsAdded() {
  if (visible() && pollsObserver_) pollsObserver_();
}

void ThistoryWindow::historyRestarted() {
  if (restartObserver_) restartObserver_();
}

}  // namespace z70
