/*
 * Runs the program against a simulated radio and checks the terminal from typed keys to displayed
 * replies. Each test first waits for the simulator to start and the port to open, since a command
 * typed earlier would have no open port to go to. Commands then go in through the input widget or
 * straight through the link. The results are read back from the simulator's command list and log,
 * and from the terminal's own lines.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "tests/support/ProgramRig.h"

namespace z70::test {
namespace {

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// "hh:mm:ss.zzz" followed by " < " or " > " and the text.
bool isTimeStamped(const std::string& line) {
  // In the pattern, d stands for a digit, ? for either direction sign, and anything else for
  // itself. Digits aren't range-checked, so "99:99:99.999 > " passes too.
  const std::string shape = "dd:dd:dd.ddd ? ";
  // Keeps line[i] within bounds below; text after the 15 pattern characters is not looked at.
  if (line.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    char c = line[i];
    bool ok = shape[i] == 'd'   ? (c >= '0' && c <= '9')
              : shape[i] == '?' ? (c == '<' || c == '>')
                                : c == shape[i];
    if (!ok) return false;
  }
  return true;
}

// Types a line into the terminal's input and presses Enter, as a user does.
void typeLine(ProgramRig& rig, const std::string& text) {
  // The cast gives null for another widget type. The ASSERT then leaves only this helper, and the
  // calling test runs on with the failure recorded.
  auto* input = qobject_cast<QLineEdit*>(rig.widget(rig.program->terminalWindow().input));
  ASSERT_NE(input, nullptr);
  input->setFocus();
  QTest::keyClicks(input, QString::fromStdString(text));
  QTest::keyClick(input, Qt::Key_Return);
}

TEST(TerminalSession, TypedAtiReachesTheRadioAndRepliesAreShownWithTimeStamps) {
  ProgramRig rig;
  ASSERT_TRUE(rig.sim.started());
  TPort& port = rig.program->comPortWindow();
  ASSERT_TRUE(rig.waitFor([&] { return port.link().device().isOpen(); }));
  EXPECT_EQ(port.currentPort(), "COM1");
  // The main window's status bar shows the port's settings from the start.
  EXPECT_EQ(rig.program->mainWindow().comPortStatus.panelText(0), "COM1:9600,8,n,1");

  rig.program->mainWindow().terminalWindow->click();
  Tterminal& term = rig.program->terminalWindow();
  ASSERT_TRUE(term.visible());

  typeLine(rig, "+++");
  // Two lines are the echoed +++ and its OK, so ATI is typed only after the first reply is
  // complete.
  ASSERT_TRUE(rig.waitFor([&] { return term.termScreen.lines().size() == 2; }));
  typeLine(rig, "ATI");
  ASSERT_TRUE(rig.waitFor([&] {
    const auto lines = term.termScreen.lines();
    // Five lines are the two from +++ plus the ATI echo, the identity line and the closing OK. The
    // empty check must come before back().
    return !lines.empty() && lines.back().find(" > OK") != std::string::npos && lines.size() == 5;
  })) << term.termScreen.text();

  // What reached the radio: exactly the typed commands, each ended by CR alone.
  EXPECT_EQ(rig.sim.commands(), (std::vector<std::string>{"+++", "ATI"}));
  auto log = rig.sim.log();
  EXPECT_TRUE(contains(log, "< ATI"));
  EXPECT_TRUE(contains(log, "> QVE Z70 V2.14"));

  // What the terminal shows: time stamp, then " < " or " > " and the text.
  std::vector<std::string> texts;
  for (const auto& line : term.termScreen.lines()) {
    ASSERT_TRUE(isTimeStamped(line)) << line;
    // The stamp takes 12 characters, so "12:34:56.789 < ATI" leaves " < ATI". The assertion above
    // guarantees the line is long enough for substr.
    texts.push_back(line.substr(12));
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{" < +++", " > OK", " < ATI", " > QVE Z70 V2.14", " > OK"}));
  // The widget shows the same lines.
  auto* screen = qobject_cast<QPlainTextEdit*>(rig.widget(term.termScreen));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->toPlainText().toStdString(), term.termScreen.text());
  EXPECT_EQ(port.statusText(), "Sending: ATI");
}

TEST(TerminalSession, HiddenTerminalRecordsNothing) {
  ProgramRig rig;
  ASSERT_TRUE(rig.sim.started());
  TPort& port = rig.program->comPortWindow();
  ASSERT_TRUE(rig.waitFor([&] { return port.link().device().isOpen(); }));
  // Sent through the link because the terminal window is never opened in this test.
  port.link().sendCommand("+++");
  ASSERT_TRUE(rig.waitFor([&] { return contains(rig.sim.log(), "> OK"); }));
  EXPECT_TRUE(rig.program->terminalWindow().termScreen.lines().empty());
}

}  // namespace
TEST(TerminalSession, UpRecallsTheLastThreeCommandsInOrderAndEnterSendsTheRecalledOne) {
  ProgramRig rig;
  ASSERT_TRUE(rig.sim.started());
  ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialLink().device().isOpen(); }));
  rig.program->mainWindow().terminalWindow->click();
  Tterminal& term = rig.program->terminalWindow();
  auto* input = qobject_cast<QLineEdit*>(rig.widget(term.input));
  ASSERT_NE(input, nullptr);

  size_t sent = 0;
  for (const char* cmd : {"+++", "ATI", "ATS3?"}) {
    typeLine(rig, cmd);
    ++sent;
    // Waiting for each command to arrive fixes the order of the history before the next is typed.
    ASSERT_TRUE(rig.waitFor([&] { return rig.sim.commands().size() == sent; })) << cmd;
  }
  std::vector<std::string> recalled;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(input, Qt::Key_Up);
    recalled.push_back(input->text().toStdString());
  }
  EXPECT_EQ(recalled, (std::vector<std::string>{"ATS3?", "ATI", "+++"}));
  // Three Ups stopped at the oldest entry, +++, so one Down moves to the next newer, ATI.
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(input->text().toStdString(), "ATI");

  // Enter is pressed without typeLine, which would type more characters into the recalled text.
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(rig.waitFor([&] { return rig.sim.commands().size() == 4; }));
  EXPECT_EQ(rig.sim.commands(), (std::vector<std::string>{"+++", "ATI", "ATS3?", "ATI"}));
  EXPECT_EQ(input->text().toStdString(), "");
}

}  // namespace z70::test
