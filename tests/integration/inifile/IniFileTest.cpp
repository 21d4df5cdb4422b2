#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace z70 {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/z70-inifile-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path path(const std::string& name = "test.ini") const { return dir_ / name; }
  void put(const std::string& text, const std::string& name = "test.ini") const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string get(const std::string& name = "test.ini") const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }

  fs::path dir_;
};

TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
  IniFile ini(path());
  EXPECT_EQ(ini.readString("Project", "Group ID", "0"), "0");
  EXPECT_EQ(ini.readInteger("Project", "Group ID", 7), 7);
  EXPECT_FALSE(ini.sectionExists("Project"));
  EXPECT_TRUE(ini.readSections().empty());
  EXPECT_TRUE(ini.readSectionKeys("Project").empty());
  EXPECT_FALSE(fs::exists(path()));
  EXPECT_EQ(ini.fileName(), path());
}

TEST_F(IniFileTest, NamesMatchRegardlessOfLetterCase) {
  put("[Radio 5]\r\nRadio Name=Alpha\r\n");
  IniFile ini(path());
  struct Case {
    const char* section;
    const char* key;
  } cases[] = {{"Radio 5", "Radio Name"},
               {"RADIO 5", "radio name"},
               {"radio 5", "RADIO NAME"},
               {"rAdIo 5", "rAdIo NaMe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.readString(c.section, c.key, "..."), "Alpha");
    EXPECT_TRUE(ini.sectionExists(c.section));
  }
  ASSERT_TRUE(ini.writeString("RADIO 5", "RADIO NAME", "Beta"));
  EXPECT_EQ(get(), "[Radio 5]\r\nRadio Name=Beta\r\n");
}

TEST_F(IniFileTest, BlanksAreTrimmedOnRead) {
  put("[ Project ]\n  Group ID  =   12   \nSecurity ID=\t7\t\nEmpty=\n");
  IniFile ini(path());
  EXPECT_EQ(ini.readString("Project", "Group ID", "x"), "12");
  EXPECT_EQ(ini.readString(" Project ", " Group ID ", "x"), "12");
  EXPECT_EQ(ini.readString("Project", "Security ID", "x"), "7");
  EXPECT_EQ(ini.readString("Project", "Empty", "x"), "");
  EXPECT_EQ(ini.readSections(), std::vector<std::string>{"Project"});
  EXPECT_EQ(ini.readSectionKeys("Project"),
            (std::vector<std::string>{"Group ID", "Security ID", "Empty"}));
}

TEST_F(IniFileTest, CrLfAndLfLineEndsBothRead) {
  for (const char* text : {"[A]\r\nk=v\r\nn=1\r\n", "[A]\nk=v\nn=1\n", "[A]\nk=v\r\nn=1"}) {
    SCOPED_TRACE(text);
    put(text);
    IniFile ini(path());
    EXPECT_EQ(ini.readString("A", "k", ""), "v");
    EXPECT_EQ(ini.readInteger("A", "n", 0), 1);
  }
}

TEST_F(IniFileTest, IntegersReadWithDefaultWhenNotANumber) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"12", 12},    {" -5 ", -5}, {"+3", 3},   {"0042", 42},        {"abc", 99},
      {"12abc", 99}, {"", 99},     {"1 2", 99}, {"99999999999", 99}, {"-2147483648", -2147483648},
      {"4.5", 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put(std::string("[S]\r\nn=") + c.text + "\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("S", "n", 99), c.expected);
  }
}

// Each write starts from a file and must leave exactly the expected bytes.
struct WriteCase {
  const char* name;
  const char* before;
  std::function<bool(IniFile&)> op;
  const char* after;
};

TEST_F(IniFileTest, WritesKeepTheFileAndChangeOnlyWhatTheyName) {
  const WriteCase cases[] = {
      {"update in place keeps order, comments and other lines",
       "; project\r\n[Project]\r\nGroup ID=1\r\n; note\r\nRF Band=2\r\n\r\n[Radio 1]\r\nRadio "
       "ID=1\r\n",
       [](IniFile& f) { return f.writeString("project", "group id", "12").ok; },
       "; project\r\n[Project]\r\nGroup ID=12\r\n; note\r\nRF Band=2\r\n\r\n[Radio 1]\r\nRadio "
       "ID=1\r\n"},
      {"new key goes to the end of its section",
       "[Project]\r\nGroup ID=1\r\n\r\n[Radio 1]\r\nRadio ID=1\r\n",
       [](IniFile& f) { return f.writeString("Project", "RF Band", "3").ok; },
       "[Project]\r\nGroup ID=1\r\nRF Band=3\r\n\r\n[Radio 1]\r\nRadio ID=1\r\n"},
      {"new section goes to the end of the file", "[Program]\r\nProduct=X\r\n",
       [](IniFile& f) { return f.writeString("Radio 7", "Radio Name", "Radio 007").ok; },
       "[Program]\r\nProduct=X\r\n[Radio 7]\r\nRadio Name=Radio 007\r\n"},
      {"missing file is created", "",
       [](IniFile& f) { return f.writeInteger("Program", "Count", -3).ok; },
       "[Program]\r\nCount=-3\r\n"},
      {"leading blanks of a value are dropped, inner and trailing kept", "[S]\r\nk=1\r\n",
       [](IniFile& f) { return f.writeString("S", "k", "  a b ").ok; }, "[S]\r\nk=a b \r\n"},
      {"write into a header without keys uses that header", "[Empty]\r\n[Full]\r\na=1\r\n",
       [](IniFile& f) { return f.writeString("EMPTY", "b", "2").ok; },
       "[Empty]\r\nb=2\r\n[Full]\r\na=1\r\n"},
      {"LF file keeps its LF line ends", "[S]\nk=1\n",
       [](IniFile& f) { return f.writeString("S", "k", "2").ok; }, "[S]\nk=2\n"},
      {"erase removes header, keys and comments of the section",
       "[A]\r\na=1\r\n[B]\r\n; b's\r\nb=2\r\n[C]\r\nc=3\r\n",
       [](IniFile& f) { return f.eraseSection("b").ok; }, "[A]\r\na=1\r\n[C]\r\nc=3\r\n"},
      {"erase of a missing section changes nothing", "[A]\r\na=1\r\n",
       [](IniFile& f) { return f.eraseSection("Z").ok; }, "[A]\r\na=1\r\n"},
      {"delete removes the key's line only", "[A]\r\na=1\r\nb=2\r\nc=3\r\n",
       [](IniFile& f) { return f.deleteKey("a", "B").ok; }, "[A]\r\na=1\r\nc=3\r\n"},
      {"delete of a missing key changes nothing", "[A]\r\na=1\r\n",
       [](IniFile& f) { return f.deleteKey("A", "z").ok; }, "[A]\r\na=1\r\n"},
      {"value with a line break is refused", "[A]\r\na=1\r\n",
       [](IniFile& f) { return !f.writeString("A", "a", "x\r\n[B]").ok; }, "[A]\r\na=1\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path());
    if (*c.before) put(c.before);
    IniFile ini(path());
    EXPECT_TRUE(c.op(ini));
    EXPECT_EQ(get(), c.after);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(entries().size(), fs::exists(path()) ? 1u : 0u);
  }
}

TEST_F(IniFileTest, SectionExistsOnlyWhileItHoldsAKey) {
  put("[Empty]\r\n; only a comment\r\n[Full]\r\na=1\r\n[Radio 3]\r\nRadio ID=3\r\n");
  IniFile ini(path());
  EXPECT_FALSE(ini.sectionExists("Empty"));
  EXPECT_TRUE(ini.sectionExists("Full"));
  EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Full", "Radio 3"}));

  ASSERT_TRUE(ini.deleteKey("Radio 3", "Radio ID"));
  EXPECT_FALSE(ini.sectionExists("Radio 3"));
  EXPECT_EQ(ini.readSections(), std::vector<std::string>{"Full"});

  ASSERT_TRUE(ini.writeString("Radio 3", "Radio ID", "3"));
  EXPECT_TRUE(ini.sectionExists("Radio 3"));
  ASSERT_TRUE(ini.eraseSection("Radio 3"));
  EXPECT_FALSE(ini.sectionExists("Radio 3"));
  EXPECT_EQ(ini.readString("Radio 3", "Radio ID", "gone"), "gone");
}

TEST_F(IniFileTest, FirstSectionAndKeyOfANameCount) {
  put("[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\nx=4\r\n");
  IniFile ini(path());
  EXPECT_EQ(ini.readString("A", "k", ""), "1");
  EXPECT_EQ(ini.readString("A", "x", "none"), "none");
  EXPECT_EQ(ini.readSections(), std::vector<std::string>{"A"});
  EXPECT_EQ(ini.readSectionKeys("A"), std::vector<std::string>{"k"});
}

// Every byte above 0x7F of a file without a mark is the Windows-1252 character the peers who
// wrote the file meant; written back, each becomes the same byte again.
TEST_F(IniFileTest, Windows1252BytesReadAsTheirCharactersAndWriteBackAsTheSameBytes) {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
  put("[Radio 1]\r\nRadio Name=Stra\xDF"
      "e \xC4\xD6\xDC \x80 \x9F\r\nAll=" +
      high + "\r\n");
  IniFile ini(path());
  EXPECT_EQ(ini.encoding(), IniEncoding::Windows1252);
  EXPECT_EQ(ini.readString("radio 1", "radio name", ""), "Straße ÄÖÜ € Ÿ");
  const std::string all = ini.readString("Radio 1", "All", "");
  EXPECT_EQ(all.substr(0, 3), "€");
  ASSERT_TRUE(ini.writeString("Radio 1", "Copy", all));
  ASSERT_TRUE(ini.writeString("Radio 1", "Radio Name", "Straße ÄÖÜ € Ÿ"));
  EXPECT_EQ(get(),
            "[Radio 1]\r\nRadio Name=Stra\xDF"
            "e \xC4\xD6\xDC \x80 \x9F\r\nAll=" +
                high + "\r\nCopy=" + high + "\r\n");
  EXPECT_EQ(IniFile(path()).readString("Radio 1", "Copy", ""), all);
}

// Names cross as values do: bytes that are no UTF-8 are their Windows-1252 characters, so a
// section or key named that way is found again under the same bytes, by this object and by a
// fresh one, in a file of either encoding.
TEST_F(IniFileTest, ANameThatIsNotUtf8IsFoundUnderTheBytesItWasWrittenWith) {
  const std::string section("Site \x80", 6), key("Pump\xDF", 5);
  for (const std::string& before : {std::string("[General]\r\nA=1\r\n"),
                                    std::string("[General]\r\nA=\xC3\xBC\r\n")}) {
    SCOPED_TRACE(before);
    put(before);
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(section, key, "7"));
    EXPECT_EQ(ini.readString(section, key, "absent"), "7");
    EXPECT_EQ(ini.readString("Site €", "Pumpß", "absent"), "7");
    EXPECT_EQ(IniFile(path()).readString(section, key, "absent"), "7");
    EXPECT_EQ(ini.readSectionValues(section).readString(key, "absent"), "7");
    ASSERT_TRUE(ini.deleteKey(section, key));
    EXPECT_EQ(IniFile(path()).readString(section, key, "absent"), "absent");
  }
}

// A project file keeps the encoding it came in: each row states what a read finds, what a
// write leaves in the file, and what the same object and a fresh one read after that write.
// The file holds the site "Süd" in its encoding before each case, so that a write can be seen
// to keep it. "Ω" has no Windows-1252 byte: the write is refused, naming it, and the file stays.
struct EncodingCase {
  const char* encoding;
  std::string mark;  // byte-order mark
  bool wide;         // UTF-16 LE: each ASCII byte followed by a zero byte
  std::string sud;   // "Süd" in the file's encoding
  IniEncoding detected;
  const char* name;       // the radio's name, UTF-8
  std::string nameBytes;  // the name as the file holds it; empty: the encoding cannot hold it
  std::string refusal;    // why a write of the name is refused; empty: it is written
};

std::string wide(bool on, std::string_view ascii) {
  if (!on) return std::string(ascii);
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST_F(IniFileTest, EachEncodingReadsWritesAndReadsBackItsOwnText) {
  const std::string cp1252Sud =
                        "S\xFC"
                        "d",
                    utf8Sud =
                        "S\xC3\xBC"
                        "d";
  const std::string utf16Sud("S\0\xFC\0d\0", 6);
  const std::string le("\xFF\xFE", 2), bom = "\xEF\xBB\xBF";
  const std::string omega1252 =
      "the file is in Windows-1252, which cannot hold \"\xCE\xA9\" (U+03A9)";
  const EncodingCase cases[] = {
      {"Windows-1252", "", false, cp1252Sud, IniEncoding::Windows1252, "Müller", "M\xFCller", ""},
      {"Windows-1252", "", false, cp1252Sud, IniEncoding::Windows1252, "5 €", "5 \x80", ""},
      {"Windows-1252", "", false, cp1252Sud, IniEncoding::Windows1252, "Ω", "", omega1252},
      {"UTF-8 mark", bom, false, utf8Sud, IniEncoding::Utf8Mark, "Müller", "M\xC3\xBCller", ""},
      {"UTF-8 mark", bom, false, utf8Sud, IniEncoding::Utf8Mark, "5 €", "5 \xE2\x82\xAC", ""},
      {"UTF-8 mark", bom, false, utf8Sud, IniEncoding::Utf8Mark, "Ω", "\xCE\xA9", ""},
      {"UTF-16", le, true, utf16Sud, IniEncoding::Utf16LE, "Müller",
       std::string("M\0\xFC\0l\0l\0e\0r\0", 12), ""},
      {"UTF-16", le, true, utf16Sud, IniEncoding::Utf16LE, "5 €", std::string("5\0 \0\xAC\x20", 6),
       ""},
      {"UTF-16", le, true, utf16Sud, IniEncoding::Utf16LE, "Ω", "\xA9\x03", ""},
      // No mark, but UTF-8 with more than ASCII in it (as Linux tools write): read as UTF-8.
      {"UTF-8 unmarked", "", false, utf8Sud, IniEncoding::Utf8, "Müller", "M\xC3\xBCller", ""},
      {"UTF-8 unmarked", "", false, utf8Sud, IniEncoding::Utf8, "Ω", "\xCE\xA9", ""},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.name);
    const std::string before = c.mark + wide(c.wide, "[Program]\r\nSite=") + c.sud +
                               wide(c.wide, "\r\n[Radio 1]\r\nRadio ID=1\r\n");
    const std::string withName =
        before + wide(c.wide, "Radio Name=") + c.nameBytes + wide(c.wide, "\r\n");

    // Read: a file holding the name in its encoding.
    if (!c.nameBytes.empty()) {
      put(withName);
      IniFile ini(path());
      EXPECT_EQ(ini.readString("Radio 1", "Radio Name", "(absent)"), c.name);
      EXPECT_EQ(ini.readString("Program", "Site", ""), "Süd");
      EXPECT_EQ(ini.encoding(), c.detected);
    }

    // Write: the name reaches the file in the file's encoding, or is refused.
    put(before);
    IniFile ini(path());
    IniResult r = ini.writeString("Radio 1", "Radio Name", c.name);
    EXPECT_EQ(r.ok, c.refusal.empty());
    EXPECT_EQ(r.reason, c.refusal);
    EXPECT_EQ(get(), c.refusal.empty() ? withName : before);

    // Write, then read: the same object (its cache) and a fresh one after a restart agree.
    const std::string expected = c.refusal.empty() ? c.name : "(absent)";
    EXPECT_EQ(ini.readString("Radio 1", "Radio Name", "(absent)"), expected);
    EXPECT_EQ(ini.encoding(), c.detected);
    IniFile fresh(path());
    EXPECT_EQ(fresh.readString("Radio 1", "Radio Name", "(absent)"), expected);
    EXPECT_EQ(fresh.readString("Program", "Site", ""), "Süd");
    EXPECT_EQ(fresh.encoding(), c.detected);
  }
}

// A new file is written in Windows-1252, as Windows programs write theirs.
TEST_F(IniFileTest, NewFileIsWindows1252) {
  IniFile ini(path());
  ASSERT_TRUE(ini.writeString("Radio 3", "Radio Name", "Müller Brunnen 3"));
  EXPECT_EQ(get(), "[Radio 3]\r\nRadio Name=M\xFCller Brunnen 3\r\n");
  IniResult r = ini.writeString("Radio 3", "Radio Name", "Кузнецов");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason, "the file is in Windows-1252, which cannot hold \"К\" (U+041A)");
  EXPECT_EQ(IniFile(path()).readString("Radio 3", "Radio Name", ""), "Müller Brunnen 3");
}

// Windows-1252 text whose bytes happen to form UTF-8 ("Ã¼" is C3 BC) would read back as "ü"
// after a restart: refused, so that what is read now is what is read then.
TEST_F(IniFileTest, Windows1252TextThatWouldReadBackAsUtf8IsRefused) {
  put("[A]\r\nk=v\r\n");
  IniFile ini(path());
  IniResult r = ini.writeString("A", "k", "Ã¼");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason, "the file is in Windows-1252, and this text would read back as UTF-8");
  EXPECT_EQ(get(), "[A]\r\nk=v\r\n");
  EXPECT_EQ(ini.readString("A", "k", ""), "v");
  // Beside other Windows-1252 text it cannot be taken for UTF-8, and is written.
  ASSERT_TRUE(ini.writeString("A", "k", "Ã¼ ü"));
  EXPECT_EQ(get(), "[A]\r\nk=\xC3\xBC \xFC\r\n");
  EXPECT_EQ(IniFile(path()).readString("A", "k", ""), "Ã¼ ü");
}

TEST_F(IniFileTest, ExternalChangeIsSeenThroughTheCache) {
  put("[A]\r\nk=old\r\n");
  IniFile ini(path());
  ASSERT_EQ(ini.readString("A", "k", ""), "old");

  // A different size.
  put("[A]\r\nk=newer\r\n");
  EXPECT_EQ(ini.readString("A", "k", ""), "newer");

  // Same size, same file, later modification time.
  auto stamp = fs::last_write_time(path());
  put("[A]\r\nk=NEWER\r\n");
  fs::last_write_time(path(), stamp + std::chrono::seconds(1));
  EXPECT_EQ(ini.readString("A", "k", ""), "NEWER");

  // Replaced by another file (another inode), same size and time.
  stamp = fs::last_write_time(path());
  put("[A]\r\nk=third\r\n", "other.ini");
  fs::last_write_time(path("other.ini"), stamp);
  fs::rename(path("other.ini"), path());
  EXPECT_EQ(ini.readString("A", "k", ""), "third");

  // Removed.
  fs::remove(path());
  EXPECT_EQ(ini.readString("A", "k", "def"), "def");
  EXPECT_FALSE(ini.sectionExists("A"));

  // A write builds on what the file holds now, not on an old copy.
  put("[A]\r\nk=1\r\n[B]\r\nb=2\r\n");
  ASSERT_TRUE(ini.writeString("A", "k", "9"));
  EXPECT_EQ(get(), "[A]\r\nk=9\r\n[B]\r\nb=2\r\n");
}

// The reads of a scope see one state of the file; its writes still build on the file as it is
// on the disk, so another writer's change is kept, and the change shows once the scope ends.
TEST_F(IniFileTest, ReadScopeReadsOneStateAndItsWritesKeepOthersChanges) {
  put("[A]\r\nk=1\r\n");
  IniFile ini(path());
  IniFile other(path());
  {
    const IniReadScope scope(ini);
    EXPECT_EQ(ini.readString("A", "k", ""), "1");
    ASSERT_TRUE(other.writeString("A", "j", "2"));
    EXPECT_EQ(ini.readString("A", "j", "none"), "none");
    EXPECT_EQ(ini.readSectionKeys("A"), std::vector<std::string>{"k"});
    {
      const IniReadScope nested(ini);
      ASSERT_TRUE(ini.writeString("A", "k", "3"));
      // The scope's own write shows at once, with the other writer's key it was built on.
      EXPECT_EQ(ini.readString("A", "k", ""), "3");
      EXPECT_EQ(ini.readString("A", "j", ""), "2");
      ASSERT_TRUE(other.writeString("A", "j", "4"));
    }
    EXPECT_EQ(ini.readString("A", "j", ""), "2");
  }
  EXPECT_EQ(ini.readString("A", "j", ""), "4");
  EXPECT_EQ(get(), "[A]\r\nk=3\r\nj=4\r\n");
}

TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites) {
  IniFile a(path());
  IniFile b(path());
  ASSERT_TRUE(a.writeString("S", "x", "1"));
  EXPECT_EQ(b.readString("S", "x", ""), "1");
  ASSERT_TRUE(b.writeString("S", "y", "2"));
  EXPECT_EQ(a.readSectionKeys("S"), (std::vector<std::string>{"x", "y"}));
}

// Failures that happen even for root, who ignores permissions.
TEST_F(IniFileTest, FailedWriteReturnsFalseAndLeavesNoPartialFile) {
  // The parent of the target is a regular file: the temp file cannot be created.
  put("x", "plain");
  IniFile underFile(path("plain") / "test.ini");
  EXPECT_FALSE(underFile.writeString("A", "k", "v"));
  EXPECT_EQ(get("plain"), "x");

  // The target is a folder: the rename fails, the folder stays as it was.
  fs::create_directory(path("folder.ini"));
  IniFile onFolder(path("folder.ini"));
  EXPECT_FALSE(onFolder.writeString("A", "k", "v"));
  EXPECT_TRUE(fs::is_directory(path("folder.ini")));
  EXPECT_TRUE(fs::is_empty(path("folder.ini")));
  EXPECT_EQ(entries().size(), 2u);  // "plain" and "folder.ini", no temp file
}

TEST_F(IniFileTest, WriteThatRunsOutOfSpaceKeepsTheOldFile) {
  const std::string before = "[Project]\r\nGroup ID=1\r\n";
  put(before);
  IniFile ini(path());
  ASSERT_EQ(ini.readString("Project", "Group ID", ""), "1");

  // A file size limit makes the write fail half way, as a full disk would.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  IniResult result = ini.writeString("Project", "Big", std::string(4096, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, "File too large");
  EXPECT_EQ(get(), before);
  EXPECT_EQ(entries(), std::vector<std::string>{"test.ini"});
  EXPECT_EQ(ini.readString("Project", "Big", "absent"), "absent");
  EXPECT_EQ(ini.readString("Project", "Group ID", ""), "1");
  // The next write works again.
  EXPECT_TRUE(ini.writeString("Project", "Group ID", "2"));
  EXPECT_EQ(get(), "[Project]\r\nGroup ID=2\r\n");
}

TEST_F(IniFileTest, WriteKeepsTheFilesPermissions) {
  put("[A]\r\nk=1\r\n");
  fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  IniFile ini(path());
  ASSERT_TRUE(ini.writeString("A", "k", "2"));
  EXPECT_EQ(fs::status(path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(IniFileTest, ManyRadiosReadBackFromOneLoad) {
  std::string text = "[Program]\r\nProduct=Z\r\n";
  for (int id = 0; id < 255; ++id) {
    text += "[Radio " + std::to_string(id) + "]\r\n";
    for (int k = 0; k < 60; ++k) {
      text += "Key " + std::to_string(k) + "=" + std::to_string(id * 100 + k) + "\r\n";
    }
  }
  put(text);
  IniFile ini(path());
  EXPECT_EQ(ini.readSections().size(), 256u);
  for (int id = 0; id < 255; id += 17) {
    for (int k = 0; k < 60; k += 7) {
      EXPECT_EQ(ini.readInteger("radio " + std::to_string(id), "KEY " + std::to_string(k), -1),
                id * 100 + k);
    }
  }
}

}  // namespace
}  // namespace z70

namespace z70 {
namespace {

TEST_F(IniFileTest, BatchReachesTheFileAsOneWrite) {
  put("[A]\r\na=1\r\n[Old]\r\nx=1\r\n");
  IniFile ini(path());
  IniBatch b;
  b.eraseSection("Old");
  b.writeString("New", "k", "v");
  b.writeInteger("A", "a", 2);
  b.deleteKey("A", "missing");
  EXPECT_TRUE(b.empty() == false);
  ASSERT_TRUE(ini.apply(b));
  EXPECT_EQ(get(), "[A]\r\na=2\r\n[New]\r\nk=v\r\n");
}

TEST_F(IniFileTest, BatchWithAnUnwritableValueChangesNothing) {
  put("[A]\r\na=1\r\n");
  IniFile ini(path());
  IniBatch b;
  b.writeString("A", "a", "2");
  b.writeString("A", "b", "x\n[B]");
  const IniResult r = ini.apply(b);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason, "Invalid name or value");
  EXPECT_EQ(get(), "[A]\r\na=1\r\n");
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced) {
  put("[A]\r\na=1\r\n");
  fs::permissions(path(), fs::perms::owner_read | fs::perms::group_read);
  IniFile ini(path());
  const IniResult r = ini.writeString("A", "a", "2");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason, "Permission denied");
  EXPECT_EQ(get(), "[A]\r\na=1\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"test.ini"});
}

// Root may give the new copy any owner: a save by root (sudo) leaves the user's file theirs.
TEST_F(IniFileTest, ASaveKeepsTheFilesOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  put("[A]\r\na=1\r\n");
  ASSERT_EQ(::chown(path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
  IniFile ini(path());
  ASSERT_TRUE(ini.writeString("A", "a", "2"));
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(get(), "[A]\r\na=2\r\n");
}

// Runs fn as another user than root where the test runs as root (permissions then count), and
// gives back what it returned.
std::string asUnprivilegedUser(const std::function<std::string()>& fn) {
  if (::geteuid() != 0) return fn();
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string out = "cannot change user";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) out = fn();
    (void)!::write(pipeFds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(pipeFds[0]);
  ::waitpid(child, nullptr, 0);
  return out;
}

TEST_F(IniFileTest, AFolderThatRefusesNewFilesRefusesTheSaveNamingTheFolderAndTheFix) {
  put("[A]\r\na=1\r\n");
  // The file may be written, its folder may not take a new file.
  ASSERT_EQ(::chmod(path().c_str(), 0666), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path().c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  const std::string reason = asUnprivilegedUser([&] {
    IniFile ini(path());
    const IniResult r = ini.writeString("A", "a", "2");
    return r ? std::string("saved") : r.reason;
  });
  ::chmod(dir_.c_str(), 0700);
  EXPECT_EQ(reason, "the folder " + dir_.string() +
                        " does not let you create files (Permission denied), and a save writes "
                        "the new copy beside the file before it replaces the old one. Make the "
                        "folder writable for you (chmod u+w \"" +
                        dir_.string() + "\") or save it in another folder.");
  EXPECT_EQ(get(), "[A]\r\na=1\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"test.ini"});
}

TEST_F(IniFileTest, ACopyLeftByAKilledWriterGoesWithTheNextSave) {
  put("[A]\r\na=1\r\n");
  // A process that has ended: its pid names no one (until reused, which would only keep the copy).
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".test.ini.tmp" + std::to_string(gone) + "-0";
  const std::string live = ".test.ini.tmp" + std::to_string(::getpid()) + "-99";
  const std::string otherFiles = ".other.ini.tmp" + std::to_string(gone) + "-0";
  for (const std::string& name : {dead, live, otherFiles}) put("[half", name);
  IniFile ini(path());
  ASSERT_TRUE(ini.writeString("A", "a", "2"));
  auto names = entries();
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected{live, otherFiles, "test.ini"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(IniFileTest, ASaveThroughASymlinkWritesItsTargetAndKeepsTheLink) {
  fs::create_directory(path("real"));
  put("[A]\r\na=1\r\n", "real/test.ini");
  fs::create_symlink("real/test.ini", path("link.ini"));
  IniFile ini(path("link.ini"));
  ASSERT_TRUE(ini.writeString("A", "a", "2"));
  EXPECT_TRUE(fs::is_symlink(path("link.ini")));
  EXPECT_EQ(fs::read_symlink(path("link.ini")), fs::path("real/test.ini"));
  EXPECT_EQ(get("real/test.ini"), "[A]\r\na=2\r\n");
}

TEST_F(IniFileTest, UnchangedValueDoesNotRewriteTheFile) {
  put("[A]\n a = 1 \n[B]\nb=2\n");
  IniFile ini(path());
  ASSERT_TRUE(ini.deleteKey("A", "zz"));
  ASSERT_TRUE(ini.deleteKey("Q", "a"));
  ASSERT_TRUE(ini.eraseSection("Z"));
  const auto inode = [&] {
    struct stat st {};
    return ::stat(path().c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto before = inode();
  IniBatch same;
  same.writeString("b", "B", "2");
  same.deleteKey("B", "c");
  ASSERT_TRUE(ini.apply(same));
  EXPECT_EQ(inode(), before);  // not even replaced by the same bytes
  EXPECT_EQ(get(), "[A]\n a = 1 \n[B]\nb=2\n");
  // The same value, but the line would lose its blanks: that is a change.
  ASSERT_TRUE(ini.writeString("A", "a", "1"));
  EXPECT_EQ(get(), "[A]\na=1\n[B]\nb=2\n");
  // One unchanged value does not hide the change beside it.
  IniBatch mixed;
  mixed.writeString("B", "b", "2");
  mixed.writeString("B", "d", "5");
  ASSERT_TRUE(ini.apply(mixed));
  EXPECT_EQ(get(), "[A]\na=1\n[B]\nb=2\nd=5\n");
}

struct FormReadCase {
  const char* name;
  std::string text;
  const char* value;  // of [A] k
};

TEST_F(IniFileTest, LineEndsMarksAndQuotesRead) {
  const FormReadCase cases[] = {
      {"CR only", "[A]\rk=v\rn=1\r", "v"},
      {"stray CR before CRLF", "[A]\r\r\nk=v\r\r\n", "v"},
      {"UTF-8 mark", "\xEF\xBB\xBF[A]\r\nk=v\r\n", "v"},
      {"UTF-16 LE", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\xE9\0", 18), "\xC3\xA9"},
      {"UTF-16 BE", std::string("\xFE\xFF\0[\0A\0]\0\n\0k\0=\0v", 16), "v"},
      {"UTF-16 surrogate pair", std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0\x3D\xD8\x00\xDE", 18),
       "\xF0\x9F\x98\x80"},
      {"double quotes", "[A]\nk=\"v w\"\n", "v w"},
      {"single quotes", "[A]\nk='v'\n", "v"},
      {"empty quotes", "[A]\nk=\"\"\n", ""},
      {"unmatched quotes kept", "[A]\nk=\"v'\n", "\"v'"},
      {"only one pair dropped", "[A]\nk=\"\"v\"\"\n", "\"v\""},
  };
  for (const FormReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.text);
    EXPECT_EQ(IniFile(path()).readString("A", "k", "(absent)"), c.value);
  }
}

}  // namespace
}  // namespace z70
