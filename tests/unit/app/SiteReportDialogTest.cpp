// The Site Report dialog: writes the report in the format and layout chosen, stops on Cancel
// while it writes, and says what went wrong.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/SiteReportDialog.h"
#include "fakes/FixedClock.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/QueueUiDispatcher.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;

// Both the failing and the passing cases hang on this text. Product has to equal the product name
// that source() passes, or the report is refused. The two radio sections are what the PDF test
// counts, and Radio ID 1 is the radio the sample poll belongs to.
constexpr const char* kProject =
    "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\n"
    "[Radio1]\r\nRadio ID=1\r\nRadio Name=Pump\r\nRadio Mode=Slave\r\nRetries=20\r\n"
    "Radio Model=WQ(D)-Z70\r\n"
    "[Radio2]\r\nRadio ID=2\r\nRadio Name=Tank\r\nRadio Mode=Master\r\nRadio Model=WQ(D)-Z70\r\n";

// Processing events is where the user's click on Cancel arrives while the report is written.
class ClickingUi : public QueueUiDispatcher {
 public:
  // Not owned. While it is null, events are counted and nothing is clicked.
  Button* clickOnEvents = nullptr;
  int processed = 0;
  void processEvents() override {
    ++processed;
    // The click runs inside the dialog's own write call, so the Cancel handler is entered while
    // write.click() is still on the stack.
    if (clickOnEvents) clickOnEvents->click();
  }
};

// Keeps what the dialog handed over and never touches the progress object, so it cannot be
// cancelled. The empty string it returns means success; text would be an error.
class RecordingPdf : public TreportPdfWriter {
 public:
  std::string writePdf(const TsiteReport& report, TreportLayout layout, const std::string& path,
                       TreportProgress*) override {
    radios = report.radios.size();
    laidOut = layout;
    written = path;
    return {};
  }
  size_t radios = 0;
  // Starts at the layout the test does not choose, so a writer that was never called cannot pass
  // for one that got CompactTable.
  TreportLayout laidOut = TreportLayout::PerRadioPages;
  std::string written;
};

class SiteReportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char templ[] = "/tmp/z70-dialog-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    std::ofstream(dir_ / "site.Z70", std::ios::binary) << kProject;
    dialog_.create();
  }
  // Runs after failed assertions too, so no report is left behind in the temporary folder.
  void TearDown() override { fs::remove_all(dir_); }

  // Built anew on each call. It carries the path of the project file and not its text, so a test
  // may rewrite the file before opening the dialog.
  TsiteReportSource source() const {
    TsiteReportSource s;
    s.projectFile = (dir_ / "site.Z70").string();
    s.names = {"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "revision 2.10"};
    s.programVersion = "1.0";
    ThistorySample poll;
    poll.timeMs = 1797343200000;
    poll.radioId = 1;
    poll.answered = true;
    poll.responseMs = 120;
    poll.rssiDbm = -77;
    s.history = {poll};
    return s;
  }

  // A file that is absent gives an empty string, so the find() checks fail instead of the read.
  std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  test::ScriptedDialogs dialogs_;
  ClickingUi ui_;
  test::FixedClock clock_;
  // Holds on to the three fakes above, so it is declared after them: it is built last and
  // destroyed first.
  TsiteReportDialog dialog_{dialogs_, ui_, clock_};
};

TEST_F(SiteReportDialogTest, WritesTheHtmlReportWithTheNote) {
  dialog_.open(source());
  EXPECT_TRUE(dialog_.visible());
  EXPECT_EQ(dialog_.historyText.caption(),
            "The health part takes the 1 polls of this monitoring run.");
  dialog_.note.setText("Handed over to the plant");
  // Index 1 is HTML. The PDF tests leave the format as open() set it, and their report goes to the
  // PDF writer.
  dialog_.format.setItemIndex(1);
  const fs::path out = dir_ / "site.html";
  // The answer has to be queued before the click, because the file dialog is asked for and
  // answered inside write.click().
  dialogs_.choose(out.string());
  dialog_.write.click();
  const std::string html = slurp(out);
  EXPECT_NE(html.find("Handed over to the plant"), std::string::npos);
  // Name and radio ID in neighbouring cells show that the row comes from the [Radio1] section.
  EXPECT_NE(html.find("<td>Pump</td><td>1</td>"), std::string::npos);
  EXPECT_NE(html.find(">Health</h2><p>1 polls from"), std::string::npos);
  EXPECT_GT(ui_.processed, 0);  // the window stayed live while it was written
  EXPECT_FALSE(dialog_.visible());
  EXPECT_EQ(dialogs_.texts().back(), "The site report is written to " + out.string() + ".");
}

TEST_F(SiteReportDialogTest, CancelWhileWritingStopsAndWritesNothing) {
  dialog_.open(source());
  dialog_.format.setItemIndex(1);
  const fs::path out = dir_ / "site.html";
  dialogs_.choose(out.string());
  ui_.clickOnEvents = &dialog_.cancel;
  dialog_.write.click();
  // Unhooked so that events processed later do not press Cancel again; the next click has to be
  // the test's own.
  ui_.clickOnEvents = nullptr;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(dialog_.visible());  // Cancel stopped the writing, not the dialog
  EXPECT_FALSE(dialog_.writing());
  EXPECT_TRUE(dialog_.write.enabled());
  const auto boxes = dialogs_.shown();
  ASSERT_EQ(boxes.size(), 1u);  // the file dialog only, no message
  // The same button has a second role: with nothing being written it closes the dialog.
  dialog_.cancel.click();
  EXPECT_FALSE(dialog_.visible());
}

TEST_F(SiteReportDialogTest, PdfGoesToTheWriterWithTheLayoutChosen) {
  RecordingPdf pdf;
  dialog_.setPdfWriter(&pdf);
  dialog_.open(source());
  // Index 1 is the compact table. The layout is set after open(), as a user would do it.
  dialog_.layout.setItemIndex(1);
  dialogs_.choose((dir_ / "r.pdf").string());
  dialog_.write.click();
  EXPECT_EQ(pdf.written, (dir_ / "r.pdf").string());
  EXPECT_EQ(pdf.radios, 2u);
  EXPECT_EQ(pdf.laidOut, TreportLayout::CompactTable);
  // The dialog belongs to the fixture and outlives the local writer, so the pointer is taken back
  // before pdf goes out of scope.
  dialog_.setPdfWriter(nullptr);
}

// A PDF writer stepping like the real one: the layout's parts, then the pages. Records the
// progress bar at each step; stops when the window's step says Cancel.
class SteppingPdf : public TreportPdfWriter {
 public:
  explicit SteppingPdf(const ProgressBar& bar) : bar_(bar) {}
  std::string writePdf(const TsiteReport&, TreportLayout, const std::string&,
                       TreportProgress* progress) override {
    // Each count is the number of parts already done. Layout has 3 parts and is reported before
    // each one, so it ends at 2/3; the 2 pages are also reported when finished, so they end at
    // 2/2.
    const std::pair<TreportStage, size_t> steps[] = {
        {TreportStage::Layout, 0}, {TreportStage::Layout, 1}, {TreportStage::Layout, 2},
        {TreportStage::Pages, 0},  {TreportStage::Pages, 1},  {TreportStage::Pages, 2}};
    for (const auto& [stage, done] : steps) {
      // Clicked before the step is reported, so this same step returns false and the writer ends
      // at layout part 1.
      if (cancelAtLayout && stage == TreportStage::Layout && done == 1) cancelAtLayout->click();
      const bool go = progress->step(stage, done, stage == TreportStage::Layout ? 3 : 2);
      // Recorded before go is looked at, so the step that was refused is still the last entry. An
      // empty bar text leaves a leading space, as in " 0/2".
      shown.push_back(bar_.text() + " " + std::to_string(bar_.position()) + "/" +
                      std::to_string(bar_.maximum()));
      // Any text returned is an error to the dialog, which has to keep quiet about this one
      // because the user asked for the stop.
      if (!go) return "Cancelled.";
    }
    return {};
  }
  std::vector<std::string> shown;
  Button* cancelAtLayout = nullptr;  // clicked while the second part is laid out

 private:
  const ProgressBar& bar_;
};

TEST_F(SiteReportDialogTest, TheBarSaysWhetherThePagesAreLaidOutOrWritten) {
  SteppingPdf pdf(dialog_.progress);
  dialog_.setPdfWriter(&pdf);
  dialog_.open(source());
  dialogs_.choose((dir_ / "r.pdf").string());
  dialog_.write.click();
  // The maximum changes from 3 to 2 when the stage changes, and the text stays empty until a first
  // page is done.
  EXPECT_EQ(pdf.shown,
            (std::vector<std::string>{"Laying out the pages 0/3", "Laying out the pages 1/3",
                                      "Laying out the pages 2/3", " 0/2", "Page 1 of 2 1/2",
                                      "Page 2 of 2 2/2"}));
  dialog_.setPdfWriter(nullptr);
}

TEST_F(SiteReportDialogTest, CancelWhileThePagesAreLaidOutStopsTheWriterAndSaysNothing) {
  SteppingPdf pdf(dialog_.progress);
  pdf.cancelAtLayout = &dialog_.cancel;
  dialog_.setPdfWriter(&pdf);
  dialog_.open(source());
  dialogs_.choose((dir_ / "r.pdf").string());
  dialog_.write.click();
  EXPECT_EQ(pdf.shown.back(), "Laying out the pages 1/3");  // the writer stopped there
  EXPECT_EQ(dialogs_.shown().size(), 1u);                   // the file dialog only
  EXPECT_TRUE(dialog_.visible());
  EXPECT_FALSE(dialog_.writing());
  EXPECT_TRUE(dialog_.write.enabled());
  dialog_.setPdfWriter(nullptr);
}

// In the first case the project cannot be read; in the second it is valid, so only the target path
// can fail.
TEST_F(SiteReportDialogTest, SaysWhyAReportCannotBeWritten) {
  struct Case {
    const char* what;
    std::string project;
    std::string target;
    std::string message;
  };
  const Case cases[] = {
      {"a project of another brand", "[Program]\r\nProduct=Other\r\n", "r.html",
       "no project file of PlantWave"},
      {"a folder that does not exist", kProject, "missing/r.html", "Cannot write"},
  };
  for (const Case& c : cases) {
    // Truncates the file from SetUp or from the case before, so no old radio sections remain
    // behind the new text.
    std::ofstream(dir_ / "site.Z70", std::ios::binary | std::ios::trunc) << c.project;
    // Without this, back() could find the message of the previous case.
    dialogs_.clear();
    dialog_.open(source());
    dialog_.format.setItemIndex(1);
    dialogs_.choose((dir_ / c.target).string());
    dialog_.write.click();
    // Has to stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(dialogs_.texts().empty()) << c.what;
    EXPECT_NE(dialogs_.texts().back().find(c.message), std::string::npos)
        << c.what << ": " << dialogs_.texts().back();
    EXPECT_TRUE(dialog_.visible()) << c.what;
  }
}

}  // namespace
}  // namespace z70
