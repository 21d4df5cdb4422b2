#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace z70 {

// Fixed reply time-out of most exchanges, in milliseconds.
inline constexpr int32_t kFixedTimeout = 2500;
// One receive attempt stands for this many milliseconds of a time-out.
inline constexpr int32_t kReceiveStepMs = 100;
// Reply sizes the log-on allows for: the identification line and the radio mode reply.
inline constexpr int32_t kAtiChars = 79;
inline constexpr int32_t kAts3Chars = 23;

// The escape to command mode, the first step of every log-on.
inline constexpr const char* kEscape = "+++";

// Acknowledgement masks: bit 0 accepts "OK", bit 1 "ERROR".
inline constexpr int32_t kAckOk = 1;
inline constexpr int32_t kAckOkOrError = 3;

// Time in milliseconds that chars characters of 11 bits take at baud, plus 550 ms. A baud
// rate below 100 cannot be timed and gives the fixed time-out.
int32_t calcTimeout(int32_t chars, int32_t baud);

// Receive attempts an exchange with this time-out may make.
constexpr int32_t pollCount(int32_t timeoutMs) {
  return timeoutMs / kReceiveStepMs + 1;
}

bool containsTerminator(std::string_view line);

// The acknowledgement code of the reply lines ("OK" sets 1, "ERROR" then adds 2) tested
// against the mask.
bool checkAck(const std::vector<std::string>& lines, int32_t ackMask);

}  // namespace z70
