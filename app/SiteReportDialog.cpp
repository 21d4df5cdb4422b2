/*
 * Lets the user choose a site report's format and layout, then builds and writes it while the
 * window stays responsive. open stores the source; writeClick asks for a path and runs writeTo,
 * which builds the report model and passes it to the HTML or PDF output. Those stages call back
 * into step, which moves the bar, handles events and returns false once cancelClick has set
 * cancelled_. Problems travel back as text, empty meaning success.
 */
#include "app/SiteReportDialog.h"

#include <chrono>
#include <filesystem>


namespace z70 {

namespace {
constexpr int kGap = 8;
constexpr int kWidth = 460;
constexpr int kButtonWidth = 90;
constexpr int kRow = 24;
}  // namespace

TsiteReportDialog::TsiteReportDialog(Dialogs& dialogs, UiDispatcher& ui, const Clock& clock)
    : Form("siteReport"), dialogs_(dialogs), ui_(ui), clock_(clock) {
  setCaption("Site Report");
  int top = kGap;
  add(noteLabel).setBounds(kGap, top, kWidth - 2 * kGap, 18);
  noteLabel.setCaption("Technician's note for the cover:");
  noteLabel.focusControl = &note;
  top += 20;
  add(note).setBounds(kGap, top, kWidth - 2 * kGap, kRow);
  top += kRow + kGap;
  // Two boxes and three gaps fill the width: (460 - 24) / 2 = 218, so the second box runs from 234
  // to 452, leaving 8 at the right.
  const int half = (kWidth - 3 * kGap) / 2;
  add(format).setBounds(kGap, top, half, 70);
  format.setCaption("Format");
  format.setItems({"PDF", "HTML"});
  format.setItemIndex(0);
  add(layout).setBounds(2 * kGap + half, top, half, 70);
  layout.setCaption("Radio settings");
  layout.setItems({"A page per radio", "One table of all radios"});
  layout.setItemIndex(0);
  top += 70 + kGap;
  add(historyText).setBounds(kGap, top, kWidth - 2 * kGap, 34);
  top += 34 + kGap;
  add(progress).setBounds(kGap, top, kWidth - 2 * kGap, 20);
  top += 20 + kGap;
  add(write).setBounds(kWidth - 2 * (kButtonWidth + kGap), top, kButtonWidth, 26);
  write.setCaption("&Write...");
  write.isDefault = true;
  write.onClick = [this] { writeClick(); };
  add(cancel).setBounds(kWidth - kButtonWidth - kGap, top, kButtonWidth, 26);
  cancel.setCaption("Cancel");
  cancel.isCancel = true;
  cancel.onClick = [this] { cancelClick(); };
  setBounds(0, 0, kWidth, top + 26 + kGap);
}

void TsiteReportDialog::open(TsiteReportSource source) {
  source_ = std::move(source);
  const size_t polls = source_.history.size();
  historyText.setCaption(
      polls == 0 ? "No monitoring run has polls: the report holds the settings, not the health."
                 : "The health part takes the " + std::to_string(polls) +
                       " polls of this monitoring run.");
  progress.setProgress(0, 1, "");
  write.setEnabled(true);
  show();
}

void TsiteReportDialog::cancelClick() {
  // During a write this only raises the flag; the dialog stays open until the writer sees the
  // result of step and unwinds.
  if (writing_) {
    cancelled_ = true;
    return;
  }
  hide();
}

bool TsiteReportDialog::step(TreportStage stage, size_t done, size_t total) {
  std::string text;
  if (stage == TreportStage::Layout) text = "Laying out the pages";
  if (stage == TreportStage::Pages && done > 0)
    text = "Page " + std::to_string(done) + " of " + std::to_string(total);
  progress.setProgress(static_cast<int>(done), static_cast<int>(total), std::move(text));
  // Events run before the flag is read, so a Cancel click handled here already stops this step.
  ui_.processEvents();
  return !cancelled_;
}

std::string TsiteReportDialog::writeTo(const std::string& path) {
  TreportInput in;
  in.projectFile = source_.projectFile;
  in.names = source_.names;
  in.note = note.text();
  in.programVersion = source_.programVersion;
  in.date = localDateTime(
      std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch())
          .count());
  // The input points into source_ instead of copying, so source_ must stay unchanged until the
  // build returns. Null stands for no polls.
  in.history = source_.history.empty() ? nullptr : &source_.history;
  in.limits = source_.limits;
  in.runTree = source_.runTree ? &*source_.runTree : nullptr;
  const TreportBuild built = buildSiteReport(in, this);
  if (!built.report) return built.problem;
  const TreportLayout chosen =
      layout.itemIndex() == 1 ? TreportLayout::CompactTable : TreportLayout::PerRadioPages;
  if (format.itemIndex() == 1) {
    const auto html = reportHtml(*built.report, chosen, nullptr, this);
    return html ? writeReportHtml(*html, path) : "Cancelled.";
  }
  if (!pdf_) return "This program cannot write PDF files.";
  return pdf_->writePdf(*built.report, chosen, path, this);
}

void TsiteReportDialog::writeClick() {
  // step handles events while writeTo is still running, so this method can be entered again before
  // the first write ends.
  if (writing_) return;
  const bool html = format.itemIndex() == 1;
  const std::filesystem::path project(source_.projectFile);
  const std::string path =
      dialogs_.saveFile("Write Site Report", html ? "HTML (*.html)|*.html" : "PDF (*.pdf)|*.pdf",
                        project.parent_path().string(), html ? "html" : "pdf");
  if (path.empty()) return;
  writing_ = true;
  // Clears a Cancel left from an earlier write, which would otherwise stop this one at its first
  // step.
  cancelled_ = false;
  write.setEnabled(false);
  setBusyCursor(true);
  const std::string problem = writeTo(path);
  setBusyCursor(false);
  writing_ = false;
  write.setEnabled(true);
  progress.setProgress(0, 1, "");
  // This exact text marks a cancelled write, so writeTo and the PDF writer must return it
  // unchanged. The dialog stays open without an error, ready for another try.
  if (problem == "Cancelled.") return;
  if (!problem.empty()) {
    dialogs_.error(problem);
    return;
  }
  hide();
  dialogs_.info("The site report is written to " + path + ".");
}

}  // namespace z70
