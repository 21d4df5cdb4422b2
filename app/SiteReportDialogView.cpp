#include "app/SiteReportDialogView.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/qt/Binders.h"
#include "report/ReportPdf.h"

namespace z70::qt {

namespace {

// Carries the layout's and the pages' progress from the thread that makes the PDF to the window:
// each step is posted to the UI thread (the painter never waits on the window), and the
// window's Cancel comes back as a flag the painter reads between parts of the layout and
// between pages. Made and read on the UI thread, but step() runs on the painter's.
class PostedProgress : public z70::TreportProgress {
 public:
  PostedProgress(QObject& uiContext, z70::TreportProgress* window)
      : context_(uiContext), window_(window) {}

  bool step(z70::TreportStage stage, size_t done, size_t total) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      newest_ = {stage, done, total};
    }
    // One post at a time carries the newest page; a painter faster than the window posts no
    // queue of stale steps.
    if (!posted_.exchange(true))
      QMetaObject::invokeMethod(
          &context_, [this] { show(); }, Qt::QueuedConnection);
    return !cancelled_;
  }

 private:
  // UI thread. The window's step handles events; a step posted meanwhile waits for the next.
  void show() {
    posted_ = false;
    if (showing_ || !window_) return;
    showing_ = true;
    Step shown;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shown = newest_;
    }
    if (!window_->step(shown.stage, shown.done, shown.total)) cancelled_ = true;
    showing_ = false;
  }

  QObject& context_;
  z70::TreportProgress* window_;
  struct Step {
    z70::TreportStage stage = z70::TreportStage::Layout;
    size_t done = 0;
    size_t total = 0;
  };
  std::mutex mutex_;
  Step newest_;  // the painter's latest step, taken whole
  std::atomic<bool> posted_{false};
  std::atomic<bool> cancelled_{false};
  bool showing_ = false;
};

}  // namespace

SiteReportDialogView::SiteReportDialogView(z70::TsiteReportDialog& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()), form_(form) {
  setObjectName(toQ(form.name()));
  newLabel(form.noteLabel, this);
  newEdit(form.note, this);
  newRadioGroup(form.format, this);
  newRadioGroup(form.layout, this);
  newLabel(form.historyText, this)->setWordWrap(true);
  auto* bar = new QProgressBar(this);
  bindProgressBar(form.progress, bar);
  auto* ok = newButton(form.write, this);
  ok->setDefault(form.write.isDefault);
  newButton(form.cancel, this);
  resize(form.width(), form.height());
  centreOnScreen(this);
  bindForm(form, this);
  form.setPdfWriter(this);
}

SiteReportDialogView::~SiteReportDialogView() {
  form_.setPdfWriter(nullptr);
}

std::string SiteReportDialogView::writePdf(const z70::TsiteReport& report,
                                           z70::TreportLayout layout, const std::string& path,
                                           z70::TreportProgress* progress) {
  // The HTML is made here, between the window's events; the layout and the painting of the
  // pages, the long part, on a thread of their own with nothing but the job's values, while the
  // window goes on with its events until the last page is posted back.
  std::optional<z70::TreportPdfJob> job =
      prepareReportPdf(report, layout, paperForLocale(), path, progress);
  if (!job) return "Cancelled.";
  QObject context;
  QEventLoop loop;
  PostedProgress pages(context, progress);
  bool finished = false;
  std::string problem;
  // A QThread: the text layout starts timers, which want a thread with an event dispatcher.
  std::unique_ptr<QThread> painter(
      QThread::create([&context, &loop, &pages, &finished, &problem, job = std::move(*job)] {
        std::string result = printReportPdf(job, &pages);
        QMetaObject::invokeMethod(
            &context,
            [&loop, &finished, &problem, result = std::move(result)] {
              problem = result;
              finished = true;
              loop.quit();
            },
            Qt::QueuedConnection);
      }));
  painter->start();
  if (!finished) loop.exec();
  painter->wait();
  return problem;
}

}  // namespace z70::qt
