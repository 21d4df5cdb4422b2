// The redraw of a history plot holding a day of polls at one a second (86,400 points): the
// thinning for the plot's width plus the chart's paint into an image, as one frame would cost.
// Runs offscreen; --png FILE saves the last frame to look at.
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

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string png;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--png") == 0) png = argv[i + 1];

  constexpr int kPoints = 86400;
  const double start = 1.7e12;
  std::vector<z70::TplotPoint> points;
  points.reserve(kPoints);
  unsigned seed = 12345;
  for (int i = 0; i < kPoints; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double noise = static_cast<double>((seed >> 16) % 7) - 3.0;
    points.push_back({start + i * 1000.0, -75.0 + 6.0 * std::sin(i / 3000.0) + noise});
  }
  z70::qt::HistoryPlot plot("RSSI", "dBm");
  plot.resize(740, 180);
  plot.append(1, "Radio 001", points);
  plot.show();
  app.processEvents();

  QImage frame(plot.size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> ms;
  std::vector<double> updateMs;
  const int kFrames = 40;
  for (int f = 0; f < kFrames; ++f) {
    // Every frame a slightly different range, as a pan or zoom would ask for.
    const double from = start + f * 60000.0;
    const auto t0 = std::chrono::steady_clock::now();
    plot.showRange(from, start + kPoints * 1000.0);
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
  std::printf("plot of %d points, %dx%d px: %zu points drawn\n", kPoints, plot.width(),
              plot.height(), plot.drawnPoints());
  std::printf("  redraw (thinning + paint)   median %.2f ms, max %.2f ms  (target 16 ms)\n",
              ms[ms.size() / 2], ms.back());
  std::printf("  of it the thinning and the series update: median %.2f ms\n",
              updateMs[updateMs.size() / 2]);
  if (!png.empty()) frame.save(QString::fromStdString(png));
  return 0;
}
