#pragma once

#include <QChartView>
#include <QColor>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "health/PlotSeries.h"

class QGraphicsSimpleTextItem;
class QLineSeries;
class QScatterSeries;
class QDateTimeAxis;
class QValueAxis;
class QLabel;
class QPushButton;

namespace z70 {
class ThistoryWindow;
}

namespace z70::qt {

// One plot of readings against time. Its lines (z70::TplotLines) hold the points the history
// still holds; a frame of them says what the plot's width shows: the lines in pieces broken at
// polls without a reading, the value axis, the marks of unanswered polls and a line of text
// where there is nothing to draw. The wheel zooms the time axis around the pointer, a drag pans
// it; the owner keeps several plots on one time range. UI thread.
class HistoryPlot : public QChartView {
 public:
  // title: the plot's heading; unit: its value axis's label; noneAtAll: its text while it has
  // no reading at all.
  HistoryPlot(const QString& title, const QString& unit,
              const std::string& noneAtAll = z70::kNoReadingsForRadio, QWidget* parent = nullptr);

  // New polls of a line per key (a radio): its readings and the times of its polls that brought
  // none. A new key gets a line named label once it has a reading.
  void append(int key, const QString& label, const std::vector<z70::TplotPoint>& points,
              const std::vector<double>& gapsMs = {});
  // Polls that went unanswered, drawn as red marks along the bottom of the plot.
  void appendMisses(const std::vector<double>& timesMs);
  size_t missCount() const { return lines_.misses().size(); }
  // Points and marks before this time go: the plot keeps no more than the history holds.
  void dropBefore(double timeMs);
  void clearPoints();
  // The time range shown, ms since the epoch; the lines are thinned for it and the value axis
  // fits what is in it.
  void showRange(double fromMs, double toMs);
  double fromMs() const { return from_; }
  double toMs() const { return to_; }
  // The first and last time of any point; empty plot: 0, 0.
  std::pair<double, double> span() const { return lines_.span(); }
  size_t lineCount() const { return lines_.lines().size(); }
  // Points kept, over every line.
  size_t pointCount() const { return lines_.pointCount(); }
  // The pieces the line of a key is drawn in now (a poll without a reading ends one).
  size_t piecesShown(int key) const;
  // The text written across the plot; empty while it shows readings.
  QString message() const;
  bool legendShown() const;
  // Points drawn after the last showRange, over every line.
  size_t drawnPoints() const { return drawn_; }
  void setLegendShown(bool shown);
  // The user zoomed or panned to a range.
  std::function<void(double fromMs, double toMs)> onUserRange;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The series a key's line is drawn with: one per piece, the first named in the legend.
  struct Line {
    QString label;
    QColor colour;
    std::vector<QLineSeries*> pieces;
    size_t shown = 0;
  };
  double timeAt(double x) const;
  Line& line(int key, const QString& label);
  QLineSeries* addPiece(Line& l);
  void placeMessage();

  z70::TplotLines lines_;
  QScatterSeries* missSeries_ = nullptr;
  QGraphicsSimpleTextItem* message_ = nullptr;
  QDateTimeAxis* timeAxis_;
  QValueAxis* valueAxis_;
  std::map<int, Line> series_;
  double from_ = 0;
  double to_ = 0;
  size_t drawn_ = 0;
  bool dragging_ = false;
  double dragX_ = 0;
};

// The history window of one radio (RSSI, supply voltage, temperature stacked on one time range)
// or the overview strip chart of every radio's RSSI. It follows the newest poll until the user
// zooms or pans; "Follow Live" goes back to that. UI thread.
class HistoryWindowView : public QWidget {
 public:
  explicit HistoryWindowView(z70::ThistoryWindow& form, QWidget* parent = nullptr);

  const std::vector<HistoryPlot*>& plots() const { return plots_; }
  bool following() const { return following_; }
  // "Follow Live": back to the newest polls.
  QPushButton* followButton() const { return follow_; }

  // The overview shows this stretch of time back from the newest poll while it follows.
  static constexpr double kStripMs = 30 * 60 * 1000.0;

 private:
  void restart();
  void takeNewPolls();
  void applyRange(double fromMs, double toMs);
  void follow();
  void showStatus();

  z70::ThistoryWindow& form_;
  std::vector<HistoryPlot*> plots_;
  uint64_t seen_ = 0;
  bool following_ = true;
  QLabel* status_ = nullptr;
  QPushButton* follow_ = nullptr;
};

}  // namespace z70::qt
