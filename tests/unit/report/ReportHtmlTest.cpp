// The HTML report: one well-formed file that holds every radio's values and the health figures,
// its pictures inline.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "report/ReportHtml.h"

namespace z70 {
namespace {

// Fills one report by hand, renders it with reportHtml in both layouts and searches the text for
// exact fragments. Whether the result parses is left to the external xmllint tool, run through a
// shell on a temporary file. The report is returned by value, so a test can change its tree or
// radios without affecting another. The last two tests cover a cancelled rendering and the writing
// of the finished text to disk.
TsiteReport sampleReport() {
  TsiteReport r;
  r.brand = "PlantWave";
  r.projectName = "North & South";
  r.projectFile = "/sites/north.Z70";
  r.date = "2026-12-17 15:00";
  r.note = "Mast <B> re-aligned.\nCustomer: \"ACME\"";
  r.version = "1.0";
  r.group = {{"Group ID", "12", std::nullopt}};
  TreportRadio a;
  a.id = 3;
  a.name = "Pump <3>";
  a.type = "QVE Z70";
  a.mode = "Slave";
  // The columns are label, value and factory value: Retries 20 against 50 must be marked, Parity
  // must not. The trailing true belongs to Sleep Mode alone, which the compact layout is expected
  // to show under the I/O expansion heading.
  a.parms = {{"Retries", "20", "50"},
             {"Parity", "None", "None"},
             {"Sleep Mode", "Programmable", "Off", true}};
  r.radios = {a};
  r.tree = {{3, "Radio 3 Pump <3> (Slave)", 0}};
  r.hasHealth = true;
  r.historyPolls = 2;
  r.historyFromMs = 1797343200000;
  r.historyToMs = 1797343260000;
  TreportHealth h;
  h.id = 3;
  h.name = a.name;
  h.polls = 2;
  h.answered = 1;
  h.okPercent = 50;
  h.problems = {"Weak signal: RSSI -97 dBm, limit -95 dBm."};
  r.health = {h};
  r.plots = {{3, a.name, {{1797343200000.0, -97}, {1797343260000.0, -80}}}};
  return r;
}

// What xmllint says of a text: empty when it is well-formed XML.
std::string xmllintProblems(const std::string& text) {
  char path[] = "/tmp/z70-html-XXXXXX";
  // mkstemp writes the chosen name into path, which is why path is a writable array. The
  // descriptor is closed unused; the text goes in through a second opening by name.
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  ::close(fd);
  std::ofstream(path, std::ios::binary) << text;
  // popen hands over standard output only, and xmllint reports on standard error, hence the
  // redirection.
  FILE* p = ::popen(("xmllint --noout " + std::string(path) + " 2>&1").c_str(), "r");
  std::string out;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  // pclose waits for xmllint to end, so the file may be removed only after it.
  const int status = p ? ::pclose(p) : -1;
  ::unlink(path);
  // Callers take an empty string as well-formed, so a silent failure or a popen that gave no
  // stream (-1) needs a text of its own.
  if (status != 0 && out.empty()) out = "xmllint failed to run";
  return out;
}

TEST(ReportHtml, IsWellFormedWithTheTextsEscaped) {
  for (TreportLayout layout : {TreportLayout::PerRadioPages, TreportLayout::CompactTable}) {
    const auto html = reportHtml(sampleReport(), layout);
    ASSERT_TRUE(html);
    EXPECT_EQ(xmllintProblems(*html), "");
    EXPECT_NE(html->find("North &amp; South"), std::string::npos);
    EXPECT_NE(html->find("Pump &lt;3&gt;"), std::string::npos);
    // The note's line break becomes a self-closed br, as a bare one would not parse as XML.
    EXPECT_NE(html->find("Mast &lt;B&gt; re-aligned.<br/>Customer: &quot;ACME&quot;"),
              std::string::npos);
    EXPECT_NE(html->find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(html->find("<td class=\"past\">Past a limit</td>"), std::string::npos);
    EXPECT_NE(
        html->find("<li>Radio 3 Pump &lt;3&gt;: Weak signal: RSSI -97 dBm, limit -95 dBm.</li>"),
        std::string::npos);
  }
}

TEST(ReportHtml, MarksTheValuesThatDifferFromTheFactory) {
  const auto pages = reportHtml(sampleReport(), TreportLayout::PerRadioPages);
  ASSERT_TRUE(pages);
  // The factory column is filled just for a value that differs: Retries shows 50, Parity leaves
  // the cell empty.
  EXPECT_NE(pages->find("<tr class=\"differs\"><td>Retries</td><td>20</td><td>50</td></tr>"),
            std::string::npos);
  EXPECT_NE(pages->find("<tr><td>Parity</td><td>None</td><td></td></tr>"), std::string::npos);
  const auto compact = reportHtml(sampleReport(), TreportLayout::CompactTable);
  ASSERT_TRUE(compact);
  // The compact table has no factory column, so a star after the value carries the mark.
  EXPECT_NE(compact->find("<td>Pump &lt;3&gt;</td><td>20 *</td><td>None</td></tr>"),
            std::string::npos);
  EXPECT_NE(compact->find("<h3>I/O expansion settings</h3>"), std::string::npos);
  EXPECT_NE(compact->find("<td>Programmable *</td>"), std::string::npos);
}

// The tree's caption says where it comes from; a run's tree is drawn at its depths, a line from
// each node to the ones below it.
TEST(ReportHtml, DrawsTheTreeGivenAndSaysWhichItIs) {
  TsiteReport project = sampleReport();
  project.tree = {{1, "Radio 1 Hub (Master)", 0}, {3, "Radio 3 Pump (Slave)", 1}};
  const auto fromProject = reportHtml(project, TreportLayout::PerRadioPages);
  ASSERT_TRUE(fromProject);
  EXPECT_NE(fromProject->find("<h3>Network tree</h3><p>As the project defines it:"),
            std::string::npos);
  // With no poll time set, neither phrase that belongs to a run's tree may turn up.
  EXPECT_EQ(fromProject->find("As polled at"), std::string::npos);
  EXPECT_EQ(fromProject->find("Not in the run's tree"), std::string::npos);

  TsiteReport polled = sampleReport();
  polled.tree = {{1, "Radio 1 Hub (Master)", 0},
                 {4, "Radio 4 Hill (Repeater)", 1},
                 {5, "Radio 5 Well (Slave)", 2},
                 {3, "Radio 3 Pump (Slave)", 1}};
  polled.treePolledAtMs = 1797343260000;
  polled.notInTree = {"Radio 6 Far <Out>", "Radio 9"};
  const auto html = reportHtml(polled, TreportLayout::PerRadioPages);
  ASSERT_TRUE(html);
  EXPECT_EQ(xmllintProblems(*html), "");
  // The expected time goes through localDateTime too, so no formatted local time is written into
  // the test.
  EXPECT_NE(html->find("<h3>Network tree</h3><p>As polled at " + localDateTime(1797343260000) +
                       ", the last poll of the monitoring run"),
            std::string::npos);
  EXPECT_NE(html->find("<p>Not in the run's tree: Radio 6 Far &lt;Out&gt;, Radio 9.</p>"),
            std::string::npos);
  // Boxes indented by depth (8 + 28 per level), in the order given, 22 units a row.
  const std::string boxes[] = {"<rect x=\"8.0\" y=\"4.0\"", "<rect x=\"36.0\" y=\"26.0\"",
                               "<rect x=\"64.0\" y=\"48.0\"", "<rect x=\"36.0\" y=\"70.0\""};
  size_t at = 0;
  for (const std::string& box : boxes) {
    // Searching on from the last hit proves the order of the boxes as well as their presence.
    // After a miss, at is npos and the remaining boxes fail too.
    at = html->find(box, at);
    EXPECT_NE(at, std::string::npos) << box;
  }
  // The well's line starts at the foot of the repeater's box (26 + 18), the pump's at the hub's.
  EXPECT_NE(html->find("d=\"M 46.0 44.0 V 57.0 H 64.0\""), std::string::npos);
  // For the pump, x is the hub's left edge plus 10 (8 + 10 = 18). The line runs from the hub's
  // foot, 4 + 18 = 22, down to the middle of the pump's box, 70 + 9 = 79, then across to its left
  // edge at 36.
  EXPECT_NE(html->find("d=\"M 18.0 22.0 V 79.0 H 36.0\""), std::string::npos);
}

class CancelAt : public TreportProgress {
 public:
  // Agrees to the first step and refuses from the second on, so the cancel arrives when work has
  // already begun.
  bool step(TreportStage, size_t, size_t) override { return ++calls_ < 2; }

 private:
  int calls_ = 0;
};

TEST(ReportHtml, CancelGivesNoReport) {
  CancelAt cancel;
  TsiteReport r = sampleReport();
  // A second radio gives the renderer more to step through than the one step CancelAt allows.
  r.radios.push_back(r.radios[0]);
  EXPECT_FALSE(reportHtml(r, TreportLayout::PerRadioPages, nullptr, &cancel));
}

TEST(ReportHtml, WritesWholeFilesOnly) {
  // A failure comes back as text; an empty string, as expected below, means the file was written.
  EXPECT_NE(writeReportHtml("<html/>", "/nonexistent/dir/r.html").find("Cannot write"),
            std::string::npos);
  char dir[] = "/tmp/z70-htmlw-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/r.html";
  EXPECT_EQ(writeReportHtml("<html/>", path), "");
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "<html/>");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace z70
