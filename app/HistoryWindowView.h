#pragma once

#include <QChartView>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "health/PlotSeries.h"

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

// One plot of readings against time. It keeps the points it was given that the history still
// holds and draws only what its width can show (decimate), so a day of polls redraws within a
// frame. The wheel zooms the time axis around the pointer, a drag pans it; the owner keeps
// several plots on one time range. UI thread.
class HistoryPlot : public QChartView {
 public:
  // title: the plot's heading; unit: its value axis's label.
  HistoryPlot(const QString& title, const QString& unit, QWidget* parent = nullptr);

  // A line per key (a radio); a new key gets a line named label.
  void append(int key, const QString& label, const std::vector<z70::TplotPoint>& points);
  // Polls that went unanswered, drawn as red marks along the bottom of the plot.
  void appendMisses(const std::vector<double>& timesMs);
  size_t missCount() const { return misses_.size(); }
  // Points and marks before this time go: the plot keeps no more than the history holds.
  void dropBefore(double timeMs);
  void clearPoints();
  // The time range shown, ms since the epoch; the lines are thinned for it and the value axis
  // fits what is in it.
  void showRange(double fromMs, double toMs);
  double fromMs() const { return from_; }
  double toMs() const { return to_; }
  // The first and last time of any point; empty plot: 0, 0.
  std::pair<double, double> span() const;
  size_t lineCount() const { return lines_.size(); }
  // Points kept, over every line.
  size_t pointCount() const;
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
  struct Line {
    QLineSeries* series = nullptr;
    std::vector<z70::TplotPoint> points;
  };
  double timeAt(double x) const;
  Line& line(int key, const QString& label);

  QScatterSeries* missSeries_ = nullptr;
  std::vector<double> misses_;
  QDateTimeAxis* timeAxis_;
  QValueAxis* valueAxis_;
  std::map<int, Line> lines_;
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
