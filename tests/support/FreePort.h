#pragma once

namespace z70::test {

// A TCP port on the loopback address that was free a moment ago, for a server a test starts.
int freePort();

}  // namespace z70::test
