#include "app/HistoryWindowView.h"

#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/HistoryWindow.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

namespace {
// The shortest time range a zoom reaches: a few polls.
constexpr double kMinRangeMs = 10 * 1000.0;
// Up to this many points shown, a line marks each of them.
constexpr qsizetype kMarkedPoints = 60;
}  // namespace

HistoryPlot::HistoryPlot(const QString& title, const QString& unit, QWidget* parent)
    : QChartView(parent), timeAxis_(new QDateTimeAxis), valueAxis_(new QValueAxis) {
  auto* c = new QChart;
  c->setTitle(title);
  c->legend()->hide();
  c->setMargins(QMargins(2, 2, 2, 2));
  timeAxis_->setTickCount(6);
  valueAxis_->setTitleText(unit);
  valueAxis_->setLabelFormat(unit == "V" ? "%.1f" : "%.0f");
  c->addAxis(timeAxis_, Qt::AlignBottom);
  c->addAxis(valueAxis_, Qt::AlignLeft);
  setChart(c);
  setRenderHint(QPainter::Antialiasing, false);
  setMinimumHeight(150);
}

HistoryPlot::Line& HistoryPlot::line(int key, const QString& label) {
  auto it = lines_.find(key);
  if (it != lines_.end()) return it->second;
  // Twelve colours a reader can tell apart; the toolkit's own theme repeats after five.
  static const QColor kColours[] = {
      QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
      QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
      QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
      QColor(0x17, 0xbe, 0xcf), QColor(0x00, 0x00, 0x80), QColor(0x80, 0x80, 0x00)};
  const size_t index = lines_.size();
  Line& l = lines_[key];
  l.series = new QLineSeries;
  l.series->setName(label);
  l.series->setColor(kColours[index % std::size(kColours)]);
  chart()->addSeries(l.series);
  l.series->attachAxis(timeAxis_);
  l.series->attachAxis(valueAxis_);
  // Resting the pointer on a line names its radio and the value there, for plots with many.
  QLineSeries* series = l.series;
  QObject::connect(
      series, &QLineSeries::hovered, this, [this, series](const QPointF& point, bool state) {
        if (!state) return QToolTip::hideText();
        const QString when =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(point.x())).toString("hh:mm:ss");
        QToolTip::showText(QCursor::pos(),
                           QString("%1\n%2  %3 %4")
                               .arg(series->name(), when)
                               .arg(point.y(), 0, 'f', 1)
                               .arg(valueAxis_->titleText()),
                           this);
      });
  return l;
}

void HistoryPlot::append(int key, const QString& label,
                         const std::vector<z70::TplotPoint>& points) {
  Line& l = line(key, label);
  l.points.insert(l.points.end(), points.begin(), points.end());
}

void HistoryPlot::appendMisses(const std::vector<double>& timesMs) {
  if (timesMs.empty()) return;
  if (!missSeries_) {
    missSeries_ = new QScatterSeries;
    missSeries_->setName("No answer");
    missSeries_->setColor(QColor(0xD0, 0x30, 0x30));
    missSeries_->setBorderColor(QColor(0xD0, 0x30, 0x30));
    missSeries_->setMarkerSize(7);
    chart()->addSeries(missSeries_);
    missSeries_->attachAxis(timeAxis_);
    missSeries_->attachAxis(valueAxis_);
  }
  misses_.insert(misses_.end(), timesMs.begin(), timesMs.end());
}

void HistoryPlot::dropBefore(double timeMs) {
  // Points come in time order: the old ones are at the front.
  for (auto& [key, l] : lines_) {
    const auto kept =
        std::partition_point(l.points.begin(), l.points.end(),
                             [&](const z70::TplotPoint& p) { return p.timeMs < timeMs; });
    l.points.erase(l.points.begin(), kept);
  }
  misses_.erase(misses_.begin(), std::partition_point(misses_.begin(), misses_.end(),
                                                      [&](double t) { return t < timeMs; }));
}

void HistoryPlot::clearPoints() {
  chart()->removeAllSeries();
  lines_.clear();
  missSeries_ = nullptr;
  misses_.clear();
  drawn_ = 0;
}

std::pair<double, double> HistoryPlot::span() const {
  double first = 0;
  double last = 0;
  bool any = false;
  for (const auto& [key, l] : lines_) {
    if (l.points.empty()) continue;
    first = any ? std::min(first, l.points.front().timeMs) : l.points.front().timeMs;
    last = any ? std::max(last, l.points.back().timeMs) : l.points.back().timeMs;
    any = true;
  }
  if (!misses_.empty()) {
    first = any ? std::min(first, misses_.front()) : misses_.front();
    last = any ? std::max(last, misses_.back()) : misses_.back();
  }
  return {first, last};
}

void HistoryPlot::showRange(double fromMs, double toMs) {
  if (toMs - fromMs < kMinRangeMs) {
    const double mid = (fromMs + toMs) / 2;
    fromMs = mid - kMinRangeMs / 2;
    toMs = mid + kMinRangeMs / 2;
  }
  from_ = fromMs;
  to_ = toMs;
  const int columns = std::max(1, static_cast<int>(chart()->plotArea().width()));
  double low = 0;
  double high = 0;
  bool any = false;
  drawn_ = 0;
  std::vector<QList<QPointF>> shownPoints;
  for (auto& [key, l] : lines_) {
    const std::vector<z70::TplotPoint> shown = z70::decimate(l.points, fromMs, toMs, columns);
    QList<QPointF>& qpoints = shownPoints.emplace_back();
    qpoints.reserve(static_cast<qsizetype>(shown.size()));
    for (const z70::TplotPoint& p : shown) {
      qpoints.append(QPointF(p.timeMs, p.value));
      if (p.timeMs < fromMs || p.timeMs > toMs) continue;
      low = any ? std::min(low, p.value) : p.value;
      high = any ? std::max(high, p.value) : p.value;
      any = true;
    }
    drawn_ += shown.size();
    // Every axis change below lays out the lines again: with no points that costs nothing.
    l.series->clear();
  }
  if (missSeries_) missSeries_->clear();
  // The axis draws no labels until its format was changed once after it joined the chart, so
  // the constructor leaves the toolkit's format for this first change.
  const QString format = toMs - fromMs > 20 * 3600 * 1000.0 ? "dd.MM hh:mm" : "hh:mm:ss";
  if (timeAxis_->format() != format) timeAxis_->setFormat(format);
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(fromMs)),
                      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(toMs)));
  if (!any) {
    low = 0;
    high = 1;
  }
  const double margin = std::max(0.5, (high - low) * 0.1);
  valueAxis_->setRange(std::floor(low - margin), std::ceil(high + margin));
  // Round ticks ("-90, -88, -86"), not the range's fifths.
  valueAxis_->applyNiceNumbers();
  const double bottom = valueAxis_->min();
  size_t line = 0;
  for (auto& [key, l] : lines_) {
    // A line of a few polls (a radio's first cycle) shows its points: one alone draws no line.
    l.series->setPointsVisible(shownPoints[line].size() <= kMarkedPoints);
    l.series->replace(shownPoints[line++]);
  }
  if (missSeries_) {
    // At most one mark per pixel column: a night of silence is a red bar, not thousands of dots.
    QList<QPointF> marks;
    const double perColumn = (toMs - fromMs) / columns;
    double lastColumn = -1;
    for (double t : misses_) {
      if (t < fromMs || t > toMs) continue;
      const double column = std::floor((t - fromMs) / perColumn);
      if (column == lastColumn) continue;
      lastColumn = column;
      marks.append(QPointF(t, bottom));
    }
    drawn_ += static_cast<size_t>(marks.size());
    missSeries_->replace(marks);
  }
}

size_t HistoryPlot::pointCount() const {
  size_t n = 0;
  for (const auto& [key, l] : lines_) n += l.points.size();
  return n;
}

bool HistoryPlot::legendShown() const {
  return chart()->legend()->isVisible();
}

void HistoryPlot::setLegendShown(bool shown) {
  chart()->legend()->setVisible(shown);
  chart()->legend()->setAlignment(Qt::AlignRight);
}

double HistoryPlot::timeAt(double x) const {
  const QRectF area = chart()->plotArea();
  if (area.width() <= 0) return from_;
  return from_ + (x - area.left()) / area.width() * (to_ - from_);
}

void HistoryPlot::wheelEvent(QWheelEvent* event) {
  const double at = timeAt(event->position().x());
  const double factor = event->angleDelta().y() > 0 ? 0.8 : 1.25;
  const double from = at - (at - from_) * factor;
  const double to = at + (to_ - at) * factor;
  if (onUserRange) onUserRange(from, to);
  event->accept();
}

void HistoryPlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QChartView::mousePressEvent(event);
  dragging_ = true;
  dragX_ = event->position().x();
  setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void HistoryPlot::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QChartView::mouseMoveEvent(event);
  const double shift = timeAt(dragX_) - timeAt(event->position().x());
  dragX_ = event->position().x();
  if (onUserRange && shift != 0) onUserRange(from_ + shift, to_ + shift);
  event->accept();
}

void HistoryPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) return QChartView::mouseReleaseEvent(event);
  dragging_ = false;
  unsetCursor();
  event->accept();
}

void HistoryPlot::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  // The thinning depends on the width.
  if (to_ > from_) showRange(from_, to_);
}

HistoryWindowView::HistoryWindowView(z70::ThistoryWindow& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(toQ(form.name()));
  auto* layout = new QVBoxLayout(this);
  if (form.kind() == z70::ThistoryWindow::Kind::Radio) {
    plots_ = {new HistoryPlot("RSSI", "dBm", this), new HistoryPlot("Supply Voltage", "V", this),
              new HistoryPlot(QString::fromUtf8("Temperature"), QString::fromUtf8("°C"), this)};
  } else {
    plots_ = {new HistoryPlot("RSSI of every radio", "dBm", this)};
  }
  for (HistoryPlot* p : plots_) {
    layout->addWidget(p, 1);
    p->onUserRange = [this](double from, double to) {
      following_ = false;
      applyRange(from, to);
    };
  }
  auto* buttons = new QHBoxLayout;
  auto* hint = new QLabel(this);
  auto* live = new QPushButton("Follow &Live", this);
  buttons->addWidget(hint, 1);
  buttons->addWidget(live);
  layout->addLayout(buttons);
  status_ = hint;
  follow_ = live;
  QObject::connect(live, &QPushButton::clicked, this, [this] {
    following_ = true;
    follow();
  });
  form.setPollsObserver([this] { takeNewPolls(); });
  form.setRestartObserver([this] { restart(); });
  resize(form.width(), form.height());
  bindForm(form, this);
}

void HistoryWindowView::restart() {
  for (HistoryPlot* p : plots_) p->clearPoints();
  seen_ = form_.health().history().appendedCount() - form_.health().history().size();
  following_ = true;
  takeNewPolls();
}

void HistoryWindowView::takeNewPolls() {
  const z70::TpollHistory& history = form_.health().history();
  const uint64_t fresh = std::min<uint64_t>(history.appendedCount() - seen_, history.size());
  seen_ = history.appendedCount();
  const bool oneRadio = form_.kind() == z70::ThistoryWindow::Kind::Radio;
  const z70::Treading readings[] = {z70::Treading::Rssi, z70::Treading::Volts,
                                    z70::Treading::Celsius};
  // New points per plot and radio; a radio's unanswered polls are marked on its RSSI plot.
  std::map<int, std::vector<z70::TplotPoint>> points[3];
  std::vector<double> misses;
  for (size_t i = history.size() - static_cast<size_t>(fresh); i < history.size(); ++i) {
    const z70::ThistorySample& s = history.at(i);
    if (oneRadio && s.radioId != form_.radioId()) continue;
    if (oneRadio && !s.answered) misses.push_back(static_cast<double>(s.timeMs));
    for (size_t p = 0; p < plots_.size(); ++p)
      if (const auto v = z70::readingOf(s, readings[p]))
        points[p][s.radioId].push_back({static_cast<double>(s.timeMs), *v});
  }
  for (size_t p = 0; p < plots_.size(); ++p)
    for (const auto& [id, pts] : points[p]) plots_[p]->append(id, toQ(form_.labelOf(id)), pts);
  plots_[0]->appendMisses(misses);
  // What the ring has dropped goes from the plots too, so a run of days keeps a bounded window.
  if (history.size() > 0)
    for (HistoryPlot* p : plots_) p->dropBefore(static_cast<double>(history.at(0).timeMs));
  if (!oneRadio) plots_[0]->setLegendShown(form_.names().size() <= 16);
  showStatus();
  if (following_) {
    follow();
  } else {
    applyRange(plots_[0]->fromMs(), plots_[0]->toMs());
  }
}

void HistoryWindowView::showStatus() {
  QString text;
  if (form_.kind() == z70::ThistoryWindow::Kind::Radio) {
    const z70::TradioStats* s = form_.health().stats(form_.radioId());
    if (!s) {
      text = "Not polled in this run yet.";
    } else {
      text = QString("%1 polls, %2 answered (%3 %)")
                 .arg(s->attempted)
                 .arg(s->answered)
                 .arg(s->successPercent(), 0, 'f', s->answered == s->attempted ? 0 : 1);
      if (s->answered > 0)
        text += QString(", response %1 ms (mean %2, max %3)")
                    .arg(s->lastResponseMs)
                    .arg(s->meanResponseMs())
                    .arg(s->maxResponseMs);
      if (s->missedInRow > 0) text += QString(", %1 missed in a row").arg(s->missedInRow);
    }
  } else {
    text = QString("%1 radios, the last %2 minutes")
               .arg(form_.health().allStats().size())
               .arg(static_cast<int>(kStripMs / 60000));
  }
  status_->setText(text + QString::fromUtf8("   ·   Wheel: zoom, drag: pan"));
}

void HistoryWindowView::follow() {
  double first = 0;
  double last = 0;
  for (HistoryPlot* p : plots_) {
    const auto [f, l] = p->span();
    if (l == 0) continue;
    first = first == 0 ? f : std::min(first, f);
    last = std::max(last, l);
  }
  if (last == 0) return applyRange(0, 60 * 1000.0);
  if (form_.kind() == z70::ThistoryWindow::Kind::Overview) first = std::max(first, last - kStripMs);
  applyRange(first, last);
}

void HistoryWindowView::applyRange(double fromMs, double toMs) {
  for (HistoryPlot* p : plots_) p->showRange(fromMs, toMs);
}

}  // namespace z70::qt
