#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/BrandProfile.h"
#include "app/MainWindowServices.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "project/Project.h"
#include "project/ProjectWindow.h"
#include "radio/ParmEditor.h"
#include "radio/ParmPanel.h"
#include "radio/RadioParms.h"

namespace z70 {

class TradioList;
class Dialogs;
class SettingsStore;

// The Project menu: New, Load, the recent projects, Close and the writes of Exit, with the one
// project the main window works on (`currentProject`: the untitled project or a project file)
// and the recent-project list in the settings store. Replacing the project switches the layout
// and the menu's enabling and hands the new project to the radio list. UI thread only.
class TprojectCommands {
 public:
  // What the project commands use of the main window: its caption, the layout they switch,
  // the Project menu's items they enable, the panel a project fills and the file dialogs'
  // filter.
  struct Window {
    Form& window;
    TlayoutSwitch& modes;
    Dialogs& dialogs;
    SettingsStore& settings;
    const TbrandProfile& brand;
    const std::uint8_t& configMode;
    TparmPanel& panel;
    TparmEditor& parmEditor;
    TradioParms& radioParms;
    MenuItem* projectNew;
    MenuItem* projectLoad;
    MenuItem* projectClose;
    MenuItem* autoDiscover;
    MenuItem* autoDiscovery;
    const std::string& projectFilter;
    const std::string& projectDefaultExt;
  };

  TprojectCommands(const Window& window, TradioList& list);
  ~TprojectCommands();
  TprojectCommands(const TprojectCommands&) = delete;
  TprojectCommands& operator=(const TprojectCommands&) = delete;

  Tproject* currentProject() const { return project_.get(); }

  // Start-up: the untitled project.
  void createUntitledProject();
  // A project file named on the command line (the first argument that is not a switch) is
  // opened as Load opens it; a refused one leaves the untitled project.
  void openAtStart(const std::vector<std::string>& arguments);

  void projectNewClick();
  void projectLoadClick();
  void recentProjectClick(MenuItem& item);
  void projectCloseClick();
  // The program is about to end ("&Exit", the window's close button, the window manager's
  // close): unsaved edits of the current radio get the save question, with Cancel. False
  // keeps the program running (Cancel, or a save that was refused or could not run).
  bool mayEnd();
  // The program ends ("&Exit" or the window closing): the open project's group parameters and
  // blocked frequencies are written; a failure is shown.
  void writeOpenProject();

  // "&Create New Project..." and "&Load Project..." enabled exactly when no project file is
  // open, "&Close Project" exactly when one is.
  void setProjectOpen(bool open);

  // The folder the file dialogs start in: the last project's folder while it exists, else
  // empty (the dialogs then start in the user's documents folder).
  std::string dialogFolder() const;

 private:
  // Close's steps after its question; false when the question's save was refused.
  bool closeProject();
  // A monitoring run is told to stop: from then on no reply of it is filed anywhere.
  void stopMonitoring();
  // Ends the current project: its close-time writes (reported on failure), then it goes.
  void destroyProject();
  // Opens a file as Load and a recent item do (a monitoring run stopped first); on refusal,
  // Close.
  void openFile(const std::filesystem::path& path, bool remember);
  void updateRecentList(const std::string& path);
  // The running brand's names in its project files.
  TprojectNames names() const;

  // The main window as the project sees it.
  class ProjectWindow : public TprojectWindow {
   public:
    explicit ProjectWindow(Window& w) : w_(w) {}
    TradioParms& radioParms() override;
    void setCaption(const std::string& caption) override;
    void setFillingForm(bool filling) override;
    TconfigMode configMode() const override;

   private:
    Window& w_;
  };

  Window w_;
  TradioList& list_;
  ProjectWindow window_;
  std::unique_ptr<Tproject> project_;
};

}  // namespace z70
