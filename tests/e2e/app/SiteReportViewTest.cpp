// The Site Report's PDF on screen (offscreen platform): the pages are painted one by one with
// progress after each, away from the window, which keeps its events; Cancel while the pages are
// painted leaves no file and the dialog ready for the next report.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "app/SiteReportDialog.h"
#include "app/SiteReportDialogView.h"
#include "fakes/FixedClock.h"
#include "fakes/ScriptedDialogs.h"
#include "platform/QueueUiDispatcher.h"
#include "report/ReportPdf.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

// Enough radios that painting the pages takes a good while longer than the window needs to see
// the first of them.
constexpr int kRadios = 30;

std::string project(int radios = kRadios) {
  std::string p = "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\n";
  for (int id = 1; id <= radios; ++id)
    p += "[Radio" + std::to_string(id) + "]\r\nRadio ID=" + std::to_string(id) +
         "\r\nRadio Name=Station " + std::to_string(id) +
         "\r\nRadio Mode=" + (id == 1 ? "Master" : "Slave") + "\r\nRadio Model=WQ(D)-Z70\r\n";
  return p;
}

int pdfPages(const fs::path& pdf) {
  std::string info;
  if (FILE* f = ::popen(("pdfinfo '" + pdf.string() + "' 2>&1").c_str(), "r")) {
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) info.append(buf, n);
    ::pclose(f);
  }
  std::smatch m;
  return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

// Where the window handles its events while a report is written: records the progress bar as
// the window shows it, on which thread, and clicks Cancel once the pages' progress reached a page.
class RecordingUi : public QueueUiDispatcher {
 public:
  explicit RecordingUi(const ProgressBar& bar) : bar_(bar) {}
  void processEvents() override {
    seen.emplace_back(bar_.position(), bar_.maximum());
    texts.push_back(bar_.text());
    if (std::this_thread::get_id() != uiThread) offUiThread = true;
    if (cancelAt && bar_.maximum() == cancelMaximum && bar_.position() >= cancelAt) {
      cancelAt = 0;
      cancelButton->click();
    }
    if (!cancelWhenText.empty() && bar_.text() == cancelWhenText && bar_.maximum() > 0) {
      cancelWhenText.clear();
      clickedAt = seen.size();
      cancelButton->click();
    }
    QCoreApplication::processEvents();
  }
  std::vector<std::pair<int, int>> seen;  // (position, maximum)
  std::thread::id uiThread = std::this_thread::get_id();
  bool offUiThread = false;
  std::vector<std::string> texts;  // the bar's text at each
  int cancelAt = 0;  // 0: never
  int cancelMaximum = 0;
  std::string cancelWhenText;  // empty: never
  size_t clickedAt = 0;        // steps seen up to the click
  Button* cancelButton = nullptr;

 private:
  const ProgressBar& bar_;
};

class SiteReportViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "e2e_app";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    char templ[] = "/tmp/z70-reportview-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    std::ofstream(dir_ / "site.Z70", std::ios::binary) << project();
    form_.create();
    view_ = std::make_unique<qt::SiteReportDialogView>(form_);
    TsiteReportSource s;
    s.projectFile = (dir_ / "site.Z70").string();
    s.names = {"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "revision 2.10"};
    s.programVersion = "1.0";
    form_.open(s);
  }
  void TearDown() override {
    view_.reset();
    fs::remove_all(dir_);
  }

  // The steps the window showed with this maximum, in order.
  std::vector<int> positionsOf(int maximum) const {
    std::vector<int> p;
    for (const auto& [position, max] : ui_.seen)
      if (max == maximum) p.push_back(position);
    return p;
  }

  fs::path dir_;
  test::ScriptedDialogs dialogs_;
  TsiteReportDialog form_{dialogs_, ui_, clock_};
  RecordingUi ui_{form_.progress};
  test::FixedClock clock_;
  std::unique_ptr<qt::SiteReportDialogView> view_;
};

// The report's own painter, without a window: a step per page after the layout, and Cancel
// between two pages leaves neither the file nor its temporary.
TEST(ReportPdfPages, PaintsPageByPageAndStopsBetweenPages) {
  static int argc = 1;
  static char name[] = "e2e_app";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  char templ[] = "/tmp/z70-reportpages-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const fs::path dir = templ;
  std::ofstream(dir / "site.Z70", std::ios::binary) << project();
  TreportInput in;
  in.projectFile = dir / "site.Z70";
  in.names = {"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "revision 2.10"};
  const TreportBuild built = buildSiteReport(in);
  ASSERT_TRUE(built.report) << built.problem;

  // The pages' steps; the layout's come before them.
  struct Steps : TreportProgress {
    std::vector<std::pair<size_t, size_t>> seen;
    size_t layoutSteps = 0;
    bool layoutAfterPages = false;
    size_t stopAt = 0;        // 0: never
    size_t stopAtLayout = 0;  // 0: never
    bool step(TreportStage stage, size_t done, size_t total) override {
      if (stage == TreportStage::Layout) {
        ++layoutSteps;
        layoutAfterPages = layoutAfterPages || !seen.empty();
        return stopAtLayout == 0 || layoutSteps < stopAtLayout;
      }
      seen.emplace_back(done, total);
      return stopAt == 0 || done < stopAt;
    }
  };
  const std::optional<TreportPdfJob> job = prepareReportPdf(
      *built.report, TreportLayout::PerRadioPages, TpaperSize::A4, (dir / "r.pdf").string());
  ASSERT_TRUE(job);

  Steps whole;
  EXPECT_EQ(printReportPdf(*job, &whole), "");
  const int pages = pdfPages(dir / "r.pdf");
  ASSERT_GT(pages, kRadios + 1);  // cover, network, a page per radio
  ASSERT_EQ(whole.seen.size(), static_cast<size_t>(pages) + 1);
  for (size_t i = 0; i < whole.seen.size(); ++i)
    EXPECT_EQ(whole.seen[i], std::make_pair(i, static_cast<size_t>(pages))) << i;
  EXPECT_GT(whole.layoutSteps, 1u);
  EXPECT_FALSE(whole.layoutAfterPages);

  fs::remove(dir / "r.pdf");
  Steps stopped;
  stopped.stopAt = 2;
  EXPECT_EQ(printReportPdf(*job, &stopped), "Cancelled.");
  ASSERT_FALSE(stopped.seen.empty());
  EXPECT_EQ(stopped.seen.back().first, 2u);  // no page painted after the one Cancel came on
  EXPECT_FALSE(fs::exists(dir / "r.pdf"));
  EXPECT_FALSE(fs::exists(dir / "r.pdf.tmp"));

  // Cancel while the text is laid out: no further part, no page.
  Steps duringLayout;
  duringLayout.stopAtLayout = 3;
  EXPECT_EQ(printReportPdf(*job, &duringLayout), "Cancelled.");
  EXPECT_EQ(duringLayout.layoutSteps, 3u);
  EXPECT_TRUE(duringLayout.seen.empty());
  EXPECT_FALSE(fs::exists(dir / "r.pdf"));
  EXPECT_FALSE(fs::exists(dir / "r.pdf.tmp"));
  fs::remove_all(dir);
}

TEST_F(SiteReportViewTest, ThePagesProgressOnTheWindowWhileTheyArePaintedElsewhere) {
  const fs::path out = dir_ / "site.pdf";
  dialogs_.choose(out.string());
  form_.write.click();
  ASSERT_FALSE(dialogs_.texts().empty());
  EXPECT_EQ(dialogs_.texts().back(), "The site report is written to " + out.string() + ".");
  const int pages = pdfPages(out);
  ASSERT_GT(pages, kRadios + 1);
  const std::vector<int> shown = positionsOf(pages);
  ASSERT_GE(shown.size(), 2u);  // the bar moved over the pages, not in one jump at the end
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << i;
  EXPECT_FALSE(ui_.offUiThread);  // the painter posts its pages, never calls the window
}

TEST_F(SiteReportViewTest, CancelWhileThePagesArePaintedLeavesNoFileAndTheDialogReady) {
  // A first report tells how many pages this one has.
  const fs::path first = dir_ / "first.pdf";
  dialogs_.choose(first.string());
  form_.write.click();
  const int pages = pdfPages(first);
  ASSERT_GT(pages, kRadios + 1);
  form_.open(
      TsiteReportSource{(dir_ / "site.Z70").string(),
                        {"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "revision 2.10"},
                        "1.0",
                        {},
                        {},
                        {}});

  const fs::path out = dir_ / "site.pdf";
  dialogs_.clear();
  dialogs_.choose(out.string());
  ui_.seen.clear();
  ui_.cancelMaximum = pages;
  ui_.cancelAt = 1;  // once the layout is done and the first page painted
  ui_.cancelButton = &form_.cancel;
  form_.write.click();
  EXPECT_EQ(ui_.cancelAt, 0);  // Cancel was clicked during the pages
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir_ / "site.pdf.tmp"));
  EXPECT_EQ(dialogs_.shown().size(), 1u);  // the file dialog only, no message
  EXPECT_TRUE(form_.visible());
  EXPECT_FALSE(form_.writing());
  EXPECT_TRUE(form_.write.enabled());
  ASSERT_FALSE(positionsOf(pages).empty());
  EXPECT_LT(positionsOf(pages).back(), pages);  // stopped before the last page

  // The dialog writes the next report as ever.
  dialogs_.choose(out.string());
  form_.write.click();
  EXPECT_EQ(pdfPages(out), pages);
  EXPECT_FALSE(form_.visible());
}

// A full network's report takes a while to lay out: Cancel while the bar says so stops the
// layout there, before any page is painted, and leaves no file.
TEST_F(SiteReportViewTest, CancelWhileThePagesAreLaidOutStopsBeforeAnyPage) {
  std::ofstream(dir_ / "site.Z70", std::ios::binary | std::ios::trunc) << project(254);
  form_.open(
      TsiteReportSource{(dir_ / "site.Z70").string(),
                        {"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "revision 2.10"},
                        "1.0",
                        {},
                        {},
                        {}});
  const fs::path out = dir_ / "site.pdf";
  dialogs_.choose(out.string());
  ui_.cancelWhenText = "Laying out the pages";
  ui_.cancelButton = &form_.cancel;
  form_.write.click();
  ASSERT_GT(ui_.clickedAt, 0u);  // Cancel was clicked while the layout went on
  for (size_t i = ui_.clickedAt; i < ui_.texts.size(); ++i)
    EXPECT_EQ(ui_.texts[i].rfind("Page", 0), std::string::npos) << ui_.texts[i];
  const auto [position, maximum] = ui_.seen.back();
  EXPECT_LT(position, maximum);  // the layout stopped before its last part
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir_ / "site.pdf.tmp"));
  EXPECT_EQ(dialogs_.shown().size(), 1u);  // the file dialog only, no message
  EXPECT_TRUE(form_.visible());
  EXPECT_FALSE(form_.writing());
  EXPECT_TRUE(form_.write.enabled());
}

}  // namespace
}  // namespace z70::test
