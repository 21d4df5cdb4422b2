/*
 * Points the program's COM folder at the simulator's, stores the port settings before start is
 * called, and tears the program down while the dispatcher and simulator still exist.
 */
#include "tests/support/HeadlessProgramRig.h"

#include "app/Program.h"
#include "serial/SerialLink.h"

namespace z70::test {

namespace {

ComPortResolver::Options comFolder(const PtySim& sim) {
  ComPortResolver::Options where;
  where.comDir = sim.comDir().string();
  return where;
}

}  // namespace

HeadlessProgramRig::HeadlessProgramRig(radiosim::Network network, int baud,
                                       PtySim::Options simOptions)
    : sim(std::move(network), simOptions),
      app(ui, settings, comFolder(sim), sim.comDir().string()) {
  presetPort(settings, programSettingsKey(), baud);
}

HeadlessProgramRig::~HeadlessProgramRig() {
  // The program stops before its serial object goes; the last pump then runs what both left queued
  // for the UI thread.
  app.stop();
  app.serial.reset();
  ui.processEvents();
}

void HeadlessProgramRig::start(std::vector<std::string> args) {
  app.start(std::move(args));
  ui.pumpFor(std::chrono::milliseconds(300));  // the port opens, the thread settles into its loop
}

bool HeadlessProgramRig::ready() {
  return sim.started() && app.program && app.program->serialLink().device().isOpen();
}

}  // namespace z70::test
