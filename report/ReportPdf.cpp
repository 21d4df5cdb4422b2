#include "report/ReportPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <cstdlib>
#include <memory>
#include <vector>

// The screen resolution Qt's text layout takes as its own units (96 without a screen).
Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

namespace z70 {

namespace {

constexpr int kSvgObject = QTextFormat::UserObject + 1;
constexpr int kSvgIndex = QTextFormat::UserProperty + 1;
constexpr const char* kSvgScheme = "z70svg:";

// Keeps the report's pictures and puts a reference to each into the page's text.
class SvgStore : public TsvgEmbed {
 public:
  std::string embed(std::string svg, int width, int height) override {
    svgs_.push_back(std::move(svg));
    return "<img src=\"" + std::string(kSvgScheme) + std::to_string(svgs_.size() - 1) +
           "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"/>";
  }
  std::vector<std::string> take() { return std::move(svgs_); }

 private:
  std::vector<std::string> svgs_;
};

// Draws a kept picture into the text as vectors: the PDF gets lines and text, not pixels.
class SvgObject : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  explicit SvgObject(const std::vector<std::string>& svgs) {
    for (const auto& s : svgs)
      renderers_.push_back(std::make_unique<QSvgRenderer>(QByteArray::fromStdString(s)));
  }

  QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
    const QSvgRenderer* r = renderer(format);
    if (!r) return {};
    // The pictures are drawn for 96 pixels an inch; the layout works in its device's units.
    const QPaintDevice* device = doc->documentLayout()->paintDevice();
    const double scale = device ? device->logicalDpiX() / 96.0 : 1.0;
    return QSizeF(r->defaultSize()) * scale;
  }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                  const QTextFormat& format) override {
    if (QSvgRenderer* r = renderer(format)) r->render(painter, rect);
  }

 private:
  QSvgRenderer* renderer(const QTextFormat& format) const {
    const int i = format.intProperty(kSvgIndex);
    return i >= 0 && i < static_cast<int>(renderers_.size())
               ? renderers_[static_cast<size_t>(i)].get()
               : nullptr;
  }

  std::vector<std::unique_ptr<QSvgRenderer>> renderers_;
};

// The image references the HTML left become the vector objects.
void placeSvgObjects(QTextDocument& doc) {
  QTextCursor cursor(&doc);
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().isImageFormat()) continue;
      const QString name = f.charFormat().toImageFormat().name();
      if (!name.startsWith(QLatin1String(kSvgScheme))) continue;
      QTextCharFormat object;
      object.setObjectType(kSvgObject);
      object.setProperty(kSvgIndex, name.mid(static_cast<int>(strlen(kSvgScheme))).toInt());
      cursor.setPosition(f.position());
      cursor.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(object);
    }
  }
}

// Lays the text out part by part of its top level (a heading, a paragraph, a whole table): Qt
// lays a document out lazily as far as it is asked for, so the progress is told and Cancel seen
// between two parts rather than once after the whole text. False when cancelled.
bool layOut(QTextDocument& doc, TreportProgress* progress) {
  std::vector<QTextBlock> ends;
  for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
    if (QTextFrame* frame = it.currentFrame())
      ends.push_back(doc.findBlock(frame->lastPosition()));
    else
      ends.push_back(it.currentBlock());
  }
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  for (size_t i = 0; i < ends.size(); ++i) {
    if (progress && !progress->step(TreportStage::Layout, i, ends.size())) return false;
    layout->blockBoundingRect(ends[i]);
  }
  return !progress || progress->step(TreportStage::Layout, ends.size(), ends.size());
}

// One page of the laid-out text: the page's slice of the text, clipped to it, and its number.
void printPage(QPainter& painter, const QTextDocument& doc, int page, const QRectF& body,
               const QPointF& pageNumberPos) {
  painter.save();
  painter.translate(body.left(), body.top() - (page - 1) * body.height());
  const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
  QAbstractTextDocumentLayout::PaintContext ctx;
  painter.setClipRect(view);
  ctx.clip = view;
  ctx.palette.setColor(QPalette::Text, Qt::black);  // black on paper whatever the desktop's colours
  doc.documentLayout()->draw(&painter, ctx);
  painter.setClipping(false);
  painter.setFont(doc.defaultFont());
  const QString number = QString::number(page);
  painter.drawText(qRound(pageNumberPos.x() - painter.fontMetrics().horizontalAdvance(number)),
                   qRound(pageNumberPos.y() + view.top()), number);
  painter.restore();
}

}  // namespace

TpaperSize paperForLocale(const std::string& localeName) {
  const QLocale locale =
      localeName.empty() ? QLocale::system() : QLocale(QString::fromStdString(localeName));
  return locale.measurementSystem() == QLocale::ImperialUSSystem ? TpaperSize::Letter
                                                                 : TpaperSize::A4;
}

void qtTextSession() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "z70cli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

std::optional<TreportPdfJob> prepareReportPdf(const TsiteReport& report, TreportLayout layout,
                                              TpaperSize paper, const std::string& path,
                                              TreportProgress* progress) {
  SvgStore store;
  std::optional<std::string> html = reportHtml(report, layout, &store, progress);
  if (!html) return std::nullopt;
  TreportPdfJob job;
  job.html = std::move(*html);
  job.svgs = store.take();
  job.title = report.brand + " Site Report: " + report.projectName;
  job.creator = report.brand + " " + report.version;
  job.paper = paper;
  job.path = path;
  return job;
}

std::string printReportPdf(const TreportPdfJob& job, TreportProgress* progress) {
  const QString target = QString::fromStdString(job.path);
  const QString temp = target + QStringLiteral(".tmp");
  bool cancelled = false;
  bool complete = false;
  {
    QPdfWriter writer(temp);
    writer.setTitle(QString::fromStdString(job.title));
    writer.setCreator(QString::fromStdString(job.creator));
    writer.setResolution(300);
    writer.setPageSize(
        QPageSize(job.paper == TpaperSize::Letter ? QPageSize::Letter : QPageSize::A4));
    // The pages are laid out as Qt prints a text without pages of its own: 2 mm kept clear by the
    // printer, 2 cm of margin round the text, the page number at the foot on the right.
    writer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QPainter painter(&writer);
    // The text is read in one go, which no Cancel can stop; the layout after it goes by parts.
    cancelled = progress && !progress->step(TreportStage::Layout, 0, 0);
    if (painter.isActive() && !cancelled) {
      QTextDocument doc;
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPointSizeF(9);
      doc.setDefaultFont(font);
      SvgObject pictures(job.svgs);
      doc.documentLayout()->registerHandler(kSvgObject, &pictures);
      doc.setHtml(QString::fromStdString(job.html));
      placeSvgObjects(doc);
      doc.documentLayout()->setPaintDevice(&writer);

      const int sourceDpiX = qt_defaultDpiX();
      const int sourceDpiY = qt_defaultDpiY();
      const int horizontalMargin = int((2 / 2.54) * sourceDpiX);
      const int verticalMargin = int((2 / 2.54) * sourceDpiY);
      QTextFrameFormat frame = doc.rootFrame()->frameFormat();
      frame.setLeftMargin(horizontalMargin);
      frame.setRightMargin(horizontalMargin);
      frame.setTopMargin(verticalMargin);
      frame.setBottomMargin(verticalMargin);
      doc.rootFrame()->setFrameFormat(frame);
      const QRectF body(0, 0, writer.width(), writer.height());
      const qreal dpiScaleX = qreal(writer.logicalDpiX()) / sourceDpiX;
      const qreal dpiScaleY = qreal(writer.logicalDpiY()) / sourceDpiY;
      const QPointF pageNumberPos(body.width() - horizontalMargin * dpiScaleX,
                                  body.height() - verticalMargin * dpiScaleY +
                                      QFontMetrics(doc.defaultFont(), &writer).ascent() +
                                      5 * writer.logicalDpiY() / 72.0);
      doc.setPageSize(body.size());
      cancelled = !layOut(doc, progress);

      // Page by page, so the one painting can report each page and stop between two.
      const int pages = cancelled ? 0 : doc.pageCount();
      cancelled = cancelled ||
                  (progress && !progress->step(TreportStage::Pages, 0, static_cast<size_t>(pages)));
      for (int page = 1; !cancelled && page <= pages; ++page) {
        if (page > 1 && !writer.newPage()) break;
        printPage(painter, doc, page, body, pageNumberPos);
        complete = page == pages;
        cancelled = progress && !progress->step(TreportStage::Pages, static_cast<size_t>(page),
                                                static_cast<size_t>(pages));
      }
    }
  }
  QFile written(temp);
  if (cancelled) {
    written.remove();
    return "Cancelled.";
  }
  if (!complete || !written.exists() || written.size() == 0) {
    written.remove();
    return "Cannot write " + job.path + ": the PDF could not be made there.";
  }
  QFile::remove(target);
  if (!written.rename(target)) {
    const std::string why = written.errorString().toStdString();
    written.remove();
    return "Cannot write " + job.path + ": " + why + ".";
  }
  return {};
}

std::string writeReportPdf(const TsiteReport& report, TreportLayout layout, TpaperSize paper,
                           const std::string& path, TreportProgress* progress) {
  const std::optional<TreportPdfJob> job = prepareReportPdf(report, layout, paper, path, progress);
  if (!job) return "Cancelled.";
  return printReportPdf(*job, progress);
}

}  // namespace z70

#include "ReportPdf.moc"
