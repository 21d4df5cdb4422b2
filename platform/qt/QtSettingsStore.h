#pragma once

#include <QString>

#include "platform/SettingsStore.h"

namespace z70::qt {

// The settings store on QSettings (INI format). A key path "\Software\<maker>\<product>" maps to
// <maker>/<product>.ini in the user scope (~/.config) or, read-only, the system scope
// (/etc/xdg). Tests pass their own folders so they never touch the real user's settings.
class QtSettingsStore : public SettingsStore {
 public:
  QtSettingsStore();
  QtSettingsStore(QString userDir, QString systemDir);
  std::unique_ptr<SettingsKey> openUserKey(const std::string& path, bool create) override;
  std::unique_ptr<SettingsKey> openMachineKey(const std::string& path) override;
  // The file that holds a key (for tests and diagnostics).
  QString fileFor(const std::string& path, bool user) const;

 private:
  QString userDir_;
  QString systemDir_;
};

}  // namespace z70::qt
