#pragma once

#include <string>

#include "report/ReportHtml.h"
#include "report/SiteReport.h"

namespace z70 {

enum class TpaperSize { A4, Letter };

// Letter where the locale measures in US units, A4 everywhere else. localeName: a name such as
// "en_US.UTF-8"; empty takes the system's locale.
TpaperSize paperForLocale(const std::string& localeName = {});

// Lays the report out on PDF pages with Qt's text layout: searchable text, the pictures as
// vectors, a table row never split between pages, the page numbers at the foot. Needs a Qt GUI
// application object; a program without one (z70cli) makes one first with qtTextSession.
// Empty on success, else why not ("Cancelled." when progress cancelled). The file is replaced
// only by a complete one. The UI thread (of a program with a window) or the main thread.
std::string writeReportPdf(const TsiteReport& report, TreportLayout layout, TpaperSize paper,
                           const std::string& path, TreportProgress* progress = nullptr);

// For a program without a window: the GUI application object the text layout needs, on the
// off-screen platform unless QT_QPA_PLATFORM names another. Lives until the program ends.
void qtTextSession();

}  // namespace z70
