// The redraw of a history plot holding a day of polls at one a second (86,400 points): the
// thinning for the plot's width plus the chart's paint into an image, as one frame would cost.
// Once with every poll answered, once with a radio that drops out for three minutes in every
// six (its line drawn in a few hundred pieces). Runs offscreen; --png FILE saves the last frame
// of each to look at (FILE and FILE with "-misses" before its extension).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/HistoryWindowView.h"

namespace {

constexpr int kPoints = 86400;
constexpr double kStart = 1.7e12;

void measure(const char* what, const std::vector<z70::TplotPoint>& points,
             const std::vector<double>& gaps, const QString& png) {
  z70::qt::HistoryPlot plot("RSSI", "dBm");
  plot.resize(740, 180);
  plot.append(1, "Radio 001", points, gaps);
  plot.appendMisses(gaps);
  plot.show();
  QApplication::processEvents();

  QImage frame(plot.size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> ms;
  std::vector<double> updateMs;
  const int kFrames = 40;
  for (int f = 0; f < kFrames; ++f) {
    // Every frame a slightly different range, as a pan or zoom would ask for.
    const double from = kStart + f * 60000.0;
    const auto t0 = std::chrono::steady_clock::now();
    plot.showRange(from, kStart + kPoints * 1000.0);
    updateMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    frame.fill(Qt::white);
    QPainter painter(&frame);
    plot.render(&painter);
    painter.end();
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::sort(updateMs.begin(), updateMs.end());
  std::printf("plot of %zu points, %s, %dx%d px: %zu points drawn in %zu pieces\n",
              points.size(), what, plot.width(), plot.height(), plot.drawnPoints(),
              plot.piecesShown(1));
  std::printf("  redraw (thinning + paint)   median %.2f ms, max %.2f ms  (target 16 ms)\n",
              ms[ms.size() / 2], ms.back());
  std::printf("  of it the thinning and the series update: median %.2f ms\n",
              updateMs[updateMs.size() / 2]);
  if (!png.isEmpty()) frame.save(png);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString png;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--png") == 0) png = QString::fromLocal8Bit(argv[i + 1]);

  std::vector<z70::TplotPoint> points;
  points.reserve(kPoints);
  unsigned seed = 12345;
  const auto reading = [&](int i) {
    seed = seed * 1103515245u + 12345u;
    const double noise = static_cast<double>((seed >> 16) % 7) - 3.0;
    return -75.0 + 6.0 * std::sin(i / 3000.0) + noise;
  };
  for (int i = 0; i < kPoints; ++i) points.push_back({kStart + i * 1000.0, reading(i)});
  measure("every poll answered", points, {}, png);

  // Three minutes of silence in every six.
  std::vector<z70::TplotPoint> answered;
  std::vector<double> gaps;
  for (const z70::TplotPoint& p : points) {
    const int second = static_cast<int>((p.timeMs - kStart) / 1000.0);
    if (second % 360 >= 180)
      gaps.push_back(p.timeMs);
    else
      answered.push_back(p);
  }
  QString missesPng = png;
  if (!png.isEmpty()) {
    const qsizetype dot = png.lastIndexOf('.');
    missesPng = dot < 0 ? png + "-misses" : png.left(dot) + "-misses" + png.mid(dot);
  }
  measure("out 3 min in every 6", answered, gaps, missesPng);
  return 0;
}
