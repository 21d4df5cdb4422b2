// The INI profile file reading arbitrary bytes (a project file from another PC, a damaged
// settings file) and then a random sequence of writes.
//
// Input: a 16-bit length and that many bytes of file content, then operations of [op byte]
// [section][key][value] (each a length byte and its bytes). Op bits 0-1: write a string, write
// an integer, delete a key, erase a section; bit 4 and bit 5 take the section and the key from
// the names already in the file, with the name bytes choosing which.
//
// Checked: what the file holds, as read through the accessor, changes exactly as each
// operation says and nothing else does; a value written reads back equal (blanks and one pair of
// quotes around it trimmed; as UTF-8, bytes that are none taken as Windows-1252); what a write
// refuses (a line break, a "=" in a key, a "]" in a section name and the like, or a text the
// file's encoding cannot hold) leaves the file as it was; after every operation a fresh accessor
// reads the file on disk the same as the cached one.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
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

// Section -> key -> value, names folded to lower case (the file's names match without regard
// to ASCII letter case).
using Contents = std::map<std::string, std::map<std::string, std::string>>;

std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One pair of matching quotes around a value is not part of it, as with the classic routines.
std::string_view unquote(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    s.remove_prefix(1);
    s.remove_suffix(1);
  }
  return s;
}

bool hasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Names and values a file line cannot hold as they are.
bool refused(std::string_view section, std::string_view key, std::string_view value) {
  section = trim(section);
  key = trim(key);
  return section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) ||
         hasLineBreak(value) || key.find('=') != std::string_view::npos || key.front() == '[' ||
         key.front() == ';' || section.find(']') != std::string_view::npos;
}

Contents contentsOf(const IniFile& ini) {
  Contents c;
  for (const std::string& section : ini.readSections()) {
    require(ini.sectionExists(section), "a listed section exists");
    auto& keys = c[fold(section)];
    require(keys.empty(), "a section is listed once");
    for (const std::string& key : ini.readSectionKeys(section)) {
      require(keys.count(fold(key)) == 0, "a key is listed once");
      keys[fold(key)] = ini.readString(section, key, kAbsent);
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
  {
    const std::string content = in.bytes(length);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }

  IniFile ini(file);
  Contents expected = contentsOf(ini);
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    const std::vector<std::string> sections = ini.readSections();
    const std::string section = pickName(sections, in.text(), (op & 0x10) != 0);
    const std::string key = pickName(ini.readSectionKeys(section), in.text(), (op & 0x20) != 0);
    const std::string value = in.text();
    // Names and values cross as UTF-8.
    const std::string s = fold(z70::text::asUtf8(trim(section)));
    const std::string k = fold(z70::text::asUtf8(trim(key)));

    switch (op & 3) {
      case 0: {
        const z70::IniResult r = ini.writeString(section, key, value);
        if (encodingRefusal(r, ini)) break;
        const bool wrote = static_cast<bool>(r);
        require(wrote != refused(section, key, value), "a write is refused only when needed");
        if (wrote) {
          const std::string v(unquote(trim(z70::text::asUtf8(value))));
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
