// The INI profile file reading arbitrary bytes (a project file from another PC, a damaged
// settings file) and then a random sequence of writes.
//
// Input: a 16-bit length and that many bytes of file content, then operations of [op byte]
// [section][key][value] (each a length byte and its bytes). Op bits 0-1: write a string, write
// an integer, delete a key, erase a section; bit 4 and bit 5 take the section and the key from
// the names already in the file, with the name bytes choosing which.
//
// Checked: what the file holds, as read through the accessor, is what a model of the format's
// rules written apart from IniFile says it holds, first as read and then as each operation
// changes it (what it names and nothing else); a value written reads back equal (blanks and
// one pair of quotes around it trimmed; as UTF-8, bytes that are none taken as Windows-1252);
// what a write refuses (a line break, a "=" in a key, a "]" in a section name and the like, or a
// text the file's encoding cannot hold) leaves the file as it was; after every operation a fresh
// accessor reads the file on disk the same as the cached one.

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "platform/IniFile.h"
#include "platform/TextEncoding.h"

namespace {

using z70::IniFile;
using z70::fuzz::FuzzInput;
using z70::fuzz::require;

// A default no file value can equal.
constexpr const char* kAbsent =
    "\x01"
    "absent";

// ---- The model: what a file holds by the format's rules, written apart from the reader under
// test so that a fault in the reader cannot hide in its oracle.
//
// Text: UTF-16 after its byte-order mark (either byte order), UTF-8 after its mark, UTF-8
// without one when the bytes are well-formed UTF-8 beyond ASCII, otherwise Windows-1252.
// Lines end at LF, carriage returns before it belonging to no line; a file without LF ends its
// lines at CR. Blanks are spaces and tabs. A line whose first non-blank is ";" says nothing; one
// whose first non-blank is "[" opens the section named up to the first "]" (or the line's end);
// any other line with "=" names a key (before the first "=") and its value (after it, blanks
// around dropped, then one pair of equal quote marks around the rest). Lines before the first
// section belong to none; a key with an empty name is none. Names match regardless of ASCII
// letter case; only the first section of a name counts, and in it the first key of a name. A
// section exists while it holds a key.

// Section -> key -> value, names in lower case.
using Contents = std::map<std::string, std::map<std::string, std::string>>;

std::string lowerAscii(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) out += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
  return out;
}

std::string_view withoutBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A value as it reads: blanks around it dropped, then one pair of equal quote marks.
std::string valueRead(std::string_view raw) {
  std::string_view v = withoutBlanks(raw);
  const bool quoted =
      v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'');
  return std::string(quoted ? v.substr(1, v.size() - 2) : v);
}

std::string textOf(std::string_view bytes) {
  using namespace z70::text;
  if (bytes.starts_with("\xFF\xFE")) return fromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return fromUtf16(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) return asUtf8(bytes.substr(3));
  if (!isAscii(bytes) && isUtf8(bytes)) return std::string(bytes);
  return fromWindows1252(bytes);
}

std::vector<std::string_view> linesOf(std::string_view text) {
  const char end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t at = text.find(end);
    std::string_view line = text.substr(0, at);
    while (end == '\n' && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  }
  return lines;
}

Contents modelOf(std::string_view bytes) {
  const std::string text = textOf(bytes);
  Contents model;
  std::set<std::string> named;  // every section name seen, held keys or not
  std::map<std::string, std::string>* section = nullptr;
  for (std::string_view line : linesOf(text)) {
    line = withoutBlanks(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::string name = lowerAscii(withoutBlanks(line.substr(1, line.find(']') - 1)));
      section = named.insert(name).second ? &model[name] : nullptr;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (section == nullptr || eq == std::string_view::npos) continue;
    const std::string key = lowerAscii(withoutBlanks(line.substr(0, eq)));
    if (!key.empty() && section->count(key) == 0) (*section)[key] = valueRead(line.substr(eq + 1));
  }
  std::erase_if(model, [](const auto& s) { return s.second.empty(); });
  return model;
}

bool hasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Names and values a file line cannot hold as they are.
bool refused(std::string_view section, std::string_view key, std::string_view value) {
  section = withoutBlanks(section);
  key = withoutBlanks(key);
  return section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) ||
         hasLineBreak(value) || key.find('=') != std::string_view::npos || key.front() == '[' ||
         key.front() == ';' || section.find(']') != std::string_view::npos;
}

Contents contentsOf(const IniFile& ini) {
  Contents c;
  for (const std::string& section : ini.readSections()) {
    require(ini.sectionExists(section), "a listed section exists");
    auto& keys = c[lowerAscii(section)];
    require(keys.empty(), "a section is listed once");
    for (const std::string& key : ini.readSectionKeys(section)) {
      require(keys.count(lowerAscii(key)) == 0, "a key is listed once");
      keys[lowerAscii(key)] = ini.readString(section, key, kAbsent);
    }
    require(!keys.empty(), "a listed section holds keys");
  }
  return c;
}

// A change refused because the file's encoding cannot hold its text (or would read it back
// otherwise); only a Windows-1252 file refuses one.
bool encodingRefusal(const z70::IniResult& r, const IniFile& ini) {
  if (r || !r.reason.starts_with("the file is in ")) return false;
  require(ini.encoding() == z70::IniEncoding::Windows1252,
          "only a Windows-1252 file refuses a text for its encoding");
  return true;
}

// A name from the file, chosen by the input's bytes, or the bytes themselves.
std::string pickName(const std::vector<std::string>& names, const std::string& bytes,
                     bool fromFile) {
  if (!fromFile || names.empty()) return bytes;
  std::size_t i = 0;
  for (char c : bytes) i = i * 31 + static_cast<unsigned char>(c);
  return names[i % names.size()];
}

std::filesystem::path scratchFile() {
  // tmpfs when there is one: every write syncs, and a disk would slow the fuzzing down.
  std::filesystem::path dir = std::filesystem::exists("/dev/shm")
                                  ? std::filesystem::path("/dev/shm")
                                  : std::filesystem::temp_directory_path();
  return dir / ("z70-inifuzz-" + std::to_string(::getpid()) + ".ini");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::size_t length = static_cast<std::uint16_t>(in.int16());
  const std::filesystem::path file = scratchFile();
  const std::string content = in.bytes(length);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }

  IniFile ini(file);
  Contents expected = modelOf(content);
  require(contentsOf(ini) == expected, "the file reads as the format's rules say");
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    const std::vector<std::string> sections = ini.readSections();
    const std::string section = pickName(sections, in.text(), (op & 0x10) != 0);
    const std::string key = pickName(ini.readSectionKeys(section), in.text(), (op & 0x20) != 0);
    const std::string value = in.text();
    // Names and values cross as UTF-8.
    const std::string s = lowerAscii(z70::text::asUtf8(withoutBlanks(section)));
    const std::string k = lowerAscii(z70::text::asUtf8(withoutBlanks(key)));

    switch (op & 3) {
      case 0: {
        const z70::IniResult r = ini.writeString(section, key, value);
        if (encodingRefusal(r, ini)) break;
        const bool wrote = static_cast<bool>(r);
        require(wrote != refused(section, key, value), "a write is refused only when needed");
        if (wrote) {
          const std::string v = valueRead(z70::text::asUtf8(value));
          require(ini.readString(section, key, kAbsent) == v, "a string written reads back equal");
          expected[s][k] = v;
        }
        break;
      }
      case 1: {
        // Any 32-bit number, from the value's bytes.
        std::uint32_t bits = 0;
        for (char c : value) bits = bits * 257 + static_cast<unsigned char>(c);
        const int number = static_cast<int>(bits);
        const z70::IniResult r = ini.writeInteger(section, key, number);
        if (encodingRefusal(r, ini)) break;
        const bool wrote = static_cast<bool>(r);
        require(wrote != refused(section, key, "0"),
                "an integer write is refused only when needed");
        if (wrote) {
          require(ini.readInteger(section, key, number ^ 1) == number,
                  "an integer written reads back equal");
          expected[s][k] = std::to_string(number);
        }
        break;
      }
      case 2: {
        const z70::IniResult r = ini.deleteKey(section, key);
        if (encodingRefusal(r, ini)) break;
        const bool deleted = static_cast<bool>(r);
        require(deleted != refused(section, key, ""), "a delete is refused only when needed");
        if (!deleted) break;
        require(ini.readString(section, key, kAbsent) == kAbsent, "a deleted key is gone");
        if (auto it = expected.find(s); it != expected.end()) {
          it->second.erase(k);
          if (it->second.empty()) expected.erase(it);
        }
        break;
      }
      default: {
        const z70::IniResult r = ini.eraseSection(section);
        if (encodingRefusal(r, ini)) break;
        const bool erased = static_cast<bool>(r);
        require(erased != refused(section, "-", ""), "an erase is refused only when needed");
        if (!erased) break;
        require(!ini.sectionExists(section), "an erased section is gone");
        expected.erase(s);
        break;
      }
    }
    require(contentsOf(ini) == expected, "an operation changes what it names and nothing else");
    require(contentsOf(IniFile(file)) == expected, "the cache and the file agree");
  }
  require(contentsOf(IniFile(file)) == expected, "the file on disk holds what was written");
  std::filesystem::remove(file);
  return 0;
}
