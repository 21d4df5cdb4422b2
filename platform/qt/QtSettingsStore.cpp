#include "platform/qt/QtSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace z70::qt {

namespace {

class QtKey : public SettingsKey {
 public:
  QtKey(const QString& file, bool readOnly)
      : s_(file, QSettings::IniFormat), readOnly_(readOnly) {}
  std::string readString(const std::string& name) const override {
    return s_.value(QString::fromStdString(name)).toString().toStdString();
  }
  std::optional<std::int32_t> readInteger(const std::string& name) const override {
    QVariant v = s_.value(QString::fromStdString(name));
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    int i = v.toString().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return i;
  }
  bool valueExists(const std::string& name) const override {
    return s_.contains(QString::fromStdString(name));
  }
  bool writeString(const std::string& name, const std::string& value) override {
    if (readOnly_) return false;
    s_.setValue(QString::fromStdString(name), QString::fromStdString(value));
    s_.sync();
    return s_.status() == QSettings::NoError;
  }
  bool writeInteger(const std::string& name, std::int32_t value) override {
    if (readOnly_) return false;
    s_.setValue(QString::fromStdString(name), value);
    s_.sync();
    return s_.status() == QSettings::NoError;
  }
  bool deleteValue(const std::string& name) override {
    if (readOnly_ || !s_.contains(QString::fromStdString(name))) return false;
    s_.remove(QString::fromStdString(name));
    s_.sync();
    return true;
  }

 private:
  mutable QSettings s_;
  bool readOnly_;
};

QString relativeFile(const std::string& path) {
  QString p = QString::fromStdString(path);
  p.replace('\\', '/');
  QStringList parts = p.split('/', Qt::SkipEmptyParts);
  if (!parts.isEmpty() && parts.first().compare("Software", Qt::CaseInsensitive) == 0)
    parts.removeFirst();
  if (parts.isEmpty()) parts << "default";
  QString last = parts.takeLast();
  parts << last + ".ini";
  return parts.join('/');
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : userDir_(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
      systemDir_("/etc/xdg") {}

QtSettingsStore::QtSettingsStore(QString userDir, QString systemDir)
    : userDir_(std::move(userDir)), systemDir_(std::move(systemDir)) {}

QString QtSettingsStore::fileFor(const std::string& path, bool user) const {
  return QDir(user ? userDir_ : systemDir_).filePath(relativeFile(path));
}

std::unique_ptr<SettingsKey> QtSettingsStore::openUserKey(const std::string& path, bool create) {
  QString file = fileFor(path, true);
  if (!QFileInfo::exists(file)) {
    if (!create) return nullptr;
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return nullptr;
  }
  return std::make_unique<QtKey>(file, false);
}

std::unique_ptr<SettingsKey> QtSettingsStore::openMachineKey(const std::string& path) {
  QString file = fileFor(path, false);
  if (!QFileInfo::exists(file)) return nullptr;
  return std::make_unique<QtKey>(file, true);
}

}  // namespace z70::qt
