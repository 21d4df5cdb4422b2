/*
 * Prepares the input of two commands that work on several selected radios: comparing them, and
 * copying settings from the first to the others. Both follow one order: check dialog and project,
 * offer to save the panel's edits, require two radios, flush the replies kept back, then read
 * settings from the project and open the dialog. For a copy, planRadios also turns the last run's
 * tree into parent links.
 */
#include "app/RadioSelectionCommands.h"

#include <map>

#include "app/CompareRadiosDialog.h"
#include "app/CopySettingsDialog.h"
#include "app/RadioList.h"
#include "project/Project.h"
#include "project/Radio.h"
#include "radio/ParmNumbers.h"

namespace z70 {

namespace {
std::vector<std::int32_t> selectedIds(const TradioList& list) {
  std::vector<std::int32_t> ids;
  for (const Tradio* r : list.selectedRadios()) ids.push_back(r->radioID);
  return ids;
}
}  // namespace

std::vector<TplanRadio> planRadios(Tproject& project, const TrunTree& tree,
                                   std::optional<std::int32_t>* masterId) {
  *masterId = std::nullopt;
  std::map<std::int32_t, std::optional<std::int32_t>> parents;  // radios in the tree
  std::vector<std::int32_t> path;  // the node above at each depth
  for (const TrunTreeNode& n : tree.nodes) {
    if (n.depth < 0) continue;
    // Cutting the path to the node's depth leaves its ancestors, the last being the parent. For
    // IDs 1, 5, 7, 9 at depths 0, 1, 2, 1, radio 7 sees the path 1, 5 and gets parent 5; radio 9
    // cuts it to 1 and gets parent 1.
    path.resize(static_cast<size_t>(n.depth));
    std::optional<std::int32_t> parent;
    if (!path.empty()) parent = path.back();
    if (n.depth == 0 && !*masterId) *masterId = n.radioId;
    // An ID that appears twice in the tree keeps the parent of its first appearance.
    if (!parents.count(n.radioId)) parents[n.radioId] = parent;
    path.push_back(n.radioId);
  }
  std::vector<TplanRadio> out;
  for (const TpollEntry& e : project.getPollArray()) {
    const TradioSettings s = project.radioSettings(e.radioId);
    TplanRadio r;
    r.radioId = e.radioId;
    r.isRepeater = s.text(pnRadioMode).value_or("") == "R";
    r.roaming = s.text(pnRoaming).value_or("") == "Y";
    // A root is found here with an empty parent, so answered is what tells it from a radio absent
    // from the tree.
    if (const auto it = parents.find(e.radioId); it != parents.end()) {
      r.answered = true;
      r.parent = it->second;
    }
    out.push_back(r);
  }
  return out;
}

void compareRadiosClick(TradioList& list, TcompareRadiosDialog* dialog, Dialogs& dialogs,
                        TchangeRadios* live) {
  Tproject* project = list.project();
  if (!dialog || !project) return;
  // The panel's unsaved edits are the current radio's values too.
  if (!list.askToSaveChanges(true)) return;
  // Read after the save, which may have renumbered the current radio.
  const std::vector<std::int32_t> ids = selectedIds(list);
  if (ids.size() < 2) {
    dialogs.error(comparetext::kFewerThanTwo);
    return;
  }
  project->flushReplies();
  dialog->open(comparedRadios(*project, ids, live), project->fileName().parent_path().string());
}

void copySettingsClick(TradioList& list, const std::optional<TrunTree>& runTree,
                       TcopySettingsDialog* dialog, Dialogs& dialogs) {
  Tproject* project = list.project();
  if (!dialog || !project) return;
  if (!project->hasFile()) {
    dialogs.error("Open a project first: a copy is journalled beside the project file.");
    return;
  }
  if (!list.askToSaveChanges(true)) return;
  const std::vector<Tradio*> radios = list.selectedRadios();
  if (radios.size() < 2) {
    dialogs.error(copytext::kFewerThanTwo);
    return;
  }
  project->flushReplies();
  TcopySource source;
  source.projectFile = project->fileName().string();
  source.fromId = radios.front()->radioID;
  source.fromName = radios.front()->radioName;
  source.from = project->radioSettings(source.fromId);
  // Index 0 is the current radio, the source of the copy, so targets start at 1.
  for (size_t i = 1; i < radios.size(); ++i)
    source.targets.push_back(
        {radios[i]->radioID, radios[i]->radioName, project->radioSettings(radios[i]->radioID)});
  if (runTree) source.tree = planRadios(*project, *runTree, &source.masterId);
  dialog->open(std::move(source), project);
}

}  // namespace z70
