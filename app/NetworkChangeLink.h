#pragma once

#include <memory>
#include <string>

#include "app/NetworkChangeCommand.h"
#include "platform/UiDispatcher.h"

namespace z70 {

class SerialLink;

// The program's radios for a network change: the same link calls as z70cli network-change
// (CliChangeRadios: a poll executor and monitor thread of the change's own over the serial
// link), made from the change's worker thread. Their link work runs on the window's thread,
// which alone touches the serial link; the worker waits until each transfer is over. The
// program's own poll executor is idle meanwhile (monitoring stopped, the radio commands
// disabled), so one reader at a time takes the port's reply lines; the port's faults go to the
// change while it runs and back to the program's link after.
//
// Threads: radiosForChange on the UI thread; the radios it returns are used and destroyed on
// the worker thread.
class TnetworkChangeLink : public TchangeRadiosSource {
 public:
  TnetworkChangeLink(UiDispatcher& ui, SerialLink& port) : ui_(ui), port_(port) {}
  std::unique_ptr<TchangeRadios> radiosForChange(const TchangeJournal& journal,
                                                 const std::map<int32_t, int32_t>& types,
                                                 std::string* problem) override;

 private:
  UiDispatcher& ui_;
  SerialLink& port_;
};

}  // namespace z70
