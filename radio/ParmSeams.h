#pragma once

#include <cstdint>
#include <functional>

#include "radio/ConfigMode.h"
#include "radio/PollArray.h"
#include "radio/RadioSettings.h"

namespace z70 {

// What the main window supplies to the parameter panel. Each is optional: an unset query
// answers as the idle local layout does (cfgLocal, not busy, not monitoring) and an unset
// action does nothing.
struct TparmSeams {
  std::function<TconfigMode()> configMode;
  // The poll executor's monitorBusy: a task list runs or monitoring is active.
  std::function<bool()> monitorBusy;
  // Monitoring is active (the remote commands act only then).
  std::function<bool()> monitoring;
  // Enables or disables the transfer commands together.
  std::function<void(bool)> mainFormProcsEnable;
  // The poll executor's entry points.
  std::function<void(const TpollArray&)> startGetLocalParamsTask;
  std::function<void(const TpollArray&)> startSetRadioTask;
  std::function<void(const TpollArray&)> startGetRemoteTask;
  std::function<void(const TpollArray&)> startSetRemoteTask;
  std::function<void(const TpollArray&)> startResetRemoteTask;
  // A remote set of a radio just renumbered: it is dialled under the ID it still answers to
  // (answering) and written with the values of the radio's section under its new ID.
  std::function<void(const TpollEntry& answering, int32_t radioID)> startSetRenumberedTask;
  // The I/O expansion dialog: its Defaults command, and showing it.
  std::function<void()> ioDefaults;
  std::function<void()> showIoDialog;
  // The blocked-frequency dialog: showing it, whether it is visible, refilling its boxes from
  // blockedValues.
  std::function<void()> showBlockedDialog;
  std::function<bool()> blockedDialogVisible;
  std::function<void()> refreshBlockedDialog;
  // The values the panel shows now, as a write would send them (its unsaved edits included).
  std::function<TradioSettings()> panelSettings;
  // Processes pending user-interface events (after each incoming value).
  std::function<void()> processMessages;
};

}  // namespace z70
