// End to end: the demo network monitored for a few cycles with the history appended, then the
// site report written; what the radios hold (the simulator's dump) must be in its text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/cli/CliProcess.h"
#include "platform/IniFile.h"
#include "support/SimProcess.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

[[maybe_unused]] std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tool's standard output (its exit status must be 0).
[[maybe_unused]] std::string toolOutput(const std::string& cmd, const fs::path& dir) {
  const fs::path out = dir / "tool.out";
  const int rc = std::system((cmd + " > '" + out.string() + "' 2>&1").c_str());
  EXPECT_EQ(rc, 0) << cmd << ":\n" << slurp(out);
  return slurp(out);
}

// Blanks collapsed, so table cells read as "Retries 10".
[[maybe_unused]] std::string squeezed(const std::string& text) {
  std::string s = std::regex_replace(text, std::regex("[ \t]+"), " ");
  return std::regex_replace(s, std::regex(" ?\n ?"), "\n");
}

[[maybe_unused]] std::vector<std::string> pagesOf(const std::string& text) {
  std::vector<std::string> pages;
  std::string page;
  for (char c : text) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  if (!page.empty() && page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
  return pages;
}

// A line of a radio's page that starts with the text: the parameter's value, then the end of the
// line or the factory value it differs from.
[[maybe_unused]] bool hasLine(const std::string& page, const std::string& text) {
  for (size_t at = page.find("\n" + text); at != std::string::npos;
       at = page.find("\n" + text, at + 1)) {
    const size_t end = at + 1 + text.size();
    if (end >= page.size() || page[end] == '\n' || page[end] == ' ') return true;
  }
  return false;
}

struct DemoRadio {
  int id;
  std::string name;
};

class SiteReportEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.started());
    dir_ = sim_.comDir();
    project_ = (dir_ / "site.Z70").string();
    fs::copy_file(Z70_DEMO_PROJECT, project_);
  }

  // The radios of the project with their names ("" for an unnamed one), ascending ID.
  std::vector<DemoRadio> projectRadios() const {
    IniFile ini(project_);
    std::vector<DemoRadio> radios;
    for (int id = 0; id < 255; ++id) {
      const std::string section = "Radio" + std::to_string(id);
      if (!ini.sectionExists(section)) continue;
      std::string name = ini.readString(section, "Radio Name", "");
      radios.push_back({id, name == "..." ? "" : name});
    }
    return radios;
  }

  SimProcess sim_;
  fs::path dir_;
  std::string project_;
};

#ifdef Z70_REPORT_PDF
TEST_F(SiteReportEndToEnd, ThePdfAndHtmlHoldWhatTheRadiosHold) {
  CliProcess cli(dir_);
  // The technician reads every radio that answers into the project, as "Get" does.
  std::set<int> read;
  // A master with I/O expansion, a bound slave with PLC emulation, a second-generation slave and
  // a repeater: every kind of radio the report names differently.
  for (int id : {0, 1, 2, 4}) {
    std::vector<std::string> args = {"get", "--ini"};
    if (id != 0) args.insert(args.end(), {"-r", std::to_string(id)});
    ASSERT_EQ(cli.run(args).status(), 0) << id << ": " << cli.err();
    const std::string record = cli.out();
    ASSERT_EQ(cli.run({"project", "import", "--project", project_, "--from", "-"}, record).status(),
              0)
        << cli.err();
    read.insert(id);
  }
  const fs::path history = dir_ / "polls.csv";
  ASSERT_EQ(
      cli.run({"monitor", "--project", project_, "--cycles", "2", "--append-csv", history.string()})
          .status(),
      0)
      << cli.err();

  const fs::path pdf = dir_ / "site.pdf", html = dir_ / "site.html", compact = dir_ / "c.pdf";
  ASSERT_EQ(cli.run({"report", "--project", project_, "--history", history.string(), "--pdf",
                     pdf.string(), "--html", html.string(), "--note", "Handed over on site",
                     "--paper", "a4"})
                .status(),
            0)
      << cli.err();
  ASSERT_EQ(cli.run({"report", "--project", project_, "--history", history.string(), "--pdf",
                     compact.string(), "--compact", "--paper", "letter"})
                .status(),
            0)
      << cli.err();
  ASSERT_EQ(sim_.stop(), 0);

  const std::vector<DemoRadio> radios = projectRadios();
  ASSERT_GE(radios.size(), 9u);  // the demo's radios and the one monitoring found
  const std::string text = toolOutput("pdftotext -layout '" + pdf.string() + "' -", dir_);
  const std::vector<std::string> pages = pagesOf(text);
  const std::string info = toolOutput("pdfinfo '" + pdf.string() + "'", dir_);

  // Cover, network, a page per radio, health, then the RSSI plots.
  EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages: +([0-9]+)")));
  const size_t pageCount = std::stoul(m[1]);
  EXPECT_EQ(pageCount, pages.size());
  ASSERT_GT(pages.size(), radios.size() + 3);
  EXPECT_NE(squeezed(pages[0]).find("PlantWave Site Report"), std::string::npos);
  EXPECT_NE(squeezed(pages[0]).find("Handed over on site"), std::string::npos);
  EXPECT_EQ(squeezed(pages[1]).rfind("Network", 0), 0u) << pages[1];
  for (size_t i = 0; i < radios.size(); ++i) {
    const std::string page = squeezed(pages[2 + i]);
    const std::string title = "Radio " + std::to_string(radios[i].id) +
                              (radios[i].name.empty() ? "" : " " + radios[i].name);
    EXPECT_EQ(page.rfind(title + "\n", 0), 0u) << "page " << 3 + i << ":\n" << page;
  }
  const size_t healthPage = 2 + radios.size();
  EXPECT_EQ(squeezed(pages[healthPage]).rfind("Health", 0), 0u) << pages[healthPage];
  const size_t plotPages = pages.size() - healthPage - 1;
  EXPECT_GE(plotPages, 1u);
  EXPECT_LE(plotPages, radios.size());
  EXPECT_NE(squeezed(pages[healthPage + 1]).find("RSSI of every radio"), std::string::npos);

  // Every radio's name and ID in the network table.
  const std::string network = squeezed(pages[1]);
  for (const DemoRadio& r : radios) {
    const std::string row = r.name.empty() ? "\n" + std::to_string(r.id) + " "
                                           : r.name + " " + std::to_string(r.id) + " ";
    EXPECT_NE(network.find(row), std::string::npos) << row << "\n" << network;
  }
  // The group's registers and each radio's as the radio holds them.
  EXPECT_NE(network.find("Group ID " + sim_.dumpValue(0, 0) + "\n"), std::string::npos);
  EXPECT_NE(network.find("Security ID " + sim_.dumpValue(0, 2) + "\n"), std::string::npos);
  const std::string htmlText = slurp(html);
  for (size_t i = 0; i < radios.size(); ++i) {
    const int id = radios[i].id;
    if (!read.count(id)) continue;
    const std::string page = squeezed(pages[2 + i]);
    const std::string mode = sim_.dumpValue(id, 3).substr(0, 1);
    const std::string modeText = mode == "M" ? "Master" : mode == "R" ? "Repeater" : "Slave";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Radio ID", std::to_string(id)},      {"Radio Mode", modeText},
        {"Retries", sim_.dumpValue(id, 13)},   {"Baud rate", sim_.dumpValue(id, 20)},
        {"Data Bits", sim_.dumpValue(id, 21)}, {"Stop Bits", sim_.dumpValue(id, 22)}};
    for (const auto& [label, value] : expected) {
      ASSERT_FALSE(value.empty()) << id << " " << label;
      EXPECT_TRUE(hasLine(page, label + " " + value))
          << "radio " << id << ": " << label << " " << value << "\n"
          << page;
      EXPECT_NE(htmlText.find("<td>" + label + "</td><td>" + value + "</td>"), std::string::npos)
          << "radio " << id << ": " << label << " " << value;
    }
    const std::string plc = sim_.dumpValue(id, 101);
    if (page.find("PLC Address") != std::string::npos) {
      EXPECT_TRUE(hasLine(page, "PLC Address " + plc)) << page;
      EXPECT_TRUE(hasLine(page, "Radio ON Time " + sim_.dumpValue(id, 113))) << page;
    }
  }

  // The HTML is well-formed and names every radio too.
  toolOutput("xmllint --noout '" + html.string() + "'", dir_);
  for (const DemoRadio& r : radios) {
    EXPECT_NE(htmlText.find("<td>" + r.name + "</td><td>" + std::to_string(r.id) + "</td>"),
              std::string::npos)
        << r.id;
  }
  EXPECT_NE(htmlText.find("Handed over on site"), std::string::npos);

  // The compact layout: every radio's row on one table page, Letter paper.
  const std::string cinfo = toolOutput("pdfinfo '" + compact.string() + "'", dir_);
  EXPECT_NE(cinfo.find("612 x 792 pts (letter)"), std::string::npos) << cinfo;
  const std::string ctext =
      squeezed(toolOutput("pdftotext -layout '" + compact.string() + "' -", dir_));
  for (const DemoRadio& r : radios) {
    if (r.name.empty()) continue;
    EXPECT_NE(ctext.find("\n" + r.name + " " + std::to_string(r.id) + " "), std::string::npos)
        << r.name;
  }
}

#else
// A build without the toolkit (the thread sanitizer's) lays out no PDF: it says so, writes none.
TEST_F(SiteReportEndToEnd, WithoutTheToolkitAPdfIsRefusedWithItsReason) {
  CliProcess cli(dir_);
  const fs::path pdf = dir_ / "site.pdf";
  EXPECT_EQ(cli.run({"report", "--project", project_, "--pdf", pdf.string()}).status(), 2);
  EXPECT_NE(cli.err().find("this build writes no PDF (it was built without Qt); use --html"),
            std::string::npos)
      << cli.err();
  EXPECT_FALSE(fs::exists(pdf));
}
#endif

TEST_F(SiteReportEndToEnd, RefusesWithoutAnOutputOrWithAMissingProject) {
  CliProcess cli(dir_);
  EXPECT_EQ(cli.run({"report", "--project", project_}).status(), 2);
  EXPECT_NE(cli.err().find("give --pdf FILE or --html FILE"), std::string::npos) << cli.err();
  EXPECT_EQ(cli.run({"report", "--project", (dir_ / "none.Z70").string(), "--html",
                     (dir_ / "x.html").string()})
                .status(),
            2);
  EXPECT_NE(cli.err().find("no such project file"), std::string::npos) << cli.err();
  EXPECT_EQ(cli.run({"report", "--project", project_, "--history", (dir_ / "none.csv").string(),
                     "--html", (dir_ / "x.html").string()})
                .status(),
            2);
  EXPECT_NE(cli.err().find("Cannot read"), std::string::npos) << cli.err();
  EXPECT_FALSE(fs::exists(dir_ / "x.html"));
}

}  // namespace
}  // namespace z70::test
