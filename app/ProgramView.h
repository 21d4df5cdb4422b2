#pragma once

#include <memory>

#include "app/Program.h"

namespace z70::qt {

class TopoConfigView;
class PortWindowView;
class BlockedFrequenciesView;
class Qvez70sRegsView;
class TerminalView;
class SplashScreenView;
class HistoryWindowView;
class HealthLimitsDialogView;
class PublishDialogView;
class SiteReportDialogView;
class CompareRadiosDialogView;
class CopySettingsDialogView;
class NetworkChangeDialogView;
class NetworkScanView;
class QtDialogs;

// The Qt views of the whole program: one per window, created in the windows' order, and the
// application object applied to the toolkit. The program entry and the end-to-end tests share it.
class ProgramView {
 public:
  // dialogs, when given, takes the application's title for its boxes.
  explicit ProgramView(z70::Program& program, QtDialogs* dialogs = nullptr);
  ~ProgramView();

  TopoConfigView& mainView() { return *main_; }
  PortWindowView& portView() { return *port_; }
  TerminalView& terminalView() { return *terminal_; }

 private:
  std::unique_ptr<TopoConfigView> main_;
  std::unique_ptr<PortWindowView> port_;
  std::unique_ptr<BlockedFrequenciesView> blocked_;
  std::unique_ptr<TerminalView> terminal_;
  std::unique_ptr<Qvez70sRegsView> io_;
  std::unique_ptr<SplashScreenView> splash_;
  std::unique_ptr<HistoryWindowView> radioHistory_;
  std::unique_ptr<HistoryWindowView> rssiOverview_;
  std::unique_ptr<HealthLimitsDialogView> healthLimits_;
  std::unique_ptr<SiteReportDialogView> siteReport_;
  std::unique_ptr<CompareRadiosDialogView> compareRadios_;
  std::unique_ptr<CopySettingsDialogView> copySettings_;
  std::unique_ptr<NetworkChangeDialogView> networkChange_;
  std::unique_ptr<PublishDialogView> publish_;
  std::unique_ptr<NetworkScanView> scan_;
};

}  // namespace z70::qt
