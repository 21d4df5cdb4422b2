#pragma once

#include <optional>
#include <string>

#include "cli/Commands.h"
#include "report/ReportHtml.h"
#include "report/ReportPdf.h"  // the paper sizes; the writer itself needs Qt

namespace z70 {

// What `z70cli report` is asked for.
struct TreportRequest {
  std::string projectFile;
  std::string historyCsv;  // the poll CSV appended while monitoring; empty: no health part
  std::string pdfFile;     // at least one of the two outputs
  std::string htmlFile;
  std::string note;
  TreportLayout layout = TreportLayout::PerRadioPages;
  std::optional<TpaperSize> paper;  // none: by the locale
};

namespace cli {
// Writes the site report of a project (and its poll history) as PDF and/or HTML. The PDF is laid
// out with Qt's text layout on the off-screen platform: no display is needed.
int report(TcliContext& ctx, const TreportRequest& request);
}  // namespace cli

}  // namespace z70
