// Cancel of a running get through the whole program, its Qt views and the radio simulator:
// the button beside the progress bar, and Esc.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QProgressBar>
#include <QTest>
#include <string>
#include <vector>

#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

using namespace std::chrono_literals;

struct CancelCase {
  const char* name;
  bool escape;  // Esc instead of the button
};

class CancelGet : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelGet, AtAWrongBaudRateEndsTheListAtOnceWithTheCommandsEnabled) {
  QTemporaryDir dir;
  // The radio listens at 2400 baud, the port runs at 9600: nothing ever answers.
  const auto network =
      writeNetworkFile(dir.path().toStdString(), "[Local]\nid=7\n\n[Radio 7]\ntype=1\nbaud=2400\n");
  ProgramRig rig({"--network", network.string()});
  ASSERT_TRUE(rig.sim.started());
  TTopoConfig& w = rig.program->mainWindow();
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));

  w.GetLocal->click();
  ASSERT_TRUE(rig.waitFor([&] { return !rig.sim.commands().empty(); }));
  // The bar and its Cancel show while the radio is tried.
  auto* bar = qobject_cast<QProgressBar*>(rig.widget(w.transferProgress));
  auto* cancel = qobject_cast<QAbstractButton*>(rig.widget(w.transferCancel));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_FALSE(w.panel.ok.enabled());

  const std::vector<std::string> sent = rig.sim.commands();
  EXPECT_EQ(sent, std::vector<std::string>{"+++"});
  if (GetParam().escape) {
    QTest::keyClick(cancel->window(), Qt::Key_Escape);
  } else {
    QTest::mouseClick(cancel, Qt::LeftButton);
  }
  // The attempt under way is abandoned: the list ends without the box its time-out would show.
  ASSERT_TRUE(rig.waitFor([&] { return w.panel.ok.enabled(); }));
  EXPECT_TRUE(w.GetLocal->enabled());
  EXPECT_TRUE(w.autoDiscovery->enabled());
  EXPECT_TRUE(w.configCom->enabled());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_TRUE(rig.dialogs.texts().empty());  // no "complete" box, no error box
  // Nothing more reaches the radio: the thread is idle with nothing queued.
  EXPECT_FALSE(rig.waitFor([&] { return rig.sim.commands() != sent; }, 3s));
  EXPECT_EQ(rig.sim.commands(), sent);
  ASSERT_EQ(rig.sim.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByButtonAndByEsc, CancelGet,
                         ::testing::Values(CancelCase{"button", false}, CancelCase{"Esc", true}),
                         [](const auto& info) {
                           return std::string(info.param.escape ? "Esc" : "Button");
                         });

}  // namespace
}  // namespace z70::test
