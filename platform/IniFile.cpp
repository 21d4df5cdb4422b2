#include "platform/IniFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "platform/DurableFile.h"
#include "platform/TextEncoding.h"

namespace z70 {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// One pair of matching quotes around a value is not part of it, as with the classic profile
// routines.
std::string_view unquote(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    s.remove_prefix(1);
    s.remove_suffix(1);
  }
  return s;
}

// ASCII folding only: names are matched like the classic profile routines do in the C locale;
// bytes above 0x7F are compared as they are.
std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view dropLeadingBlanks(std::string_view v) {
  while (!v.empty() && isBlank(v.front())) v.remove_prefix(1);
  return v;
}

bool hasLineBreak(std::string_view s) {
  return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

std::string systemReason(int err) {
  return std::strerror(err);
}

// ---- Encodings

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view nameOf(IniEncoding e) {
  switch (e) {
    case IniEncoding::Windows1252:
      return "Windows-1252";
    case IniEncoding::Utf8:
      return "UTF-8";
    case IniEncoding::Utf8Mark:
      return "UTF-8 with byte-order mark";
    case IniEncoding::Utf16LE:
    case IniEncoding::Utf16BE:
      return "UTF-16";
  }
  return "";
}

// The encoding of a file without a byte-order mark. Windows programs, the peers our users
// exchange project files with, read and write such a file in the ANSI code page, Windows-1252.
// Text that is well-formed UTF-8 and not plain ASCII is taken as UTF-8 instead: Linux editors
// and tools write UTF-8 without a mark, and Windows-1252 text forms valid multi-byte UTF-8
// sequences only by a rare accident ("Ã¼").
IniEncoding unmarkedEncoding(std::string_view bytes) {
  return !text::isAscii(bytes) && text::isUtf8(bytes) ? IniEncoding::Utf8
                                                      : IniEncoding::Windows1252;
}

}  // namespace

struct IniFile::Content {
  struct Key {
    std::string name;
    std::string folded;
    std::size_t line;
  };
  // Keys are found by a walk over the section's keys: sections are small, and a map per
  // section made files of many sections slow to read.
  struct Section {
    std::string name;
    std::string folded;
    std::size_t header;  // line index of "[name]"
    std::size_t end;     // one past the section's last line
    std::vector<Key> keys;
  };

  std::vector<std::string> lines;  // UTF-8, whatever the file's encoding
  IniEncoding encoding = IniEncoding::Windows1252;
  std::string newline = "\r\n";   // project files travel to and from Windows machines
  std::vector<Section> sections;  // every header, file order
  // The first section of each folded name: an open-addressing table of section numbers + 1
  // (0 is a free slot), at most half full. One flat array instead of a node per section keeps
  // files of many sections quick to read and to copy.
  std::vector<std::uint32_t> slots;

  Content() = default;

  static std::unique_ptr<Content> parse(std::string raw) {
    auto c = std::make_unique<Content>();
    std::string text;
    const std::string_view bytes = raw;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
      c->encoding = IniEncoding::Utf16LE;
      text = text::fromUtf16(bytes.substr(2), false);
    } else if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
      c->encoding = IniEncoding::Utf16BE;
      text = text::fromUtf16(bytes.substr(2), true);
    } else if (bytes.starts_with(kUtf8Mark)) {
      c->encoding = IniEncoding::Utf8Mark;
      text = text::asUtf8(bytes.substr(kUtf8Mark.size()));
    } else {
      c->encoding = unmarkedEncoding(bytes);
      // ASCII reads the same in both; most project files are ASCII only.
      if (c->encoding == IniEncoding::Utf8 || text::isAscii(bytes))
        text = std::move(raw);
      else
        text = text::fromWindows1252(bytes);
    }
    c->split(text);
    c->index();
    return c;
  }

  // Lines end in LF (a CR or several before it are not part of the line) or, in a file without
  // any LF, in CR. The first line end tells which the file uses.
  void split(const std::string& text) {
    const std::size_t firstLf = text.find('\n');
    const char breakChar = firstLf != std::string::npos ? '\n' : '\r';
    if (firstLf != std::string::npos)
      newline = firstLf > 0 && text[firstLf - 1] == '\r' ? "\r\n" : "\n";
    else if (text.find('\r') != std::string::npos)
      newline = "\r";
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find(breakChar, start);
      const std::size_t next = end == std::string::npos ? text.size() : end + 1;
      std::size_t stop = end == std::string::npos ? text.size() : end;
      while (stop > start && text[stop - 1] == '\r') --stop;
      lines.emplace_back(text, start, stop - start);
      start = next;
    }
  }

  // The file's bytes in its encoding, or why the text cannot be stored in it.
  IniResult serialise(std::string& out) const {
    std::string text;
    std::size_t total = 0;
    for (const std::string& l : lines) total += l.size() + newline.size();
    text.reserve(total);
    for (const std::string& l : lines) {
      text += l;
      text += newline;
    }
    switch (encoding) {
      case IniEncoding::Utf16LE:
      case IniEncoding::Utf16BE: {
        const bool big = encoding == IniEncoding::Utf16BE;
        out = big ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
        out += text::toUtf16(text, big);
        return {};
      }
      case IniEncoding::Utf8Mark:
        out = std::string(kUtf8Mark) + text;
        return {};
      case IniEncoding::Utf8:
        out = std::move(text);
        return {};
      case IniEncoding::Windows1252: {
        if (text::isAscii(text)) {
          out = std::move(text);
          return {};
        }
        text::Encoded e = text::toWindows1252(text);
        if (e.unencodable)
          return IniResult::failure("the file is in " + std::string(nameOf(encoding)) +
                                    ", which cannot hold " + text::describe(*e.unencodable));
        // Bytes a fresh read would take for UTF-8 would not read back as written.
        if (unmarkedEncoding(e.bytes) != IniEncoding::Windows1252)
          return IniResult::failure("the file is in " + std::string(nameOf(encoding)) +
                                    ", and this text would read back as UTF-8");
        out = std::move(e.bytes);
        return {};
      }
    }
    return IniResult::failure("Unknown encoding");
  }

  static std::size_t hashOf(std::string_view folded) {
    std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
    for (char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return static_cast<std::size_t>(h);
  }

  // The slot that holds the first section of the folded name, or the free slot where it
  // would go.
  std::size_t slotOf(std::string_view folded) const {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hashOf(folded) & mask;
    while (slots[i] != 0 && sections[slots[i] - 1].folded != folded) i = (i + 1) & mask;
    return i;
  }

  // Enters a section unless an earlier one holds its name; grows the table as needed.
  void enter(std::size_t section) {
    if ((sections.size() + 1) * 2 > slots.size()) {
      rebuildSlots();
      return;
    }
    const std::size_t i = slotOf(sections[section].folded);
    if (slots[i] == 0) slots[i] = static_cast<std::uint32_t>(section + 1);
  }

  void rebuildSlots() {
    std::size_t size = 16;
    while (size < sections.size() * 2 + 2) size *= 2;
    slots.assign(size, 0);
    for (std::size_t n = 0; n < sections.size(); ++n) {
      const std::size_t i = slotOf(sections[n].folded);
      if (slots[i] == 0) slots[i] = static_cast<std::uint32_t>(n + 1);
    }
  }

  void index() {
    sections.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string_view t = trim(lines[i]);
      if (t.empty() || t.front() == ';') continue;
      if (t.front() == '[') {
        t.remove_prefix(1);
        std::size_t close = t.find(']');
        if (close != std::string_view::npos) t = t.substr(0, close);
        if (!sections.empty()) sections.back().end = i;
        t = trim(t);
        sections.push_back(Section{std::string(t), fold(t), i, lines.size(), {}});
        continue;
      }
      if (sections.empty()) continue;  // keys before the first header belong to no section
      std::size_t eq = t.find('=');
      if (eq == std::string_view::npos) continue;
      std::string_view key = trim(t.substr(0, eq));
      if (key.empty()) continue;
      sections.back().keys.push_back(Key{std::string(key), fold(key), i});
    }
    rebuildSlots();
  }

  // Names are looked up as they are written: as UTF-8, bytes that are none taken as
  // Windows-1252.
  const Section* find(std::string_view name) const {
    const std::uint32_t n = slots[slotOf(fold(text::asUtf8(trim(name))))];
    return n == 0 ? nullptr : &sections[n - 1];
  }

  const Key* findKey(const Section& s, std::string_view key) const {
    const std::string folded = fold(text::asUtf8(trim(key)));
    for (const Key& k : s.keys)
      if (k.folded == folded) return &k;
    return nullptr;
  }

  std::string valueAt(std::size_t line) const {
    std::string_view l = lines[line];
    return std::string(unquote(trim(l.substr(l.find('=') + 1))));
  }

  // The line write() makes of an existing key: the name as the file spells it, the new value.
  std::string rewritten(const Key& k, std::string_view value) const {
    std::string_view old = lines[k.line];
    return std::string(trim(old.substr(0, old.find('=')))) + "=" + std::string(value);
  }

  // Whether the change leaves every line as it is; changes are taken as apply() takes them.
  bool unchangedBy(const IniBatch::Op& op) const;

  // ---- Changes; each keeps the index current.

  void write(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(key) + "=" + std::string(value);
    const Section* s = find(section);
    if (!s) {
      // A new section at the end, entered as index() would enter it (the names are trimmed
      // and hold no "]", line break or leading "[" or ";").
      const std::size_t header = lines.size();
      if (!sections.empty()) sections.back().end = header;
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(std::move(line));
      sections.push_back(Section{std::string(section),
                                 fold(section),
                                 header,
                                 lines.size(),
                                 {Key{std::string(key), fold(key), header + 1}}});
      enter(sections.size() - 1);
      return;
    }
    if (const Key* k = findKey(*s, key)) {
      // Keep the name as the file spells it; only the value changes.
      lines[k->line] = rewritten(*k, value);
      return;  // the structure is unchanged
    }
    const std::size_t at = s->keys.empty() ? s->header + 1 : s->keys.back().line + 1;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    // Every line from "at" on moved down by one; the new key joins its section.
    Section& target = sections[static_cast<std::size_t>(s - sections.data())];
    for (Section& other : sections) {
      if (other.header >= at) ++other.header;
      if (other.end >= at) ++other.end;
      for (Key& k : other.keys)
        if (k.line >= at) ++k.line;
    }
    target.keys.push_back(Key{std::string(key), fold(key), at});
  }

  void dropLines(const std::vector<bool>& drop) {
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!drop[i]) kept.push_back(std::move(lines[i]));
    lines = std::move(kept);
    index();
  }

  void erase(std::string_view section) {
    const std::string folded = fold(trim(section));
    std::vector<bool> drop(lines.size(), false);
    bool any = false;
    for (const Section& s : sections) {
      if (s.folded != folded) continue;
      for (std::size_t i = s.header; i < s.end; ++i) drop[i] = true;
      any = true;
    }
    if (any) dropLines(drop);
  }

  void remove(std::string_view section, std::string_view key) {
    const Section* s = find(section);
    if (!s) return;
    const std::string folded = fold(trim(key));
    std::vector<bool> drop(lines.size(), false);
    bool any = false;
    for (const Key& k : s->keys)
      if (fold(k.name) == folded) drop[k.line] = any = true;
    if (any) dropLines(drop);
  }
};

// ---- IniBatch

void IniBatch::writeString(std::string_view section, std::string_view key, std::string_view value) {
  ops_.push_back(Op{Kind::Write, std::string(section), std::string(key), std::string(value)});
}

void IniBatch::writeInteger(std::string_view section, std::string_view key, int value) {
  writeString(section, key, std::to_string(value));
}

void IniBatch::deleteKey(std::string_view section, std::string_view key) {
  ops_.push_back(Op{Kind::Delete, std::string(section), std::string(key), {}});
}

void IniBatch::eraseSection(std::string_view section) {
  ops_.push_back(Op{Kind::Erase, std::string(section), {}, {}});
}

bool IniFile::Content::unchangedBy(const IniBatch::Op& op) const {
  const Section* s = find(op.section);
  switch (op.kind) {
    case IniBatch::Kind::Write: {
      if (!s) return false;
      const Key* k = findKey(*s, op.key);
      return k && lines[k->line] == rewritten(*k, dropLeadingBlanks(op.value));
    }
    case IniBatch::Kind::Delete: {
      if (!s) return true;
      const std::string folded = fold(text::asUtf8(trim(op.key)));
      return std::none_of(s->keys.begin(), s->keys.end(),
                          [&](const Key& k) { return k.folded == folded; });
    }
    case IniBatch::Kind::Erase:
      return s == nullptr;
  }
  return false;
}

// ---- IniFile

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {}

IniFile::IniFile(IniFile&& other) noexcept {
  std::lock_guard lock(other.mutex_);
  file_ = std::move(other.file_);
  cache_ = std::move(other.cache_);
  cacheStamp_ = other.cacheStamp_;
  cacheValid_ = std::exchange(other.cacheValid_, false);
}

IniReadScope::IniReadScope(const IniFile& file) : file_(file) {
  std::lock_guard lock(file_.mutex_);
  ++file_.readScopes_;
}

IniReadScope::~IniReadScope() {
  std::lock_guard lock(file_.mutex_);
  if (--file_.readScopes_ == 0) file_.scopeLooked_ = false;
}

IniFile::~IniFile() = default;

IniEncoding IniFile::encoding() const {
  std::lock_guard lock(mutex_);
  return content().encoding;
}

IniFile::Stamp IniFile::stampOf() const {
  struct stat st {};
  Stamp s;
  if (::stat(file_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  s.exists = true;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

const IniFile::Content& IniFile::content() const {
  if (readScopes_ > 0 && scopeLooked_ && cache_) return *cache_;
  const Content& c = current();
  if (readScopes_ > 0) scopeLooked_ = true;
  return c;
}

const IniFile::Content& IniFile::current() const {
  Stamp now = stampOf();
  if (cacheValid_ && cache_ && now == cacheStamp_) return *cache_;
  std::string raw;
  if (now.exists) {
    // The bytes and the stamp of one and the same file, even when it is replaced meanwhile.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    now.exists = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (now.exists) {
      now.device = static_cast<std::uint64_t>(st.st_dev);
      now.inode = static_cast<std::uint64_t>(st.st_ino);
      now.size = static_cast<std::uint64_t>(st.st_size);
      now.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
      raw.resize(static_cast<std::size_t>(st.st_size));
      std::size_t done = 0;
      for (;;) {
        if (done == raw.size()) raw.resize(raw.size() + 4096);  // it grew since the fstat
        const ssize_t n = ::read(fd, raw.data() + done, raw.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      raw.resize(done);
    }
    if (fd >= 0) ::close(fd);
  }
  cache_ = Content::parse(std::move(raw));
  cacheStamp_ = now;
  cacheValid_ = now.exists;  // a missing or unreadable file is looked at again next time
  return *cache_;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  std::lock_guard lock(mutex_);
  const Content& c = content();
  const Content::Section* s = c.find(section);
  if (!s) return std::string(def);
  const Content::Key* k = c.findKey(*s, key);
  if (!k) return std::string(def);
  return c.valueAt(k->line);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const {
  std::string text = readString(section, key, "");
  std::string_view t = trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return def;
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return def;
  return value;
}

IniResult IniFile::writeString(std::string_view section, std::string_view key,
                               std::string_view value) {
  IniBatch b;
  b.writeString(section, key, value);
  return apply(b);
}

IniResult IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  return writeString(section, key, std::to_string(value));
}

std::string IniSectionValues::readString(std::string_view key, std::string_view def) const {
  const std::string folded = fold(text::asUtf8(trim(key)));
  for (const Entry& e : keys_)
    if (e.folded == folded) return e.value;
  return std::string(def);
}

IniSectionValues IniFile::readSectionValues(std::string_view section) const {
  std::lock_guard lock(mutex_);
  const Content& c = content();
  IniSectionValues out;
  const Content::Section* s = c.find(section);
  if (!s) return out;
  out.keys_.reserve(s->keys.size());
  for (const Content::Key& k : s->keys) out.keys_.push_back({k.folded, c.valueAt(k.line)});
  return out;
}

bool IniFile::sectionExists(std::string_view section) const {
  std::lock_guard lock(mutex_);
  const Content::Section* s = content().find(section);
  return s && !s->keys.empty();
}

std::vector<std::string> IniFile::readSections() const {
  std::lock_guard lock(mutex_);
  const Content& c = content();
  std::vector<std::string> out;
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    const Content::Section& s = c.sections[i];
    // Only the first section of a name counts; a later duplicate is not listed again.
    if (c.find(s.name) != &s || s.keys.empty()) continue;
    out.push_back(s.name);
  }
  return out;
}

std::vector<std::string> IniFile::readSectionKeys(std::string_view section) const {
  std::lock_guard lock(mutex_);
  const Content& c = content();
  std::vector<std::string> out;
  const Content::Section* s = c.find(section);
  if (!s) return out;
  std::unordered_set<std::string> seen;
  for (const Content::Key& k : s->keys)
    if (seen.insert(k.folded).second) out.push_back(k.name);
  return out;
}

IniResult IniFile::eraseSection(std::string_view section) {
  IniBatch b;
  b.eraseSection(section);
  return apply(b);
}

IniResult IniFile::deleteKey(std::string_view section, std::string_view key) {
  IniBatch b;
  b.deleteKey(section, key);
  return apply(b);
}

namespace {

// A line break, a "=" in a key or a "]" in a section name would change the file's structure
// instead of storing the value.
bool writable(std::string_view section, std::string_view key, std::string_view value) {
  return !section.empty() && !key.empty() && !hasLineBreak(section) && !hasLineBreak(key) &&
         !hasLineBreak(value) && key.find('=') == std::string_view::npos && key.front() != '[' &&
         key.front() != ';' && section.find(']') == std::string_view::npos;
}

// The new copy of a file is written beside it under this name followed by "PID-N".
std::string tempPrefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".tmp";
}

// A copy left by a writer of ours that was killed before its rename: its process is gone.
// Only this file's copies are looked at, under the folder lock, so no live writer's copy goes.
void removeStaleTemps(const std::filesystem::path& target) {
  const std::string prefix = tempPrefix(target);
  std::error_code ec;
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos) continue;
    pid_t pid = 0;
    const auto [end, parsed] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (parsed != std::errc() || end != rest.data() + dash || pid <= 0) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

// A folder that refuses the new copy: the save cannot be made safe, so it is refused, naming
// what to change.
std::string folderReason(const std::filesystem::path& folder, int err) {
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  return "the folder " + name + " does not let you create files (" + systemReason(err) +
         "), and a save writes the new copy beside the file before it replaces the old one. " +
         "Make the folder writable for you (chmod u+w \"" + name +
         "\") or save it in another folder.";
}

// An exclusive flock on a folder for one read-modify-write of a file in it. The folder, not
// the file: the file is replaced by a rename, and a lock on the old one would guard nothing.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder) {
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      break;
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace

IniResult IniFile::apply(const IniBatch& batch) {
  for (const IniBatch::Op& op : batch.ops_) {
    const std::string_view section = trim(op.section);
    const std::string_view key = op.kind == IniBatch::Kind::Erase ? "-" : trim(op.key);
    if (!writable(section, key, op.value)) return IniResult::failure("Invalid name or value");
  }

  std::filesystem::path target = file_;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    std::filesystem::path resolved = std::filesystem::canonical(target, ec);
    if (!ec) target = resolved;
  }

  std::lock_guard lock(mutex_);
  FolderLock folderLock(target.parent_path());
  if (folderLock.error() != 0) return IniResult::failure(systemReason(folderLock.error()));

  // Read under the lock: another program's write that just finished is kept.
  const Content& now = current();
  // A batch that leaves every line as it is (the values read, written back) needs no copy
  // of the content and no write.
  if (std::all_of(batch.ops_.begin(), batch.ops_.end(),
                  [&](const IniBatch::Op& op) { return now.unchangedBy(op); }))
    return {};
  auto next = std::make_unique<Content>(now);
  for (const IniBatch::Op& op : batch.ops_) {
    switch (op.kind) {
      case IniBatch::Kind::Write: {
        // The cache holds UTF-8 only, so that it equals what a fresh read of the file gives.
        const std::string section = text::asUtf8(trim(op.section));
        const std::string key = text::asUtf8(trim(op.key));
        next->write(section, key, text::asUtf8(dropLeadingBlanks(op.value)));
        break;
      }
      case IniBatch::Kind::Delete:
        next->remove(text::asUtf8(op.section), text::asUtf8(op.key));
        break;
      case IniBatch::Kind::Erase:
        next->erase(text::asUtf8(op.section));
        break;
    }
  }
  if (next->lines == cache_->lines) return {};  // nothing to change
  return commit(std::move(next));
}

IniResult IniFile::commit(std::unique_ptr<Content> next) {
  std::string text;
  if (IniResult r = next->serialise(text); !r) return r;

  // Write beside the real file, so that the rename stays on one file system.
  std::filesystem::path target = file_;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    std::filesystem::path resolved = std::filesystem::canonical(target, ec);
    if (!ec) target = resolved;
  }
  // A read-only file is the user's word that it must not change, even where the folder would
  // allow the rename.
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISREG(st.st_mode) &&
      ((st.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0))
    return IniResult::failure(systemReason(EACCES));

  removeStaleTemps(target);
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = target;
  temp.replace_filename(tempPrefix(target) + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1)));

  cacheValid_ = false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int openError = errno;
    if (openError == EACCES || openError == EPERM)
      return IniResult::failure(folderReason(target.parent_path(), openError));
    return IniResult::failure(systemReason(openError));
  }
  int err = 0;
  if (exists && S_ISREG(st.st_mode)) {
    // The new copy takes the old file's place: it keeps its owner and group where the system
    // lets us give them (root may; a member may give its group). Where it does not, the group
    // and mode still let the others who shared the file write it.
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    // After the owner: a change of owner clears the set-ID bits.
    if (::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
  }
  if (err == 0) {
    err = commitTempFile(fd, text, temp.string(), target.string());
  } else {
    ::close(fd);
    ::unlink(temp.c_str());
  }
  if (err != 0) return IniResult::failure(systemReason(err));
  cache_ = std::move(next);
  cacheStamp_ = stampOf();
  cacheValid_ = cacheStamp_.exists;
  return {};
}

}  // namespace z70
