#pragma once

#include <optional>
#include <string>
#include <vector>

#include "health/HealthLimits.h"
#include "health/PollHistory.h"
#include "health/RunTree.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/UiDispatcher.h"
#include "project/ProjectNames.h"
#include "report/ReportHtml.h"
#include "report/SiteReport.h"

namespace z70 {

// Writes a report as PDF; the Qt side does it (the text layout is Qt's). Empty on success, else
// why not ("Cancelled." when progress cancelled). Called on the UI thread; progress is stepped
// there too, also while the pages are painted (on a thread of the writer's own).
class TreportPdfWriter {
 public:
  virtual ~TreportPdfWriter() = default;
  virtual std::string writePdf(const TsiteReport& report, TreportLayout layout,
                               const std::string& path, TreportProgress* progress) = 0;
};

// What a report is made of, taken when the command starts: the project file, the brand's names,
// the polls of the monitoring run (none: a report without a health part) and the tree of the
// last run that polled (none: the tree is drawn from the project).
struct TsiteReportSource {
  std::string projectFile;
  TprojectNames names;
  std::string programVersion;
  std::vector<ThistorySample> history;
  ThealthLimits limits;
  std::optional<TrunTree> runTree;
};

// "Site Report": the technician's note, PDF or HTML, a page per radio or one compact table;
// "Write..." asks for the file and writes it with progress, Cancel stops a report being written
// (and closes the dialog otherwise). UI thread only; the report's model and HTML are made on the
// UI thread, which keeps handling events between radios so the window stays live and Cancel is
// seen; the PDF writer lays out and paints the pages elsewhere and steps the progress here
// between parts of the layout and between pages, the bar saying which of the two goes on.
class TsiteReportDialog : public Form, private TreportProgress {
 public:
  TsiteReportDialog(Dialogs& dialogs, UiDispatcher& ui, const Clock& clock);

  void setPdfWriter(TreportPdfWriter* writer) { pdf_ = writer; }
  // Shows the dialog for a report of the source.
  void open(TsiteReportSource source);

  Label noteLabel{"noteLabel"};
  Edit note{"note"};
  RadioGroup format{"format"};  // "PDF", "HTML"
  RadioGroup layout{"layout"};  // "A page per radio", "One table of all radios"
  Label historyText{"historyText"};
  ProgressBar progress{"progress"};
  Button write{"write"};    // "&Write...": asks for the file, writes the report
  Button cancel{"cancel"};  // "Cancel": stops the writing, or closes

  bool writing() const { return writing_; }
  void writeClick();
  void cancelClick();

 private:
  bool step(TreportStage stage, size_t done, size_t total) override;
  // Why the report could not be written; empty when it was.
  std::string writeTo(const std::string& path);

  Dialogs& dialogs_;
  UiDispatcher& ui_;
  const Clock& clock_;
  TreportPdfWriter* pdf_ = nullptr;
  TsiteReportSource source_;
  bool writing_ = false;
  bool cancelled_ = false;
};

}  // namespace z70
