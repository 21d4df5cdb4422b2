#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace z70 {

// One key of the per-user (or machine-wide) settings store, holding named strings and 32-bit
// integers.
class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  // An absent string reads as empty.
  virtual std::string readString(const std::string& name) const = 0;
  // An absent or non-numeric integer is a failure the caller must handle.
  virtual std::optional<std::int32_t> readInteger(const std::string& name) const = 0;
  virtual bool valueExists(const std::string& name) const = 0;
  // Writes fail on a read-only key.
  virtual bool writeString(const std::string& name, const std::string& value) = 0;
  virtual bool writeInteger(const std::string& name, std::int32_t value) = 0;
  virtual bool deleteValue(const std::string& name) = 0;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Opens a key of the per-user root, e.g. "\Software\VorMesh\Z70 Configurator". Without create,
  // an absent key gives nullptr.
  virtual std::unique_ptr<SettingsKey> openUserKey(const std::string& path, bool create) = 0;
  // Opens a key of the machine-wide root, read-only; nullptr when absent.
  virtual std::unique_ptr<SettingsKey> openMachineKey(const std::string& path) = 0;
};

// In-memory store for tests and for running without a settings backend.
class MemorySettingsStore : public SettingsStore {
 public:
  struct Values {
    std::map<std::string, std::string> strings;
    std::map<std::string, std::int32_t> integers;
  };
  std::unique_ptr<SettingsKey> openUserKey(const std::string& path, bool create) override;
  std::unique_ptr<SettingsKey> openMachineKey(const std::string& path) override;

  // Direct access for tests. Names compare case-insensitively, as in the real stores.
  Values& user(const std::string& path) { return user_[normalise(path)]; }
  Values& machine(const std::string& path) { return machine_[normalise(path)]; }
  bool hasUserKey(const std::string& path) const { return user_.count(normalise(path)) > 0; }
  static std::string normalise(const std::string& path);

 private:
  std::map<std::string, Values> user_;
  std::map<std::string, Values> machine_;
};

}  // namespace z70
