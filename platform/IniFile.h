#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace z70 {

// The encoding of a project file, decided when the file is read and kept when it is written.
enum class IniEncoding : std::uint8_t {
  Windows1252,  // no byte-order mark (and not UTF-8 text): what Windows programs write
  Utf8,         // no byte-order mark, well-formed UTF-8 holding more than ASCII
  Utf8Mark,     // UTF-8 with its byte-order mark
  Utf16LE,      // UTF-16 with its byte-order mark
  Utf16BE,
};

// The outcome of a change to an INI file: success, or why it failed. A failed change leaves the
// file as it was.
struct IniResult {
  bool ok = true;
  std::string reason;  // the system's reason ("Permission denied"); empty on success

  explicit operator bool() const { return ok; }
  static IniResult failure(std::string why) { return IniResult{false, std::move(why)}; }
};

// Changes to an INI file gathered to reach the disk in one write (IniFile::apply), in the order
// they were added. A plain value; any thread.
class IniBatch {
 public:
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, int value);
  void deleteKey(std::string_view section, std::string_view key);
  void eraseSection(std::string_view section);
  bool empty() const { return ops_.empty(); }

 private:
  friend class IniFile;
  enum class Kind : std::uint8_t { Write, Delete, Erase };
  struct Op {
    Kind kind;
    std::string section;
    std::string key;
    std::string value;
  };
  std::vector<Op> ops_;
};

// The keys of one section as they were when read: a value to look keys up in without going back
// to the file for each (a radio's whole section is read at once). First key of a name counts.
class IniSectionValues {
 public:
  std::string readString(std::string_view key, std::string_view def) const;
  bool empty() const { return keys_.empty(); }

 private:
  friend class IniFile;
  struct Entry {
    std::string folded;
    std::string value;
  };
  std::vector<Entry> keys_;
};

// A profile (INI) file with write-through semantics. Names and values are UTF-8 both ways,
// whatever the file's encoding (a byte of a caller's text that is no UTF-8 is taken as the
// Windows-1252 character). Section and key names match regardless of ASCII letter case; the
// first section and the first key of a name count, as with the classic profile routines. A
// value in one pair of matching quotes reads without them.
//
// Files as users keep them: CRLF, LF or CR line ends (a stray CR before CRLF is not part of the
// value); UTF-16 or UTF-8 with a byte-order mark; without a mark Windows-1252, unless the text
// is well-formed UTF-8 holding more than ASCII (then UTF-8). The encoding is decided when the
// file is read and kept by every write, as are its line ends; a new file gets CRLF and
// Windows-1252. A write whose text the file's encoding cannot hold is refused, naming the
// character, and leaves the file as it was: converting the file would make it unreadable to the
// program that wrote it. The cache holds what a fresh read of the file gives, always.
//
// Every write goes to the disk before it returns, atomically (temp file beside the target,
// fsync, rename), so a failed write leaves the old file as it was. Each read-modify-write holds
// an exclusive flock on the file's folder, so two programs on one file never lose each other's
// writes. Reads come from a cache that is checked against the file's identity, size and
// modification time on every call (or once for the reads of an IniReadScope), so changes made
// by others show. Any thread; calls on one object are serialised.
class IniFile {
 public:
  explicit IniFile(std::filesystem::path file);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;
  // Takes over the accessor with what it has read (a file checked once, then kept in use);
  // no read scope may be open on other.
  IniFile(IniFile&& other) noexcept;

  const std::filesystem::path& fileName() const { return file_; }
  // The file's encoding as it was last read (Windows-1252 for a file that does not exist).
  IniEncoding encoding() const;

  std::string readString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // A value that is not a decimal integer (optional sign, blanks around) reads as def.
  int readInteger(std::string_view section, std::string_view key, int def) const;
  IniResult writeString(std::string_view section, std::string_view key, std::string_view value);
  IniResult writeInteger(std::string_view section, std::string_view key, int value);
  // The section's keys and values in one read.
  IniSectionValues readSectionValues(std::string_view section) const;
  // True only while the section holds at least one key.
  bool sectionExists(std::string_view section) const;
  // Sections holding keys, in file order, names as written in the file.
  std::vector<std::string> readSections() const;
  std::vector<std::string> readSectionKeys(std::string_view section) const;
  IniResult eraseSection(std::string_view section);
  IniResult deleteKey(std::string_view section, std::string_view key);
  // All changes of the batch in one atomic write; none of them when it fails. A batch holding
  // an unwritable name or value (a line break, a "=" in a key) is refused as a whole.
  IniResult apply(const IniBatch& batch);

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

  friend class IniReadScope;

  // The cache, brought up to date with the file unless a read scope has looked at it already;
  // the caller holds mutex_.
  const Content& content() const;
  // The cache, brought up to date with the file whatever the scope; the caller holds mutex_.
  const Content& current() const;
  Stamp stampOf() const;
  // Writes the content to the file atomically; refreshes the cache on success.
  IniResult commit(std::unique_ptr<Content> next);

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<Content> cache_;
  mutable Stamp cacheStamp_;
  mutable bool cacheValid_ = false;
  mutable int readScopes_ = 0;
  mutable bool scopeLooked_ = false;  // the open scopes' one look at the file was taken
};

// Reads of one file that belong together (a project being opened: its group keys and every
// radio's section) take the file as it was at the first of them: one look at the disk for all
// of them instead of one per read. Writes still read the file afresh under its lock, and a
// write made inside the scope is seen by the reads after it. Scopes nest. The thread that
// reads holds it, for the few milliseconds of one task.
class IniReadScope {
 public:
  explicit IniReadScope(const IniFile& file);
  ~IniReadScope();
  IniReadScope(const IniReadScope&) = delete;
  IniReadScope& operator=(const IniReadScope&) = delete;

 private:
  const IniFile& file_;
};

}  // namespace z70
