#pragma once

#include <string>
#include <vector>

namespace z70::test {

// Reading the simulator's log ("< " a command the radio received, "> " a line it sent).

// Bytes on the wire both ways: every command with its CR, every reply line with its CR LF.
long wireBytes(const std::vector<std::string>& log);

}  // namespace z70::test
