/*
 * Opens real project files on disk, changes them and checks the bytes and values that result. A
 * typical test puts a text in the fixture's file, opens it as a project and compares the panel
 * fields, the poll array or the file itself with what is expected. The fixture's window, project
 * and path are shared by the steps of a test. The last two tests fork processes that write the
 * same file through IniFile, to see that concurrent writes are kept and that a killed write leaves
 * a whole file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

using namespace std::string_literals;

#include "unit/project/ProjectFixture.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

// A namespace-scope initialiser runs before the tests start, which is when the environment has to
// be registered. GoogleTest owns the object and deletes it.
const auto* const kPeerCheck = ::testing::AddGlobalTestEnvironment(new PeerCheckEnvironment);

using ProjectFilesTest = ProjectTest;

// Writes the byte order mark and then a zero high byte after each character, so "A" becomes FF FE
// 41 00. This holds for ASCII; a UTF-8 sequence would come out as separate characters.
std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// ---- Files as users keep them

struct FormCase {
  const char* name;
  std::string before;
  std::string after;  // after Retries of Radio1 is written as 4
};

TEST_F(ProjectFilesTest, FileKeepsItsLineEndsAndEncodingWhenWritten) {
  // Before and after differ in the one digit, except in the stray CR row, where the extra CRs are
  // dropped and each line ends in a plain CRLF.
  const FormCase cases[] = {
      {"CRLF", "[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRetries=3\r\n",
       "[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRetries=4\r\n"},
      {"LF", "[Program]\nProduct=PlantWave\n[Radio1]\nRetries=3\n",
       "[Program]\nProduct=PlantWave\n[Radio1]\nRetries=4\n"},
      {"CR", "[Program]\rProduct=PlantWave\r[Radio1]\rRetries=3\r",
       "[Program]\rProduct=PlantWave\r[Radio1]\rRetries=4\r"},
      {"stray CR before CRLF", "[Program]\r\r\nProduct=PlantWave\r\r\n[Radio1]\r\nRetries=3\r\r\n",
       "[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRetries=4\r\n"},
      {"UTF-8 with a mark",
       "\xEF\xBB\xBF[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRetries=3\r\n",
       "\xEF\xBB\xBF[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRetries=4\r\n"},
      {"UTF-16", utf16le("[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRetries=3\r\n"),
       utf16le("[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRetries=4\r\n")},
      {"Windows-1252 bytes kept",
       "[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRadio Name=B\xE9nin \x80\r\nRetries=3\r\n",
       "[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRadio Name=B\xE9nin \x80\r\nRetries=4\r\n"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.before);
    Tproject& p = open();
    ASSERT_NE(p.radio(1), nullptr);
    EXPECT_EQ(window_.panel.retries.text(), "3");  // no CR kept in the value
    ASSERT_TRUE(p.storeReply(1, pnRetries, 4, "4"));
    ASSERT_TRUE(p.flushReplies());  // as the end of a transfer does
    EXPECT_EQ(get(), c.after);
    keepForPeerCheck(path());
    // The next row puts a new text in the same file, so the project over the old one has to go
    // first; p is not valid after this.
    project_.reset();
  }
}

TEST_F(ProjectFilesTest, NewFileIsWrittenWithCrLf) {
  project_ = std::make_unique<Tproject>(window_, plantWaveNames(), path());
  ASSERT_TRUE(project_->writeProgramInfo());
  EXPECT_EQ(get(), "[Program]\r\nProduct=PlantWave\r\nVersion=revision 2.10\r\n");
}

TEST_F(ProjectFilesTest, Utf16FileTakesEightBitValuesInItsOwnEncoding) {
  put(utf16le("[Program]\r\nProduct=PlantWave\r\n"));
  Tproject& p = open();
  Tradio& r = p.addRadio(2);
  r.radioName = "Caf\xC3\xA9";  // UTF-8 é
  window_.panel.radioID.setText("2");
  ASSERT_TRUE(p.saveRadio(r));
  const std::string text = get();
  ASSERT_TRUE(text.starts_with("\xFF\xFE"));
  // The length 8 is needed because the literal holds NULs. In UTF-16LE é is E9 00, so the two
  // UTF-8 bytes C3 A9 must have been turned into one character.
  EXPECT_NE(text.find(std::string("C\0a\0f\0\xE9\0", 8)), std::string::npos);
  EXPECT_EQ(text.find("\xC3\xA9"), std::string::npos);  // no UTF-8 inside UTF-16
  EXPECT_EQ(IniFile(path()).readString("Radio2", "Radio Name", ""), "Caf\xC3\xA9");
}

TEST_F(ProjectFilesTest, ValuesInOnePairOfQuotesReadWithoutThem) {
  peerCheck_ = false;  // configparser keeps quotes
  put(program() +
      "[Radio1]\r\nRadio Mode=\"Slave\"\r\nRadio Model=\"\"\r\nRadio Name='A \"b\"'\r\n"
      "Retries=\"3\r\n");
  open();
  EXPECT_EQ(shown(window_.panel.radioMode), "Slave");
  EXPECT_EQ(project_->radio(1)->radioType, 2);
  EXPECT_EQ(window_.panel.radioName.text(), "A \"b\"");
  EXPECT_EQ(window_.panel.retries.text(), "\"3");  // no matching pair
}

TEST_F(ProjectFilesTest, FileWrittenByConfigparserOpens) {
  const std::string script =
      "import configparser\n"
      "p = configparser.ConfigParser()\n"
      "p.optionxform = str\n"
      "p['Program'] = {'Product': 'PlantWave'}\n"
      "p['Project'] = {'Group ID': '9'}\n"
      "p['Radio4'] = {'Radio Name': 'Pump', 'Radio Mode': 'Repeater', 'Data Bits': '7'}\n"
      "with open('" +
      path().string() +
      "', 'w') as f:\n"
      "    f.write('; written by a peer\\n# another comment\\n')\n"
      "    p.write(f)\n";
  writeFile(dir_ / "make.py", script);
  if (std::system(("python3 " + (dir_ / "make.py").string() + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3 is absent: the configparser file cannot be made";
  // Makes sure that the file has spaces around the equals sign, or the test would not cover them.
  ASSERT_NE(get().find("Radio Name = Pump"), std::string::npos);  // its own spacing
  Tproject& p = open();
  ASSERT_NE(p.radio(4), nullptr);
  EXPECT_EQ(window_.panel.groupID.text(), "9");
  EXPECT_EQ(window_.panel.radioName.text(), "Pump");
  EXPECT_EQ(shown(window_.panel.radioMode), "Repeater");
  EXPECT_EQ(shown(window_.panel.dataBits), "7");
  EXPECT_EQ(p.getPollArray(), (TpollArray{{4, 1}}));
}

// ---- Hostile and foreign files: a refusal or a correct open, never a crash or a hang.

TEST_F(ProjectFilesTest, HostileFilesAreRefusedOrOpenedCorrectly) {
  peerCheck_ = false;  // foreign files: a peer need not read them as we do
  std::string binary;
  // 7919 is odd, so 256 steps in a row run through all byte values, NUL included. The largest
  // product, 65535 * 7919, is about 519 million and fits a 32-bit int.
  for (int i = 0; i < 1 << 16; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  std::string manySections = program();
  for (int i = 0; i < 100000; ++i) manySections += "[S" + std::to_string(i) + "]\nk=v\n";
  struct Case {
    const char* name;
    std::string text;
    bool opens;
    int radios;
  };
  // Texts with NULs need the s suffix or an explicit length, or they would end at the first NUL.
  // The radio after the 10 MB line must still be found, so that row expects 1; sections S0 to
  // S99999 are not radios, so that row expects 0.
  const Case cases[] = {
      {"binary", binary, false, 0},
      {"NUL bytes in values", program() + "[Radio1]\r\nRadio Name=a\0b\r\n"s, true, 1},
      {"NUL bytes before the product", std::string("\0\0\0", 3) + program(), false, 0},
      {"10 MB of lines", program() + std::string(10 << 20, 'x') + "\r\n[Radio2]\r\nRetries=1\r\n",
       true, 1},
      {"one 5 MB line", program() + "[Radio3]\r\nRadio Name=" + std::string(5 << 20, 'n') + "\r\n",
       true, 1},
      {"100,000 sections", manySections, true, 0},
      // The rest of the line names the section, as with the classic profile routines.
      {"header without ]", program() + "[Radio4\r\nRetries=1\r\n", true, 1},
      {"UTF-16 with an odd last byte", utf16le("[Program]\r\nProduct=PlantWave\r\n") + "x", true,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.text);
    auto p = openProjectFile(window_, plantWaveNames(), path());
    ASSERT_EQ(p != nullptr, c.opens);
    if (p) {
      EXPECT_EQ(static_cast<int>(p->getPollArray().size()), c.radios);
    }
  }
}

// ---- Two programs, one file

TEST_F(ProjectFilesTest, TwoProcessesWritingOneFileKeepEachOthersWrites) {
  put(program());
  constexpr int kWrites = 60;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      // The child opens the file for itself and ends with _exit, which skips the destructors and
      // GoogleTest's own reporting in the copied process.
      IniFile ini(path());
      for (int i = 0; i < kWrites; ++i)
        if (!ini.writeString("Radio" + std::to_string(child), "k" + std::to_string(i), "v"))
          ::_exit(1);
      ::_exit(0);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  IniFile ini(path());
  // Each child adds k0 to k59 to its own section. A writer that put back an old copy of the file
  // would wipe out some of the other's keys and leave fewer than 60.
  EXPECT_EQ(ini.readSectionKeys("Radio0").size(), static_cast<size_t>(kWrites));
  EXPECT_EQ(ini.readSectionKeys("Radio1").size(), static_cast<size_t>(kWrites));
  EXPECT_EQ(ini.readString("Program", "Product", ""), "PlantWave");
}

// A write killed at any moment leaves the old file or the new one, never a mix.
TEST_F(ProjectFilesTest, KilledWriterLeavesAWholeFile) {
  std::string base = program();
  for (int id = 0; id < 255; ++id) base += "[Radio" + std::to_string(id) + "]\r\nRetries=1\r\n";
  for (int round = 0; round < 20; ++round) {
    put(base);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      IniFile ini(path());
      for (int i = 0;; ++i) {
        // One batch sets all 255 radios to the same number, so a file mixed from two writes would
        // show two different values.
        IniBatch b;
        for (int id = 0; id < 255; ++id) b.writeInteger("Radio" + std::to_string(id), "Retries", i);
        ini.apply(b);
      }
    }
    // The wait grows from 500 microseconds to 10 ms over the 20 rounds, so the kill falls at
    // different points of the child's work.
    std::this_thread::sleep_for(std::chrono::microseconds(500 * (round + 1)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    IniFile ini(path());
    // 255 radios and the Program section.
    ASSERT_EQ(ini.readSections().size(), 256u);
    // The number is not known beforehand: 1 if no batch was finished, otherwise that of a finished
    // batch.
    const std::string first = ini.readString("Radio0", "Retries", "?");
    for (int id = 0; id < 255; ++id)
      ASSERT_EQ(ini.readString("Radio" + std::to_string(id), "Retries", "?"), first) << id;
  }
}

}  // namespace
}  // namespace z70::test
