#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/ReportHtml.h"
#include "report/SiteReport.h"

namespace z70 {

enum class TpaperSize { A4, Letter };

// Letter where the locale measures in US units, A4 everywhere else. localeName: a name such as
// "en_US.UTF-8"; empty takes the system's locale.
TpaperSize paperForLocale(const std::string& localeName = {});

// A report ready to be laid out as PDF: its HTML with the pictures kept aside, and what the
// file is to be. Plain values, so it can be handed to the thread that lays it out.
struct TreportPdfJob {
  std::string html;
  std::vector<std::string> svgs;  // the pictures the HTML refers to, by index
  std::string title;
  std::string creator;
  TpaperSize paper = TpaperSize::A4;
  std::string path;
};

// Makes the HTML of the PDF (progress between radios). Nothing when progress cancels.
std::optional<TreportPdfJob> prepareReportPdf(const TsiteReport& report, TreportLayout layout,
                                              TpaperSize paper, const std::string& path,
                                              TreportProgress* progress = nullptr);

// Lays the job out on PDF pages with Qt's text layout (searchable text, the pictures as
// vectors, a table row never split between pages, the page numbers at the foot) and paints it
// page by page. Progress: step(Layout, 0, 0) before the text is read (work goes on, no count
// yet), step(Layout, part, parts) before each part of the text is laid out and (Layout, parts,
// parts) after the last, then step(Pages, page, pages) after each page, the first time (Pages,
// 0, pages) before the first. Cancel is seen at each of them. Empty on success, else why not
// ("Cancelled." when progress cancelled). The file is replaced only by a complete one; a
// cancelled or failed one leaves nothing. Any one thread, while a Qt GUI application object
// exists: every Qt object it uses is made here.
std::string printReportPdf(const TreportPdfJob& job, TreportProgress* progress = nullptr);

// prepareReportPdf then printReportPdf on the calling thread. A program without a window
// (z70cli) makes the Qt GUI application object first with qtTextSession.
std::string writeReportPdf(const TsiteReport& report, TreportLayout layout, TpaperSize paper,
                           const std::string& path, TreportProgress* progress = nullptr);

// For a program without a window: the GUI application object the text layout needs, on the
// off-screen platform unless QT_QPA_PLATFORM names another. Lives until the program ends.
void qtTextSession();

}  // namespace z70
