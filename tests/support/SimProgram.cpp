/*
 * Holds the program's objects and the devices under them, without a toolkit. The constructor makes
 * serial device and port presence from one resolver, create() builds the Program on them, and
 * start() also runs it. The program uses these by reference, so the destructor ends it before the
 * serial device goes.
 */
#include "tests/support/SimProgram.h"

#include "app/BrandProfile.h"

namespace z70::test {

SimProgram::SimProgram(UiDispatcher& ui, SettingsStore& settings, ComPortResolver::Options where,
                       std::string lockDir, DeviceLayer layer)
    : ui_(ui), settings_(settings), layer_(layer) {
  // One binding of COM names for the device and the port list.
  const ComPortResolver resolver(where);
  serial = std::make_unique<PosixSerialDevice>(ui, resolver, std::move(lockDir));
  presence = std::make_unique<PosixPortPresence>(resolver);
}

SimProgram::~SimProgram() {
  stop();
  serial.reset();
}

void SimProgram::create(std::vector<std::string> args) {
  program = std::make_unique<Program>(
      Program::Services{settings_, dialogs, clock, ui_, layer_.serial ? *layer_.serial : *serial,
                        layer_.presence ? *layer_.presence : *presence, kProgramPath,
                        std::move(args)});
}

void SimProgram::start(std::vector<std::string> args) {
  create(std::move(args));
  program->start();
}

void SimProgram::stop() {
  program.reset();
}

bool SimProgram::shown(const std::string& text) const {
  for (const auto& s : dialogs.shown())
    if (s.text == text) return true;
  return false;
}

std::string programSettingsKey() {
  return TbrandProfile::forExecutablePath(kProgramPath).settingsKey;
}

}  // namespace z70::test
