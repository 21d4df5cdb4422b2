#pragma once

// A project on a temporary folder: the product's parameter panel and I/O expansion values
// behind a plain window, the second brand's names, and a check that a peer INI reader
// (python3's configparser) reads every file a test leaves with the values we read.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "project/Project.h"
#include "project/ProjectKeys.h"
#include "radio/IoExpansionValues.h"
#include "radio/ParmPanel.h"
#include "radio/RadioParms.h"

namespace z70::test {

class TestWindow : public TprojectWindow {
 public:
  TestWindow() {
    panel.radioType.setItems({"WQX-Z70", "WQ(D)-Z70"});
    parms.io = ioValues.controls();
  }
  TradioParms& radioParms() override { return parms; }
  void setCaption(const std::string& c) override { caption = c; }
  void setFillingForm(bool f) override { filling.push_back(f); }
  TconfigMode configMode() const override { return mode; }

  TparmPanel panel;
  TioExpansionValues ioValues;
  TradioParms parms{panel};
  std::string caption;
  std::vector<bool> filling;
  TconfigMode mode = cfgProject;
};

inline TprojectNames plantWaveNames() {
  return {"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "revision 2.10"};
}

// The entry a selector shows, or "(none)".
inline std::string shown(const RadioGroup& g) {
  const int i = g.itemIndex();
  return i < 0 ? "(none)" : g.items()[static_cast<size_t>(i)];
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// The peer check: python3's configparser reads every project file a test leaves, and each
// value it reads must be the value we read. Python's own codecs decode each file as the project
// files are meant: UTF-16 or UTF-8 by their mark; without one Windows-1252, unless the bytes are
// UTF-8 holding more than ASCII. Values come back as UTF-8. The files are gathered in one folder
// and read by one python run when the test program ends (python's start is slow on a busy machine).
inline const std::filesystem::path& peerFolder() {
  static const std::filesystem::path folder = [] {
    char templ[] = "/tmp/z70-peer-XXXXXX";
    return std::filesystem::path(::mkdtemp(templ) ? templ : "");
  }();
  return folder;
}

inline void keepForPeerCheck(const std::filesystem::path& file) {
  static int counter = 0;
  std::error_code ec;
  std::filesystem::copy_file(file, peerFolder() / (std::to_string(++counter) + ".Z70"), ec);
  EXPECT_FALSE(ec) << ec.message();
}

struct PeerEntry {
  std::string file, section, key, value;
};

// Every (file, section, key, value) configparser reads; nothing when python3 is absent.
inline std::optional<std::vector<PeerEntry>> peerRead(const std::filesystem::path& folder) {
  static const char* script = R"PY(
import codecs, configparser, io, os, sys
# The five bytes Windows-1252 leaves undefined read as the control characters of their number.
codecs.register_error('c1', lambda e: (''.join(chr(b) for b in e.object[e.start:e.end]), e.end))
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    raw = open(os.path.join(folder, name), 'rb').read()
    out = 'utf-8'
    if raw.startswith(b'\xff\xfe') or raw.startswith(b'\xfe\xff'):
        text = raw.decode('utf-16')
    elif raw.startswith(b'\xef\xbb\xbf'):
        text = raw[3:].decode('utf-8', 'surrogateescape')
    else:
        try:
            text = raw.decode('utf-8') if not raw.isascii() else None
        except UnicodeDecodeError:
            text = None
        if text is None:
            text = raw.decode('cp1252', 'c1')
    p = configparser.ConfigParser(strict=False, interpolation=None)
    p.optionxform = str
    # Text mode as a peer opens a file: any of the three line ends.
    p.read_file(io.StringIO(text, newline=None))
    for s in p.sections():
        for k, v in p.items(s, raw=True):
            rec = '%s\x1f%s\x1f%s\x1f%s\x1e' % (name, s, k, v)
            sys.stdout.buffer.write(rec.encode(out, 'surrogateescape'))
)PY";
  ::setenv("Z70_PEER_SCRIPT", script, 1);
  const std::string cmd = "python3 -c \"$Z70_PEER_SCRIPT\" '" + folder.string() + "'";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string all;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) all.append(buf, n);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;
  EXPECT_EQ(status, 0) << "configparser refused a file in " << folder;
  std::vector<PeerEntry> out;
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\x1e', start);
    const std::string rec = all.substr(start, end - start);
    const std::size_t a = rec.find('\x1f'), b = rec.find('\x1f', a + 1),
                      c = rec.find('\x1f', b + 1);
    out.push_back({rec.substr(0, a), rec.substr(a + 1, b - a - 1), rec.substr(b + 1, c - b - 1),
                   rec.substr(c + 1)});
    start = end + 1;
  }
  return out;
}

class PeerCheckEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    const std::filesystem::path& folder = peerFolder();
    if (folder.empty() || std::filesystem::is_empty(folder)) return;
    const auto peer = peerRead(folder);
    if (!peer) {
      std::cerr << "python3 is absent: the configparser peer check is skipped\n";
    } else {
      std::map<std::string, std::size_t> counted;
      for (const PeerEntry& e : *peer) {
        ++counted[e.file];
        IniFile ini(folder / e.file);
        EXPECT_EQ(ini.readString(e.section, e.key, "\x01(absent)"), e.value)
            << e.file << " [" << e.section << "] " << e.key;
      }
      std::size_t files = 0;
      for (const auto& f : std::filesystem::directory_iterator(folder)) {
        IniFile ini(f.path());
        std::size_t ours = 0;
        for (const std::string& s : ini.readSections()) ours += ini.readSectionKeys(s).size();
        EXPECT_EQ(counted[f.path().filename().string()], ours) << f.path();
        ++files;
      }
      std::cerr << "configparser read " << files << " project files alike\n";
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/z70-project-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    project_.reset();  // its closing writes count too
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
      if (peerCheck_ && e.is_regular_file() && e.path().extension() == ".Z70")
        keepForPeerCheck(e.path());
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path path(const std::string& name = "test.Z70") const { return dir_ / name; }
  void put(const std::string& text) const { writeFile(path(), text); }
  std::string get() const { return readFile(path()); }
  static std::string program() { return "[Program]\r\nProduct=PlantWave\r\n"; }

  // Opens the file (it must be accepted).
  Tproject& open() {
    project_ = openProjectFile(window_, plantWaveNames(), path());
    EXPECT_NE(project_, nullptr);
    return *project_;
  }

  TestWindow window_;
  std::unique_ptr<Tproject> project_;
  bool peerCheck_ = true;  // the test's files go to the peer check
  std::filesystem::path dir_;
};

}  // namespace z70::test
