/*
 * Keeps settings in two maps, one per root, from normalised path to values. Opening a key
 * normalises the path and wraps the map entry in a MemoryKey by reference, so a write shows at
 * once through other keys on the same path, and a key must not outlive its store.
 */
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cctype>

namespace z70 {

namespace {

class MemoryKey : public SettingsKey {
 public:
  MemoryKey(MemorySettingsStore::Values& v, bool readOnly) : v_(v), readOnly_(readOnly) {}
  std::string readString(const std::string& name) const override {
    auto it = v_.strings.find(name);
    return it == v_.strings.end() ? std::string() : it->second;
  }
  std::optional<std::int32_t> readInteger(const std::string& name) const override {
    auto it = v_.integers.find(name);
    if (it == v_.integers.end()) return std::nullopt;
    return it->second;
  }
  bool valueExists(const std::string& name) const override {
    return v_.strings.count(name) > 0 || v_.integers.count(name) > 0;
  }
  bool writeString(const std::string& name, const std::string& value) override {
    if (readOnly_) return false;
    // A name holds one type at a time, so readInteger gives nullopt once a string has replaced the
    // number.
    v_.integers.erase(name);
    v_.strings[name] = value;
    return true;
  }
  bool writeInteger(const std::string& name, std::int32_t value) override {
    if (readOnly_) return false;
    v_.strings.erase(name);
    v_.integers[name] = value;
    return true;
  }
  bool deleteValue(const std::string& name) override {
    if (readOnly_) return false;
    return (v_.strings.erase(name) + v_.integers.erase(name)) > 0;
  }

 private:
  MemorySettingsStore::Values& v_;
  bool readOnly_;
};

}  // namespace

std::string MemorySettingsStore::normalise(const std::string& path) {
  std::string s = path;
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  while (!s.empty() && s.back() == '\\') s.pop_back();
  // Runs after the trailing backslashes are gone, so an empty path and "\" both end as "\", and
  // "Software\Foo\" ends as "\software\foo".
  if (s.empty() || s.front() != '\\') s.insert(s.begin(), '\\');
  return s;
}

std::unique_ptr<SettingsKey> MemorySettingsStore::openUserKey(const std::string& path,
                                                              bool create) {
  auto k = normalise(path);
  if (!create && user_.count(k) == 0) return nullptr;
  // With create set, operator[] adds the missing entry. Map entries stay in place as others are
  // added, so the reference held by the key stays valid.
  return std::make_unique<MemoryKey>(user_[k], false);
}

std::unique_ptr<SettingsKey> MemorySettingsStore::openMachineKey(const std::string& path) {
  auto k = normalise(path);
  if (machine_.count(k) == 0) return nullptr;
  return std::make_unique<MemoryKey>(machine_[k], true);
}

}  // namespace z70
