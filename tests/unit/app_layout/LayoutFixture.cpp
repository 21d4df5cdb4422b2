/*
 * Starts one whole program per test on fakes, gathers its trace lines and imitates a user's
 * resize.
 */
#include "LayoutFixture.h"

#include <algorithm>

#include "platform/Trace.h"

namespace z70::test {

void LayoutTest::SetUp() {
  Trace::setSink([this](const std::string& line) { trace.push_back(line); });
}

void LayoutTest::TearDown() {
  // The program goes first, so lines it writes while being destroyed still reach this fixture's
  // sink.
  program.reset();
  Trace::setSink(nullptr);
}

void LayoutTest::start() {
  program = std::make_unique<Program>(
      Program::Services{store, dialogs, clock, ui, serial, presence, kExe, {}});
}

std::vector<std::string> LayoutTest::takeTrace() {
  std::vector<std::string> t;
  t.swap(trace);
  return t;
}

bool LayoutTest::traced(const std::string& line) const {
  return std::find(trace.begin(), trace.end(), line) != trace.end();
}

void LayoutTest::userResize(int width, int height) {
  TTopoConfig& f = w();
  // The frame is outer size less client size, measured before setBounds can change either.
  const int frameW = f.width() - f.clientWidth();
  const int frameH = f.height() - f.clientHeight();
  f.setBounds(f.left(), f.top(), width, height);
  f.setClientSize(width - frameW, height - frameH);
  f.alignControls();
  f.resized();
}

}  // namespace z70::test
