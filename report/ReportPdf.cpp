#include "report/ReportPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <cstdlib>
#include <memory>
#include <vector>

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
  const std::vector<std::string>& svgs() const { return svgs_; }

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

std::string writeReportPdf(const TsiteReport& report, TreportLayout layout, TpaperSize paper,
                           const std::string& path, TreportProgress* progress) {
  SvgStore store;
  const std::optional<std::string> html = reportHtml(report, layout, &store, progress);
  if (!html) return "Cancelled.";

  QTextDocument doc;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(9);
  doc.setDefaultFont(font);
  SvgObject pictures(store.svgs());
  doc.documentLayout()->registerHandler(kSvgObject, &pictures);
  doc.setHtml(QString::fromStdString(*html));
  placeSvgObjects(doc);
  if (progress && !progress->step(1, 2)) return "Cancelled.";

  const QString target = QString::fromStdString(path);
  const QString temp = target + QStringLiteral(".tmp");
  {
    QPdfWriter writer(temp);
    writer.setTitle(QString::fromStdString(report.brand + " Site Report: " + report.projectName));
    writer.setCreator(QString::fromStdString(report.brand + " " + report.version));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(paper == TpaperSize::Letter ? QPageSize::Letter : QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    doc.print(&writer);
  }
  QFile written(temp);
  if (!written.exists() || written.size() == 0) {
    written.remove();
    return "Cannot write " + path + ": the PDF could not be made there.";
  }
  QFile::remove(target);
  if (!written.rename(target)) {
    const std::string why = written.errorString().toStdString();
    written.remove();
    return "Cannot write " + path + ": " + why + ".";
  }
  if (progress) progress->step(2, 2);
  return {};
}

}  // namespace z70

#include "ReportPdf.moc"
