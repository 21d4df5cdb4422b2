#pragma once

#include <QString>

class QMessageBox;

#include "platform/Dialogs.h"

namespace z70::qt {

// Message boxes and file dialogs on Qt, owned by the active window.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QString title = {}) : title_(std::move(title)) {}
  void setTitle(QString t) { title_ = std::move(t); }
  void info(const std::string& text) override;
  void error(const std::string& text) override;
  Answer warningYesNo(const std::string& text) override;
  Answer warningYesNoCancel(const std::string& text) override;
  Answer warningOkCancel(const std::string& text) override;
  Answer errorYesCancel(const std::string& text) override;
  std::string openFile(const std::string& title, const std::string& filter,
                       const std::string& initialDir) override;
  std::string saveFile(const std::string& title, const std::string& filter,
                       const std::string& initialDir, const std::string& defaultExt) override;
  // "Z70 Project (*.Z70)|*.Z70|All files|*.*" -> "Z70 Project (*.Z70);;All files (*.*)".
  static QString qtFilter(const std::string& filter);
  // Widens a box so that its title shows whole in the title bar (a short text would leave it
  // cut to "Plant… urator").
  static void fitTitle(QMessageBox& box);

 private:
  QString title_;
};

}  // namespace z70::qt
