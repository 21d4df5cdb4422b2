#pragma once

namespace z70::radiosim {

// The text of "radiosim --help": the synopsis, one line per option saying what it does, and the
// keys of a network file.
extern const char* const kRadiosimUsage;

}  // namespace z70::radiosim
