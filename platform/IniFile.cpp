#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <unordered_map>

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

// ASCII folding only: names are matched like the classic profile routines do in the C locale;
// bytes above 0x7F are compared as they are.
std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool hasLineBreak(std::string_view s) {
  return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t next = end == std::string::npos ? text.size() : end + 1;
    std::size_t stop = end == std::string::npos ? text.size() : end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    start = next;
  }
  return lines;
}

}  // namespace

struct IniFile::Content {
  struct Key {
    std::string name;
    std::size_t line;
  };
  struct Section {
    std::string name;
    std::size_t header;  // line index of "[name]"
    std::size_t end;     // one past the section's last line
    std::vector<Key> keys;
    std::unordered_map<std::string, std::size_t> keyIndex;  // folded name -> first key
  };

  std::vector<std::string> lines;
  std::vector<Section> sections;                              // every header, file order
  std::unordered_map<std::string, std::size_t> sectionIndex;  // folded name -> first section

  explicit Content(std::vector<std::string> l) : lines(std::move(l)) { index(); }

  void index() {
    sections.clear();
    sectionIndex.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string_view t = trim(lines[i]);
      if (t.empty() || t.front() == ';') continue;
      if (t.front() == '[') {
        t.remove_prefix(1);
        std::size_t close = t.find(']');
        if (close != std::string_view::npos) t = t.substr(0, close);
        if (!sections.empty()) sections.back().end = i;
        sections.push_back(Section{std::string(trim(t)), i, lines.size(), {}, {}});
        sectionIndex.emplace(fold(sections.back().name), sections.size() - 1);
        continue;
      }
      if (sections.empty()) continue;  // keys before the first header belong to no section
      std::size_t eq = t.find('=');
      if (eq == std::string_view::npos) continue;
      std::string_view key = trim(t.substr(0, eq));
      if (key.empty()) continue;
      Section& s = sections.back();
      s.keys.push_back(Key{std::string(key), i});
      s.keyIndex.emplace(fold(key), s.keys.size() - 1);
    }
  }

  const Section* find(std::string_view name) const {
    auto it = sectionIndex.find(fold(trim(name)));
    return it == sectionIndex.end() ? nullptr : &sections[it->second];
  }

  const Key* findKey(const Section& s, std::string_view key) const {
    auto it = s.keyIndex.find(fold(trim(key)));
    return it == s.keyIndex.end() ? nullptr : &s.keys[it->second];
  }

  std::string valueAt(std::size_t line) const {
    std::string_view l = lines[line];
    return std::string(trim(l.substr(l.find('=') + 1)));
  }
};

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {}

IniFile::~IniFile() = default;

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
  Stamp now = stampOf();
  if (cacheValid_ && cache_ && now == cacheStamp_) return *cache_;
  std::string text;
  if (now.exists) {
    std::ifstream in(file_, std::ios::binary);
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  cache_ = std::make_unique<Content>(splitLines(text));
  cacheStamp_ = now;
  cacheValid_ = now.exists;  // a missing file is looked at again next time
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

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  section = trim(section);
  key = trim(key);
  while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
  // A line break, a "=" in a key or a "]" in a section name would change the file's structure
  // instead of storing the value.
  if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) ||
      hasLineBreak(value) || key.find('=') != std::string_view::npos || key.front() == '[' ||
      key.front() == ';' || section.find(']') != std::string_view::npos) {
    return false;
  }
  std::lock_guard lock(mutex_);
  const Content& c = content();
  std::vector<std::string> lines = c.lines;
  std::string line = std::string(key) + "=" + std::string(value);
  const Content::Section* s = c.find(section);
  if (!s) {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(line);
  } else if (const Content::Key* k = c.findKey(*s, key)) {
    // Keep the name as the file spells it; only the value changes.
    std::string_view old = c.lines[k->line];
    std::size_t eq = old.find('=');
    lines[k->line] = std::string(trim(old.substr(0, eq))) + "=" + std::string(value);
  } else {
    std::size_t at = s->keys.empty() ? s->header + 1 : s->keys.back().line + 1;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  }
  return commit(std::move(lines));
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  return writeString(section, key, std::to_string(value));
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
    if (c.sectionIndex.at(fold(s.name)) != i || s.keys.empty()) continue;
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
  for (std::size_t i = 0; i < s->keys.size(); ++i) {
    if (s->keyIndex.at(fold(s->keys[i].name)) == i) out.push_back(s->keys[i].name);
  }
  return out;
}

bool IniFile::eraseSection(std::string_view section) {
  std::lock_guard lock(mutex_);
  const Content& c = content();
  std::string folded = fold(trim(section));
  std::vector<bool> drop(c.lines.size(), false);
  bool any = false;
  for (const Content::Section& s : c.sections) {
    if (fold(s.name) != folded) continue;
    for (std::size_t i = s.header; i < s.end; ++i) drop[i] = true;
    any = true;
  }
  if (!any) return true;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    if (!drop[i]) lines.push_back(c.lines[i]);
  }
  return commit(std::move(lines));
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
  std::lock_guard lock(mutex_);
  const Content& c = content();
  const Content::Section* s = c.find(section);
  if (!s) return true;
  std::string folded = fold(trim(key));
  std::vector<bool> drop(c.lines.size(), false);
  bool any = false;
  for (const Content::Key& k : s->keys) {
    if (fold(k.name) == folded) drop[k.line] = any = true;
  }
  if (!any) return true;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    if (!drop[i]) lines.push_back(c.lines[i]);
  }
  return commit(std::move(lines));
}

bool IniFile::commit(std::vector<std::string> lines) {
  std::string text;
  std::size_t total = 0;
  for (const std::string& l : lines) total += l.size() + 2;
  text.reserve(total);
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";  // project files travel to and from Windows machines
  }

  // Write beside the real file, so that the rename stays on one file system.
  std::filesystem::path target = file_;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    std::filesystem::path resolved = std::filesystem::canonical(target, ec);
    if (!ec) target = resolved;
  }
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = target;
  temp.replace_filename("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) +
                        "-" + std::to_string(counter.fetch_add(1)));

  cacheValid_ = false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  }
  std::size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  cache_ = std::make_unique<Content>(std::move(lines));
  cacheStamp_ = stampOf();
  cacheValid_ = cacheStamp_.exists;
  return true;
}

}  // namespace z70
