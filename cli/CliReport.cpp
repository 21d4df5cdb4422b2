/*
 * Builds a site report from a project file and an optional history CSV, then writes it as HTML,
 * PDF or both. Everything is read and built before the first output, so bad input returns
 * kExitUsage with no report file written. A failed output only sets the status, and the other
 * format is still tried.
 */
#include "cli/CliReport.h"

#include <chrono>
#include <filesystem>
#include <ostream>

#include "app/ProgramVersion.h"
#include "cli/ExitCodes.h"
#include "report/HistoryReader.h"
#include "report/ReportPdf.h"

namespace z70::cli {

int report(TcliContext& ctx, const TreportRequest& request) {
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined gives false instead of an
  // exception, and ends in the same message.
  if (!std::filesystem::is_regular_file(request.projectFile, ec)) {
    ctx.err << "z70cli: " << request.projectFile << ": no such project file\n";
    return kExitUsage;
  }
  ThistoryRead history;
  if (!request.historyCsv.empty()) {
    history = readHistoryCsvFile(request.historyCsv);
    if (!history.problem.empty()) {
      ctx.err << "z70cli: " << history.problem << '\n';
      return kExitUsage;
    }
    if (history.skippedRows > 0)
      ctx.err << "z70cli: " << request.historyCsv << ": " << history.skippedRows
              << " rows are no polls and were skipped\n";
  }

  TreportInput input;
  input.projectFile = request.projectFile;
  input.names = ctx.names;
  input.note = request.note;
  input.programVersion = std::string(programVersion());
  const auto now = std::chrono::system_clock::now();
  input.date = localDateTime(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  // Null means no history was asked for, which differs from a history without samples. The pointer
  // refers to the local above, which must outlive the build.
  input.history = request.historyCsv.empty() ? nullptr : &history.samples;
  input.historySkippedRows = history.skippedRows;
  const TreportBuild built = buildSiteReport(input);
  if (!built.report) {
    ctx.err << "z70cli: " << built.problem << '\n';
    return kExitUsage;
  }

  int rc = kExitOk;
  if (!request.htmlFile.empty()) {
    const auto html = reportHtml(*built.report, request.layout);
    // Without HTML from the layout step no file is written, and the fixed text is reported like a
    // write problem.
    const std::string problem = html ? writeReportHtml(*html, request.htmlFile) : "Cancelled.";
    if (!problem.empty()) {
      ctx.err << "z70cli: " << problem << '\n';
      rc = kExitUsage;
    }
  }
  if (!request.pdfFile.empty()) {
#ifdef Z70_REPORT_PDF
    qtTextSession();
    // Paper the request leaves open is chosen by the locale.
    const std::string problem = writeReportPdf(
        *built.report, request.layout, request.paper.value_or(paperForLocale()), request.pdfFile);
    if (!problem.empty()) {
      ctx.err << "z70cli: " << problem << '\n';
      rc = kExitUsage;
    }
#else
    ctx.err << "z70cli: this build writes no PDF (it was built without Qt); use --html\n";
    rc = kExitUsage;
#endif
  }
  return rc;
}

}  // namespace z70::cli
