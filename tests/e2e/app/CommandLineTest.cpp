// z70config run as a process: the toolkit's own options with a value (-style fusion,
// -platform offscreen) are the toolkit's, and the project named after them is the one opened.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace z70::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes as they are,
// CR LF included.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every settings file under dir, as one text.
std::string settingsText(const fs::path& dir) {
  std::string all;
  // With the error code, a directory that is missing or cannot be walked further ends the loop
  // instead of throwing, and the text gathered so far is returned.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (it->is_regular_file()) all += readFile(it->path()) + "\n";
  return all;
}

// Owns one child process: the constructor spawns it, and the destructor kills it and waits for it,
// so no round leaves a program running.
class Z70config {
 public:
  Z70config(const fs::path& home, const std::vector<std::string>& args) {
    // This list is the child's whole environment, nothing is inherited. Home, settings and port
    // directory all lie under the test's own directory, so the user's real settings are neither
    // read nor changed.
    std::vector<std::string> env = {"HOME=" + home.string(),
                                    "XDG_CONFIG_HOME=" + (home / "config").string(),
                                    "XDG_RUNTIME_DIR=" + home.string(),
                                    // No serial port: the program starts without a radio.
                                    "Z70_COM_DIR=" + (home / "com").string(),
                                    "PATH=/usr/bin:/bin"};
    fs::create_directories(home / "config");
    fs::create_directories(home / "com");
    std::vector<std::string> argv = {Z70CONFIG_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawn takes arrays of char pointers closed by a null. These point into the strings of
    // argv and env, so neither vector may change between here and the spawn.
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    // posix_spawn returns its error number, 0 meaning success. The -1 set on failure makes
    // started() false and the destructor a no-op.
    if (::posix_spawn(&pid_, Z70CONFIG_EXE, nullptr, nullptr, a.data(), e.data()) != 0) pid_ = -1;
  }
  ~Z70config() {
    // This guard matters: kill() with -1 signals every process the user may signal, and with 0 the
    // caller's whole process group.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool started() const { return pid_ > 0; }
  bool running() {
    int status = 0;
    // With WNOHANG, 0 means the child exists and has not ended; its own pid or -1 both count as
    // not running.
    return ::waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = -1;
};

TEST(CommandLine, ToolkitOptionsWithAValueAreNotOpenedAsTheProject) {
  // Both orders are tried, so each option's value stands once directly before the project path.
  const std::vector<std::vector<std::string>> options = {
      {"-platform", "offscreen", "-style", "fusion"},
      {"-style", "fusion", "-platform", "offscreen"},
  };
  for (const auto& opts : options) {
    SCOPED_TRACE(opts[0] + " " + opts[1] + " " + opts[2] + " " + opts[3]);
    // mkdtemp replaces the X's in place, hence a writable array. A fresh home for each round keeps
    // one round's recent list from satisfying the next.
    char templ[] = "/tmp/z70-cmdline-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const fs::path home = templ;
    const fs::path project = home / "site.Z70";
    // The unnamed stream is closed at the end of this statement, so the project is complete on
    // disk before the program starts.
    std::ofstream(project, std::ios::binary)
        << "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\n"
           "[Radio3]\r\nRadio ID=3\r\nRadio Name=Hub\r\nRadio Mode=Master\r\n";
    std::vector<std::string> args = opts;
    args.push_back(project.string());
    {
      // The inner block ends the program before the project is read back and the home directory
      // removed.
      Z70config program(home, args);
      ASSERT_TRUE(program.started());
      // An opened project goes to the top of the recent list; a refused one never does.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      bool opened = false;
      // Polls about every 100 ms until the project is listed, the program ends or the 60 seconds
      // run out.
      while (!opened && program.running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        opened = settingsText(home / "config").find("file1=" + project.string()) !=
                 std::string::npos;
      }
      EXPECT_TRUE(opened) << settingsText(home / "config");
      const std::string settings = settingsText(home / "config");
      // Neither option value may turn up anywhere in the settings, for instance as a recent file.
      EXPECT_EQ(settings.find("fusion"), std::string::npos) << settings;
      EXPECT_EQ(settings.find("offscreen"), std::string::npos) << settings;
    }
    // The project was opened, not written over or refused.
    EXPECT_NE(readFile(project).find("Radio Name=Hub"), std::string::npos);
    // A failed clean-up is ignored rather than thrown, so it cannot fail the test.
    std::error_code ec;
    fs::remove_all(home, ec);
  }
}

}  // namespace
}  // namespace z70::test
