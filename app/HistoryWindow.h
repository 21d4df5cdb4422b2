#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "health/NetworkHealth.h"
#include "platform/Form.h"

namespace z70 {

// A window of plots over the monitoring history, live while the run goes on: one radio's RSSI,
// supply voltage and temperature against time (Kind::Radio), or every radio's RSSI as a strip
// chart (Kind::Overview). The form says what to show and when polls were added; its view reads
// them from the history and draws them. UI thread only.
class ThistoryWindow : public Form {
 public:
  enum class Kind { Radio, Overview };

  ThistoryWindow(Kind kind, const TnetworkHealth& health);

  Kind kind() const { return kind_; }
  const TnetworkHealth& health() const { return health_; }
  // The radio a Radio window shows; -1 before one was chosen.
  int32_t radioId() const { return radioId_; }
  // The radios' names the plots are labelled with.
  const std::map<int32_t, std::string>& names() const { return names_; }
  std::string labelOf(int32_t radioId) const;

  // Shows the window for a radio (Kind::Radio) or for the network; names label the plots.
  void showHistory(int32_t radioId, std::map<int32_t, std::string> names);
  // Polls were recorded (or the history started again): a shown view takes what is new.
  void pollsAdded();
  void setPollsObserver(Handler h) { pollsObserver_ = std::move(h); }
  // The run started again: the view drops what it drew.
  void historyRestarted();
  void setRestartObserver(Handler h) { restartObserver_ = std::move(h); }

 private:
  Kind kind_;
  const TnetworkHealth& health_;
  int32_t radioId_ = -1;
  std::map<int32_t, std::string> names_;
  Handler pollsObserver_;
  Handler restartObserver_;
};

}  // namespace z70
