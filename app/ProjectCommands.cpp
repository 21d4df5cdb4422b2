#include "app/ProjectCommands.h"

#include <system_error>

#include "app/MainWindowKeys.h"
#include "app/ProjectTexts.h"
#include "app/RadioList.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/Trace.h"
#include "project/ProjectKeys.h"
#include "radio/PanelTexts.h"

namespace z70 {

namespace {

namespace keys = mainwindowkeys;
constexpr const char* kClass = "TTopoConfig";

std::string str(std::string_view s) {
  return std::string(s);
}

}  // namespace

// ---- The main window as the project sees it

TradioParms& TprojectCommands::ProjectWindow::radioParms() {
  return w_.radioParms;
}
void TprojectCommands::ProjectWindow::setCaption(const std::string& caption) {
  w_.window.setCaption(caption);
}
void TprojectCommands::ProjectWindow::setFillingForm(bool filling) {
  w_.parmEditor.fillingForm = filling;
}
TconfigMode TprojectCommands::ProjectWindow::configMode() const {
  return w_.configMode == 0 ? cfgLocal : static_cast<TconfigMode>(w_.configMode);
}

// ---- The commands

TprojectCommands::TprojectCommands(const Window& window, TradioList& list)
    : w_(window), list_(list), window_(w_) {}

TprojectCommands::~TprojectCommands() {
  list_.setProject(nullptr);
}

TprojectNames TprojectCommands::names() const {
  const TbrandProfile& b = w_.brand;
  return {b.productLabel, b.modelKey, b.radioTypeNames, std::string(versionText)};
}

void TprojectCommands::createUntitledProject() {
  destroyProject();
  project_ = std::make_unique<Tproject>(window_, names());
  list_.setProject(project_.get());
}

void TprojectCommands::destroyProject() {
  list_.setProject(nullptr);
  if (!project_) return;
  if (TprojectResult r = project_->close(); !r) w_.dialogs.error(r.message);
  project_.reset();
}

bool TprojectCommands::mayEnd() {
  return w_.configMode == layoutmode::cfgLocal || list_.askToSaveChanges(true);
}

void TprojectCommands::stopMonitoring() {
  if (w_.autoDiscovery->checked()) w_.autoDiscovery->click();
}

void TprojectCommands::writeOpenProject() {
  if (!project_ || !project_->hasFile()) return;
  if (TprojectResult r = project_->close(); !r) w_.dialogs.error(r.message);
}

void TprojectCommands::setProjectOpen(bool open) {
  w_.projectNew->setEnabled(!open);
  w_.projectLoad->setEnabled(!open);
  w_.projectClose->setEnabled(open);
}

std::string TprojectCommands::dialogFolder() const {
  std::unique_ptr<SettingsKey> key = w_.settings.openUserKey(w_.brand.settingsKey, false);
  if (!key) return {};
  const std::filesystem::path last = key->readString(keys::recentFile(1));
  if (last.empty()) return {};
  std::error_code ec;
  const std::filesystem::path folder = last.parent_path();
  return std::filesystem::is_directory(folder, ec) ? folder.string() : std::string();
}

void TprojectCommands::projectCloseClick() {
  closeProject();
}

bool TprojectCommands::closeProject() {
  // 1. Unsaved changes of the current radio.
  if (w_.configMode != layoutmode::cfgLocal && !list_.askToSaveChanges()) return false;
  // 2. Monitoring is told to stop.
  stopMonitoring();
  // 3, 4. The project goes (writing its group parameters); the untitled one follows.
  createUntitledProject();
  // 5 to 7.
  w_.panel.defaults.click();
  w_.modes.FormMode(layoutmode::cfgLocal);
  setProjectOpen(false);
  w_.panel.newRadio.setCaption(str(panelText::newRadio));
  w_.parmEditor.enableGroupParms(true);
  w_.parmEditor.manageRadioParms(true);
  return true;
}

void TprojectCommands::projectNewClick() {
  if (!w_.projectNew->enabled()) return;
  if (!closeProject()) return;
  const std::string path = w_.dialogs.saveFile(str(projectMsg::saveDialogTitle), w_.projectFilter,
                                               dialogFolder(), w_.projectDefaultExt);
  if (path.empty()) return;
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  if (exists &&
      w_.dialogs.warningOkCancel(projectMsg::replaceExisting(path)) != Dialogs::Answer::Ok)
    return;
  if (exists && !std::filesystem::remove(path, ec)) {
    w_.dialogs.error(projectMsg::cannotReplace(path, ec.message()));
    return;
  }
  setProjectOpen(true);
  destroyProject();
  updateRecentList(path);
  project_ = std::make_unique<Tproject>(window_, names(), path);
  if (TprojectResult r = project_->writeProgramInfo(); !r) {
    // Nothing was created: back to the untitled project, writing nothing more.
    w_.dialogs.error(r.message);
    project_->abandon();
    createUntitledProject();
    w_.panel.defaults.click();
    setProjectOpen(false);
    return;
  }
  list_.setProject(project_.get());
  w_.modes.FormMode(layoutmode::cfgProject);
  list_.addRadio(-1);
  w_.panel.radioMode.setItemIndex(0);
}

void TprojectCommands::projectLoadClick() {
  if (!w_.projectLoad->enabled()) return;
  if (w_.configMode != layoutmode::cfgLocal && !list_.askToSaveChanges()) return;
  const std::string path =
      w_.dialogs.openFile(str(projectMsg::openDialogTitle), w_.projectFilter, dialogFolder());
  if (path.empty()) return;
  openFile(path, true);
}

void TprojectCommands::recentProjectClick(MenuItem& item) {
  if (!item.enabled()) return;
  // The same question as Close: edits of the current radio are not dropped without a word.
  if (w_.configMode != layoutmode::cfgLocal && !list_.askToSaveChanges()) return;
  // The item holds the path as it is; only the view marks accelerators.
  openFile(item.caption(), false);
}

void TprojectCommands::openAtStart(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    if (a.empty() || a[0] == '-') continue;
    std::error_code ec;
    openFile(std::filesystem::absolute(a, ec), true);
    return;
  }
}

void TprojectCommands::openFile(const std::filesystem::path& path, bool remember) {
  // The old project's run must not file its replies into the new one.
  stopMonitoring();
  setProjectOpen(true);
  destroyProject();
  // The values the file fills into the panel are checked as typed ones; what fails is said
  // in one message once the project is open, not in one box per value.
  TparmEditor& editor = w_.parmEditor;
  editor.beginGatheringMessages();
  project_ = openProjectFile(window_, names(), path);
  if (!project_) {
    editor.endGatheringMessages();
    // Nothing of the refused file is loaded and nothing is written into it.
    const std::string product = IniFile(path).readString(std::string(kProgramSection),
                                                         std::string(kProductKey), std::string());
    std::error_code ec;
    w_.dialogs.error(projectMsg::openRefused(path.string(), std::filesystem::exists(path, ec),
                                             product, names().productLabel));
    // Close without its question: the panel shows no radio of a project now.
    w_.panel.newRadio.setCaption(str(panelText::newRadio));
    closeProject();
    Trace::write(kClass, "projectLoadClick", "No file specified.");
    return;
  }
  list_.setProject(project_.get());
  w_.autoDiscover->setEnabled(true);
  list_.selectFirstMaster();
  std::vector<std::string> problems = editor.endGatheringMessages();
  for (std::string& p : project_->blockedValueProblems()) problems.push_back(std::move(p));
  if (!problems.empty()) w_.dialogs.error(projectMsg::openedWithProblems(problems));
  w_.panel.newRadio.setCaption(str(panelText::newRadio));
  if (remember) updateRecentList(path.string());
  w_.modes.FormMode(layoutmode::cfgProject);
  w_.parmEditor.enableGroupParms(w_.panel.radioMode.itemIndex() == 0 || !list_.currentRadioEntry());
  Trace::write(kClass, "projectLoadClick", "project.FileName: " + path.string());
}

void TprojectCommands::updateRecentList(const std::string& path) {
  std::unique_ptr<SettingsKey> key = w_.settings.openUserKey(w_.brand.settingsKey, false);
  if (!key) return;
  if (key->readString(keys::recentFile(1)) == path) {
    key->writeString(keys::recentFile(1), path);
    return;
  }
  for (int n = keys::kRecentFiles - 1; n >= 1; --n) {
    const std::string value = key->readString(keys::recentFile(n));
    if (!value.empty()) key->writeString(keys::recentFile(n + 1), value);
  }
  key->writeString(keys::recentFile(1), path);
}

}  // namespace z70
