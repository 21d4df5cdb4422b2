// The history windows on screen (offscreen platform): the plots take the polls of the history
// as they come, follow the newest until the user zooms or pans, and "Follow Live" goes back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>
#include <chrono>
#include <utility>
#include <vector>

#include "app/HistoryWindow.h"
#include "app/HistoryWindowView.h"
#include "health/NetworkHealth.h"
#include "radio/ParmNumbers.h"

namespace z70::test {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

const system_clock::time_point kStart{seconds(1'800'000'000)};

TpollRecord poll(int id, int secondsIn, std::string rssi, bool answered = true) {
  TpollRecord r;
  r.radioId = id;
  r.time = kStart + seconds(secondsIn);
  r.answered = answered;
  r.responseMs = answered ? 110 : -1;
  if (answered)
    r.values = {{pnRssi, std::move(rssi)}, {pnSupplyVoltage, "13.2"}, {pnTemperature, "24"}};
  return r;
}

double msAt(int secondsIn) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 (kStart + seconds(secondsIn)).time_since_epoch())
                                 .count());
}

struct HistoryWindowViewTest : ::testing::Test {
  void SetUp() override {
    static int argc = 1;
    static char name[] = "e2e_app";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
  TnetworkHealth health;
  void feed(ThistoryWindow& form, const TpollRecord& r) {
    health.record(r);
    form.pollsAdded();
  }
};

TEST_F(HistoryWindowViewTest, ARadiosPlotsFollowItsPollsUntilTheUserMovesThemAndFollowLiveReturns) {
  ThistoryWindow form(ThistoryWindow::Kind::Radio, health);
  qt::HistoryWindowView view(form);
  health.record(poll(9, 0, "-70"));
  health.record(poll(4, 5, "-90"));  // another radio: not in this window
  form.showHistory(9, {{9, "Pump"}});
  ASSERT_TRUE(view.isVisible());
  EXPECT_EQ(view.windowTitle(), "History of Pump (ID 9)");
  ASSERT_EQ(view.plots().size(), 3u);  // RSSI, supply voltage, temperature
  for (const qt::HistoryPlot* p : view.plots()) EXPECT_EQ(p->pointCount(), 1u);
  // A single poll draws no line: its point is marked.
  auto* first = qobject_cast<QLineSeries*>(view.plots()[0]->chart()->series().at(0));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->pointsVisible());

  for (int t = 60; t <= 600; t += 60) feed(form, poll(9, t, std::to_string(-70 - t / 60)));
  feed(form, poll(9, 660, "", false));  // an unanswered poll brings no point, only a mark
  feed(form, poll(4, 670, "", false));  // nor does another radio's
  for (const qt::HistoryPlot* p : view.plots()) {
    EXPECT_EQ(p->pointCount(), 11u);
    EXPECT_EQ(p->lineCount(), 1u);
    // Following: from the first poll to the newest, the unanswered one included.
    EXPECT_DOUBLE_EQ(p->fromMs(), msAt(0));
    EXPECT_DOUBLE_EQ(p->toMs(), msAt(660));
  }
  EXPECT_EQ(view.plots()[0]->missCount(), 1u);

  // The wheel zooms every plot alike and stops the following.
  qt::HistoryPlot* rssi = view.plots()[0];
  const QPointF at = rssi->chart()->plotArea().center();
  QWheelEvent wheel(at, rssi->mapToGlobal(at.toPoint()), {}, QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(rssi->viewport(), &wheel);
  EXPECT_FALSE(view.following());
  const double from = rssi->fromMs();
  const double to = rssi->toMs();
  EXPECT_GT(from, msAt(0));
  EXPECT_LT(to, msAt(660));
  for (const qt::HistoryPlot* p : view.plots())
    EXPECT_DOUBLE_EQ(p->toMs() - p->fromMs(), to - from);
  feed(form, poll(9, 720, "-80"));
  EXPECT_DOUBLE_EQ(rssi->fromMs(), from);  // a new poll does not move what the user chose

  QTest::mouseClick(view.followButton(), Qt::LeftButton);
  EXPECT_TRUE(view.following());
  EXPECT_DOUBLE_EQ(rssi->toMs(), msAt(720));
}

TEST_F(HistoryWindowViewTest, TheOverviewDrawsALinePerRadioOverTheLastHalfHour) {
  ThistoryWindow form(ThistoryWindow::Kind::Overview, health);
  qt::HistoryWindowView view(form);
  form.showHistory(-1, {{1, "Pump"}, {2, "Tank"}, {3, "Well"}});
  ASSERT_EQ(view.plots().size(), 1u);
  for (int t = 0; t <= 3600; t += 60) {
    feed(form, poll(1, t, "-70"));
    feed(form, poll(2, t + 1, "-80"));
  }
  const qt::HistoryPlot* plot = view.plots()[0];
  EXPECT_EQ(plot->lineCount(), 2u);  // radio 3 was never polled
  EXPECT_TRUE(plot->legendShown());
  // A strip chart: the newest half hour.
  EXPECT_DOUBLE_EQ(plot->toMs(), msAt(3601));
  EXPECT_DOUBLE_EQ(plot->toMs() - plot->fromMs(), qt::HistoryWindowView::kStripMs);

  // Resting the pointer on a line names the radio, the time and the value there.
  auto* series = qobject_cast<QLineSeries*>(plot->chart()->series().at(1));
  ASSERT_NE(series, nullptr);
  emit series->hovered(QPointF(msAt(61), -80.0), true);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().startsWith("Tank (ID 2)\n")) << QToolTip::text().toStdString();
  EXPECT_TRUE(QToolTip::text().endsWith("-80.0 dBm")) << QToolTip::text().toStdString();
  emit series->hovered(QPointF(msAt(61), -80.0), false);
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));

  // A new run starts the plots empty.
  health.startRun();
  form.historyRestarted();
  EXPECT_EQ(plot->pointCount(), 0u);
}

// A run of days: the plots keep no more than the history's ring, however many polls came.
TEST_F(HistoryWindowViewTest, ThePlotsKeepOnlyThePollsTheHistoryStillHolds) {
  constexpr size_t kRing = 12;
  TnetworkHealth small(kRing);
  ThistoryWindow radio(ThistoryWindow::Kind::Radio, small);
  ThistoryWindow overview(ThistoryWindow::Kind::Overview, small);
  qt::HistoryWindowView radioView(radio);
  qt::HistoryWindowView overviewView(overview);
  radio.showHistory(1, {{1, "Pump"}});
  overview.showHistory(-1, {{1, "Pump"}, {2, "Tank"}});
  // Five ring's worth of polls, radio 1 unanswered every third time.
  for (int t = 0; t < 5 * static_cast<int>(kRing); ++t) {
    small.record(poll(1 + t % 2, t * 10, "-70", !(t % 2 == 0 && t % 3 == 0)));
    radio.pollsAdded();
    overview.pollsAdded();
  }
  const TpollHistory& history = small.history();
  ASSERT_EQ(history.size(), kRing);
  const double oldest = static_cast<double>(history.at(0).timeMs);
  size_t answeredOfOne = 0, missesOfOne = 0, answered = 0;
  for (size_t i = 0; i < history.size(); ++i) {
    const ThistorySample& s = history.at(i);
    answered += s.answered;
    if (s.radioId != 1) continue;
    answeredOfOne += s.answered;
    missesOfOne += !s.answered;
  }
  for (const qt::HistoryPlot* p : radioView.plots()) {
    EXPECT_EQ(p->pointCount(), answeredOfOne);
    EXPECT_GE(p->span().first, oldest);
  }
  EXPECT_EQ(radioView.plots()[0]->missCount(), missesOfOne);
  const qt::HistoryPlot* strip = overviewView.plots()[0];
  EXPECT_EQ(strip->pointCount(), answered);
  EXPECT_GE(strip->span().first, oldest);
  EXPECT_EQ(strip->span().second, msAt(10 * (5 * static_cast<int>(kRing) - 1)));
}

QValueAxis* valueAxis(const qt::HistoryPlot* plot) {
  return qobject_cast<QValueAxis*>(plot->chart()->axes(Qt::Vertical).at(0));
}

// A master hears no master: its RSSI ("-151") is never a reading, and its plot says so instead
// of drawing an empty scale.
TEST_F(HistoryWindowViewTest, AMastersRssiPlotSaysItHasNoReadingsForTheRadio) {
  ThistoryWindow form(ThistoryWindow::Kind::Radio, health);
  qt::HistoryWindowView view(form);
  form.showHistory(0, {{0, "Hub"}});
  for (int t = 0; t <= 300; t += 60) feed(form, poll(0, t, "-151"));
  const qt::HistoryPlot* rssi = view.plots()[0];
  EXPECT_EQ(rssi->message(), "No readings for this radio");
  EXPECT_EQ(rssi->lineCount(), 0u);
  EXPECT_FALSE(valueAxis(rssi)->labelsVisible());
  EXPECT_FALSE(valueAxis(rssi)->isTitleVisible());
  for (const qt::HistoryPlot* p : {view.plots()[1], view.plots()[2]}) {
    EXPECT_EQ(p->message(), "");
    EXPECT_EQ(p->pointCount(), 6u);
    EXPECT_TRUE(valueAxis(p)->labelsVisible());
  }
}

TEST_F(HistoryWindowViewTest, ALineBreaksAtMissedPollsAndAZoomIntoTheOutageKeepsItsScale) {
  ThistoryWindow form(ThistoryWindow::Kind::Radio, health);
  qt::HistoryWindowView view(form);
  view.resize(760, 560);
  view.show();
  form.showHistory(9, {{9, "Pump"}});
  // Readings every minute for ten minutes, twenty unanswered polls, then ten minutes more.
  for (int t = 0; t <= 600; t += 60) feed(form, poll(9, t, std::to_string(-70 - t / 60)));
  for (int t = 660; t <= 1800; t += 60) feed(form, poll(9, t, "", false));
  for (int t = 1860; t <= 2400; t += 60) feed(form, poll(9, t, std::to_string(-85 + t / 600)));
  std::vector<std::pair<double, double>> scales;
  for (const qt::HistoryPlot* p : view.plots()) {
    EXPECT_EQ(p->piecesShown(9), 2u) << p->chart()->title().toStdString();
    EXPECT_EQ(p->message(), "");
    scales.emplace_back(valueAxis(p)->min(), valueAxis(p)->max());
  }
  // The RSSI scale is the readings', -85..-70 with room.
  EXPECT_LE(scales[0].first, -85);
  EXPECT_GE(scales[0].first, -90);
  EXPECT_GE(scales[0].second, -70);
  EXPECT_LE(scales[0].second, -65);

  // The user zooms into the outage.
  view.plots()[0]->onUserRange(msAt(900), msAt(1500));
  EXPECT_FALSE(view.following());
  for (size_t i = 0; i < view.plots().size(); ++i) {
    const qt::HistoryPlot* p = view.plots()[i];
    EXPECT_DOUBLE_EQ(p->fromMs(), msAt(900));
    EXPECT_EQ(p->message(), "No readings in this time range");
    EXPECT_EQ(p->piecesShown(9), 0u);  // nothing drawn across the outage
    EXPECT_EQ(std::make_pair(valueAxis(p)->min(), valueAxis(p)->max()), scales[i]);
    EXPECT_TRUE(valueAxis(p)->labelsVisible());
  }
  EXPECT_EQ(view.plots()[0]->drawnPoints(), 11u);  // only the marks of the missed polls

  // Back to the readings: the text goes.
  QTest::mouseClick(view.followButton(), Qt::LeftButton);
  for (const qt::HistoryPlot* p : view.plots()) {
    EXPECT_EQ(p->message(), "");
    EXPECT_EQ(p->piecesShown(9), 2u);
  }
}

}  // namespace
}  // namespace z70::test
