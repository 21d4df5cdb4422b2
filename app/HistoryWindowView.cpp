/*
 * Draws the monitoring history as Qt charts that share one time range. The view copies new samples
 * from the history ring into the plots, then either follows the newest data or keeps the range the
 * user chose. A plot only stores what it is given; showRange() does the drawing, asking for a
 * frame thinned to the plot's width and filling the chart's series from it. Zooming and panning go
 * the other way: a plot reports the wanted range through onUserRange, and the view applies it to
 * its plots together.
 */
#include "app/HistoryWindowView.h"

#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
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
constexpr size_t kMarkedPoints = 60;
// The overview's text while no radio gave an RSSI reading.
constexpr const char* kNoReadingsFromAnyRadio = "No readings from any radio";
}  // namespace

// The chart owns the axes once they are added, and the view owns the chart after setChart(). The
// message is a child item of the chart, raised above the lines, and is centred again whenever the
// plot area changes because its position is in chart coordinates.
HistoryPlot::HistoryPlot(const QString& title, const QString& unit, const std::string& noneAtAll,
                         QWidget* parent)
    : QChartView(parent),
      lines_(noneAtAll),
      timeAxis_(new QDateTimeAxis),
      valueAxis_(new QValueAxis) {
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
  message_ = new QGraphicsSimpleTextItem(c);
  QFont font = message_->font();
  font.setPointSizeF(font.pointSizeF() * 1.15);
  message_->setFont(font);
  message_->setBrush(QColor(0x60, 0x60, 0x60));
  message_->setZValue(10);
  QObject::connect(c, &QChart::plotAreaChanged, this, [this] { placeMessage(); });
}

// Finds the line for a key or makes it with its first piece. The label counts only when the line
// is made; a later call with another label leaves the old one.
HistoryPlot::Line& HistoryPlot::line(int key, const QString& label) {
  auto it = series_.find(key);
  if (it != series_.end()) return it->second;
  // Twelve colours a reader can tell apart; the toolkit's own theme repeats after five.
  static const QColor kColours[] = {
      QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
      QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
      QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
      QColor(0x17, 0xbe, 0xcf), QColor(0x00, 0x00, 0x80), QColor(0x80, 0x80, 0x00)};
  // Taken before the insertion below, so the first line gets index 0; the thirteenth has index 12,
  // and 12 % 12 brings back the first colour.
  const size_t index = series_.size();
  Line& l = series_[key];
  l.label = label;
  l.colour = kColours[index % std::size(kColours)];
  addPiece(l);
  return l;
}

// A line broken by gaps needs one series per unbroken stretch, as a QLineSeries joins all its
// points. The series must be in the chart before the axes can be attached, and the chart then owns
// it; pieces holds plain pointers.
QLineSeries* HistoryPlot::addPiece(Line& l) {
  auto* series = new QLineSeries;
  series->setName(l.label);
  series->setColor(l.colour);
  chart()->addSeries(series);
  series->attachAxis(timeAxis_);
  series->attachAxis(valueAxis_);
  // The legend names a line once, however many pieces it is drawn in.
  if (!l.pieces.empty())
    for (QLegendMarker* m : chart()->legend()->markers(series)) m->setVisible(false);
  l.pieces.push_back(series);
  // Resting the pointer on a line names its radio and the value there, for plots with many.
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
  return series;
}

void HistoryPlot::append(int key, const QString& label,
                         const std::vector<z70::TplotPoint>& points,
                         const std::vector<double>& gapsMs) {
  lines_.append(key, points, gapsMs);
  // showRange() looks lines up with at(), which throws on an unknown key, so each key that lines_
  // holds needs its entry here. Nothing is drawn until the next showRange().
  if (lines_.lines().count(key)) line(key, label);
}

void HistoryPlot::appendMisses(const std::vector<double>& timesMs) {
  if (timesMs.empty()) return;
  // Made with the first miss, so a plot without misses carries no extra series; clearPoints()
  // resets the pointer and the next miss makes a new one.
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
  lines_.appendMisses(timesMs);
}

void HistoryPlot::dropBefore(double timeMs) {
  lines_.dropBefore(timeMs);
}

void HistoryPlot::clearPoints() {
  // This deletes the series, so the pointers in series_ and missSeries_ are dead from here on and
  // must be dropped before anything draws. With series_ empty, colours are handed out from the
  // first again.
  chart()->removeAllSeries();
  series_.clear();
  lines_.clear();
  missSeries_ = nullptr;
  drawn_ = 0;
}

size_t HistoryPlot::piecesShown(int key) const {
  const auto it = series_.find(key);
  // The count comes from the last drawing, not from pieces.size(), which also includes spare
  // series left empty from an earlier range.
  return it == series_.end() ? 0 : it->second.shown;
}

QString HistoryPlot::message() const {
  return message_->isVisible() ? message_->text() : QString();
}

void HistoryPlot::placeMessage() {
  const QRectF area = chart()->plotArea();
  const QRectF text = message_->boundingRect();
  message_->setPos(area.center().x() - text.width() / 2, area.center().y() - text.height() / 2);
}

// Draws the stored points between two times. The order matters: the frame is computed first, the
// old points are cleared, the axes are set, and only then are the new points filled in.
void HistoryPlot::showRange(double fromMs, double toMs) {
  // Too short a range grows evenly around its middle: 100000 to 102000 ms has its middle at 101000
  // and becomes 96000 to 106000.
  if (toMs - fromMs < kMinRangeMs) {
    const double mid = (fromMs + toMs) / 2;
    fromMs = mid - kMinRangeMs / 2;
    toMs = mid + kMinRangeMs / 2;
  }
  from_ = fromMs;
  to_ = toMs;
  // The plot area can have no width before the first layout, so at least one column is asked for.
  const int columns = std::max(1, static_cast<int>(chart()->plotArea().width()));
  const z70::TplotFrame frame = lines_.frame(fromMs, toMs, columns);
  // Every axis change below lays out the lines again: with no points that costs nothing.
  for (auto& [key, l] : series_)
    for (QLineSeries* piece : l.pieces)
      if (piece->count() > 0) piece->clear();
  if (missSeries_) missSeries_->clear();
  // The axis draws no labels until its format was changed once after it joined the chart, so
  // the constructor leaves the toolkit's format for this first change.
  const QString format = toMs - fromMs > 20 * 3600 * 1000.0 ? "dd.MM hh:mm" : "hh:mm:ss";
  if (timeAxis_->format() != format) timeAxis_->setFormat(format);
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(fromMs)),
                      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(toMs)));
  valueAxis_->setRange(frame.range.low, frame.range.high);
  // Round ticks ("-90, -88, -86"), not the range's fifths.
  valueAxis_->applyNiceNumbers();
  // Never a reading: numbers on the value axis would claim a scale of nothing.
  const bool scaled = frame.content != z70::TplotContent::NoneAtAll;
  if (valueAxis_->labelsVisible() != scaled) {
    valueAxis_->setLabelsVisible(scaled);
    // The unit alone beside no numbers would be squeezed to a dot.
    valueAxis_->setTitleVisible(scaled);
  }
  message_->setText(toQ(frame.message));
  message_->setVisible(!frame.message.empty());
  placeMessage();
  // Counts the points and miss marks really handed to the chart, after thinning.
  drawn_ = 0;
  for (const auto& [key, pieces] : frame.lines) {
    Line& l = series_.at(key);
    size_t points = 0;
    for (const auto& piece : pieces) points += piece.size();
    while (l.pieces.size() < pieces.size()) addPiece(l);
    // Series are reused from one drawing to the next. Those beyond the pieces needed now were
    // cleared above and stay empty, so they draw nothing.
    for (size_t i = 0; i < pieces.size(); ++i) {
      QList<QPointF> qpoints;
      qpoints.reserve(static_cast<qsizetype>(pieces[i].size()));
      for (const z70::TplotPoint& p : pieces[i]) qpoints.append(QPointF(p.timeMs, p.value));
      // A line of a few polls (a radio's first cycle) shows its points, and so does a reading
      // alone between two misses: one alone draws no line.
      const bool marked = points <= kMarkedPoints || pieces[i].size() == 1;
      if (l.pieces[i]->pointsVisible() != marked) l.pieces[i]->setPointsVisible(marked);
      l.pieces[i]->replace(qpoints);
    }
    l.shown = pieces.size();
    drawn_ += points;
  }
  if (missSeries_) {
    // Misses have no value, so they sit on the lower edge of the value axis. It is read here
    // because applyNiceNumbers() may have moved it.
    const double bottom = valueAxis_->min();
    QList<QPointF> marks;
    for (double t : frame.missMarks) marks.append(QPointF(t, bottom));
    drawn_ += static_cast<size_t>(marks.size());
    missSeries_->replace(marks);
  }
}

bool HistoryPlot::legendShown() const {
  return chart()->legend()->isVisible();
}

void HistoryPlot::setLegendShown(bool shown) {
  chart()->legend()->setVisible(shown);
  chart()->legend()->setAlignment(Qt::AlignRight);
}

// Turns a horizontal pixel position into a time. With the plot area starting at 50, 500 wide and
// showing 0 to 60000 ms, x = 175 gives 125 / 500 * 60000 = 15000. A plot area without width gives
// the start of the range, which avoids dividing by zero.
double HistoryPlot::timeAt(double x) const {
  const QRectF area = chart()->plotArea();
  if (area.width() <= 0) return from_;
  return from_ + (x - area.left()) / area.width() * (to_ - from_);
}

void HistoryPlot::wheelEvent(QWheelEvent* event) {
  // The time under the pointer stays in place while both ends move towards or away from it. With 0
  // to 100 s shown and the pointer at 25 s, zooming in gives 25 - 25 * 0.8 = 5 s to 25 + 75 * 0.8
  // = 85 s. The factors are reciprocal, so a step out undoes a step in.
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
  // Both positions are measured in the range still shown, before onUserRange changes it. Dragging
  // right gives a negative shift and so earlier times: if 50 pixels stand for 6 s, the range moves
  // back 6 s. dragX_ then advances, so the next move adds only its own distance.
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
  // The base class goes first because it resizes the chart, whose plot area showRange() measures.
  QChartView::resizeEvent(event);
  // The thinning depends on the width.
  if (to_ > from_) showRange(from_, to_);
}

HistoryWindowView::HistoryWindowView(z70::ThistoryWindow& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(toQ(form.name()));
  auto* layout = new QVBoxLayout(this);
  if (form.kind() == z70::ThistoryWindow::Kind::Radio) {
    // The order is fixed: takeNewPolls() pairs these plots by index with its readings, and marks
    // misses on plots_[0], which must be the RSSI plot.
    plots_ = {new HistoryPlot("RSSI", "dBm", z70::kNoReadingsForRadio, this),
              new HistoryPlot("Supply Voltage", "V", z70::kNoReadingsForRadio, this),
              new HistoryPlot(QString::fromUtf8("Temperature"), QString::fromUtf8("°C"),
                              z70::kNoReadingsForRadio, this)};
  } else {
    plots_ = {new HistoryPlot("RSSI of every radio", "dBm", kNoReadingsFromAnyRadio, this)};
  }
  for (HistoryPlot* p : plots_) {
    layout->addWidget(p, 1);
    p->onUserRange = [this](double from, double to) {
      // A zoom or pan ends live following; otherwise the next poll would move the range away
      // again. Follow Live turns it back on.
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
  // The difference is the number of samples the ring has already dropped, so all those it still
  // holds count as new. With 1500 appended and 1000 kept, seen_ becomes 500 and takeNewPolls()
  // reads 1000.
  seen_ = form_.health().history().appendedCount() - form_.health().history().size();
  following_ = true;
  takeNewPolls();
}

void HistoryWindowView::takeNewPolls() {
  const z70::TpollHistory& history = form_.health().history();
  // The ring may have dropped samples before they were read: with 500 seen, 1800 appended and 1000
  // kept, 1300 are new but only 1000 can still be fetched.
  const uint64_t fresh = std::min<uint64_t>(history.appendedCount() - seen_, history.size());
  seen_ = history.appendedCount();
  const bool oneRadio = form_.kind() == z70::ThistoryWindow::Kind::Radio;
  const z70::Treading readings[] = {z70::Treading::Rssi, z70::Treading::Volts,
                                    z70::Treading::Celsius};
  // New points per plot and radio, and the polls that brought none (they break its line); a
  // radio's unanswered polls are marked on its RSSI plot.
  struct Fresh {
    std::vector<z70::TplotPoint> points;
    std::vector<double> gapsMs;
  };
  std::map<int, Fresh> perPlot[3];
  std::vector<double> misses;
  // The new samples are the last ones in the ring, so with 1000 kept and 3 fresh the loop reads
  // 997 to 999.
  for (size_t i = history.size() - static_cast<size_t>(fresh); i < history.size(); ++i) {
    const z70::ThistorySample& s = history.at(i);
    if (oneRadio && s.radioId != form_.radioId()) continue;
    const double t = static_cast<double>(s.timeMs);
    if (oneRadio && !s.answered) misses.push_back(t);
    for (size_t p = 0; p < plots_.size(); ++p) {
      // The entry is made even when the sample has no such reading, so a radio with nothing but
      // gaps still has them passed to append().
      Fresh& f = perPlot[p][s.radioId];
      if (const auto v = z70::readingOf(s, readings[p]))
        f.points.push_back({t, *v});
      else
        f.gapsMs.push_back(t);
    }
  }
  for (size_t p = 0; p < plots_.size(); ++p)
    for (const auto& [id, f] : perPlot[p])
      plots_[p]->append(id, toQ(form_.labelOf(id)), f.points, f.gapsMs);
  // For the overview the list is empty, and the call returns without making a series.
  plots_[0]->appendMisses(misses);
  // What the ring has dropped goes from the plots too, so a run of days keeps a bounded window.
  if (history.size() > 0)
    for (HistoryPlot* p : plots_) p->dropBefore(static_cast<double>(history.at(0).timeMs));
  if (!oneRadio) plots_[0]->setLegendShown(form_.names().size() <= 16);
  showStatus();
  if (following_) {
    follow();
  } else {
    // The range stays as the user left it, but has to be drawn again to take in new points and
    // lose dropped ones.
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
      // When all polls were answered the percentage is shown without decimals, otherwise with one,
      // so a few misses in a long run remain visible.
      text = QString("%1 polls, %2 answered (%3 %)")
                 .arg(s->attempted)
                 .arg(s->answered)
                 .arg(s->successPercent(), 0, 'f', s->answered == s->attempted ? 0 : 1);
      // Response times mean nothing before the first answer, so they are left out until then.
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

// Shows the joint time span of the plots, so a plot with fewer readings keeps the same time axis
// as the others. Spans of 1000 to 9000 and 2000 to 9500 give 1000 to 9500. Zero stands for
// "nothing yet" and does not clash with sample times in milliseconds since the epoch.
void HistoryWindowView::follow() {
  double first = 0;
  double last = 0;
  for (HistoryPlot* p : plots_) {
    const auto [f, l] = p->span();
    if (l == 0) continue;
    first = first == 0 ? f : std::min(first, f);
    last = std::max(last, l);
  }
  // Without points a range is still needed, as showRange() also sets the plot's message.
  if (last == 0) return applyRange(0, 60 * 1000.0);
  // The overview keeps only the newest strip; a radio's window shows all that its plots hold.
  if (form_.kind() == z70::ThistoryWindow::Kind::Overview) first = std::max(first, last - kStripMs);
  applyRange(first, last);
}

void HistoryWindowView::applyRange(double fromMs, double toMs) {
  for (HistoryPlot* p : plots_) p->showRange(fromMs, toMs);
}

}  // namespace z70::qt
