// iconrender: renders an SVG picture to a square PNG of a given size, for the icon theme.
//   iconrender IN.svg SIZE OUT.png
// Runs at build time on the build machine, without a display.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace {

// The offscreen platform's complaint about a missing runtime folder is noise in a build log.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
  std::fprintf(stderr, "iconrender: %s\n", qPrintable(text));
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: iconrender IN.svg SIZE OUT.png\n");
    return 2;
  }
  // Text in a picture needs the font database, which needs an application; no display is used.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quietMessages);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);

  bool sizeOk = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&sizeOk);
  if (!sizeOk || size < 1 || size > 4096) {
    std::fprintf(stderr, "iconrender: bad size '%s'\n", argv[2]);
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "iconrender: cannot read the picture '%s'\n", argv[1]);
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
  }
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "iconrender: cannot write '%s'\n", argv[3]);
    return 1;
  }
  return 0;
}
