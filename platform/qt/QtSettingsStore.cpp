/*
 * Keeps settings in INI files, one file per key path, under a per-user folder and a system-wide
 * one. Opening a key turns its registry-style path into a file name and hands the caller a key
 * object that owns the open settings. User keys can be written; machine keys refuse every write
 * and delete. Both openers return null when there is no file, except that a user key may be opened
 * for creation.
 */
#include "platform/qt/QtSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace z70::qt {

namespace {

// One open key. Writes go to the file when the key is closed (destroyed), as a registry key
// flushes lazily: a batch of values (the window sizes and serial settings stored at close) then
// costs one locked, synced rewrite of the file instead of one per value.
class QtKey : public SettingsKey {
 public:
  QtKey(const QString& file, bool readOnly)
      : s_(file, QSettings::IniFormat), readOnly_(readOnly) {}
  ~QtKey() override {
    if (dirty_) s_.sync();
  }
  std::string readString(const std::string& name) const override {
    return s_.value(QString::fromStdString(name)).toString().toStdString();
  }
  // Goes through text, since an INI file gives its values back as strings: " 12 " reads as 12,
  // while "12a", an empty text or a number beyond 32 bits gives nullopt, as a missing name does.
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
    return write(name, QString::fromStdString(value));
  }
  bool writeInteger(const std::string& name, std::int32_t value) override {
    return write(name, value);
  }
  // Returns true only if the value was there to remove.
  bool deleteValue(const std::string& name) override {
    if (readOnly_ || !s_.isWritable() || !s_.contains(QString::fromStdString(name))) return false;
    s_.remove(QString::fromStdString(name));
    dirty_ = true;
    return true;
  }

 private:
  bool write(const std::string& name, const QVariant& value) {
    if (readOnly_ || !s_.isWritable()) return false;
    s_.setValue(QString::fromStdString(name), value);
    dirty_ = true;
    return s_.status() == QSettings::NoError;
  }

  mutable QSettings s_;
  bool readOnly_;
  bool dirty_ = false;
};

// "\Software\Acme\Main" becomes "Acme/Main.ini"; an empty path, or "Software" alone, becomes
// "default.ini". Dropping empty parts also removes a leading slash, which would otherwise make
// QDir::filePath ignore the base folder.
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
    // Only the folder is made here; the file itself appears once a written value is synced, so a
    // key created but never written leaves none.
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
