#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace z70::radiosim {

// One S-register of a simulated radio type. The simulator keeps its own copy of the register
// catalogue: it is an independent check of the configurator and must not share its tables.
struct RegisterDef {
  int number = 0;
  std::string factory;  // value a factory-fresh radio reports
  bool writable = true;
  bool status = false;  // 10, 16, 17: measured, varies from read to read
  // Turns a written text into the word the radio then reports; nullopt for an invalid value.
  std::function<std::optional<std::string>(std::string_view)> accept;
};

// Types: 0 "QVE" radio with I/O expansion, 1 second generation, 2 first generation.
bool isValidType(int type);
const std::vector<RegisterDef>& registersOf(int type);
const RegisterDef* findRegister(int type, int reg);
std::string defaultIdent(int type);

}  // namespace z70::radiosim
