#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "health/RunTree.h"
#include "link/NetworkChange.h"
#include "link/NetworkPlan.h"
#include "platform/Dialogs.h"

namespace z70 {

class Tproject;
class TradioList;
class TcompareRadiosDialog;
class TcopySettingsDialog;

// The commands of the radio list's popup that work on several selected radios: they take what
// the dialogs need from the list, the project and the last monitoring run when the command
// starts, and hand it over as values. UI thread only.

// The project's radios as a network change's plan sees them in a run's group tree: a radio in
// the tree answered and hangs under the node above it; the first root is the local master
// (*masterId; none when the tree has no root).
std::vector<TplanRadio> planRadios(Tproject& project, const TrunTree& tree,
                                   std::optional<std::int32_t>* masterId);

// "Compare Radios...": the selected radios side by side. live: reads the radios now (null:
// the project's values only).
void compareRadiosClick(TradioList& list, TcompareRadiosDialog* dialog, Dialogs& dialogs,
                        TchangeRadios* live);

// "Copy Settings to Radios...": from the current radio to the other selected ones; the order of
// a shared setting comes from the run's tree.
void copySettingsClick(TradioList& list, const std::optional<TrunTree>& runTree,
                       TcopySettingsDialog* dialog, Dialogs& dialogs);

}  // namespace z70
