#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace z70 {

// A profile (INI) file with write-through semantics. Strings are 8-bit bytes (Latin-1) taken and
// returned unchanged. Section and key names match regardless of letter case; the first section
// and the first key of a name count, as with the classic profile routines. Every write goes to
// the disk before it returns, atomically (temp file beside the target, fsync, rename), so a
// failed write leaves the old file as it was. Reads come from a cache that is checked against
// the file's identity, size and modification time on every call, so changes made by others show.
class IniFile {
 public:
  explicit IniFile(std::filesystem::path file);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  const std::filesystem::path& fileName() const { return file_; }

  std::string readString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // A value that is not a decimal integer (optional sign, blanks around) reads as def.
  int readInteger(std::string_view section, std::string_view key, int def) const;
  bool writeString(std::string_view section, std::string_view key, std::string_view value);
  bool writeInteger(std::string_view section, std::string_view key, int value);
  // True only while the section holds at least one key.
  bool sectionExists(std::string_view section) const;
  // Sections holding keys, in file order, names as written in the file.
  std::vector<std::string> readSections() const;
  std::vector<std::string> readSectionKeys(std::string_view section) const;
  bool eraseSection(std::string_view section);
  bool deleteKey(std::string_view section, std::string_view key);

 private:
  struct Content;
  struct Stamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };

  // Brings the cache up to date with the file; the caller holds mutex_.
  const Content& content() const;
  Stamp stampOf() const;
  // Writes the given lines to the file atomically; refreshes the cache on success.
  bool commit(std::vector<std::string> lines);

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<Content> cache_;
  mutable Stamp cacheStamp_;
  mutable bool cacheValid_ = false;
};

}  // namespace z70
