#pragma once

#include <cstdint>
#include <string>

namespace z70::telnet {

// Telnet command bytes (RFC 854) and the options we speak.
inline constexpr std::uint8_t IAC = 255;
inline constexpr std::uint8_t DONT = 254;
inline constexpr std::uint8_t DO = 253;
inline constexpr std::uint8_t WONT = 252;
inline constexpr std::uint8_t WILL = 251;
inline constexpr std::uint8_t SB = 250;
inline constexpr std::uint8_t SE = 240;

inline constexpr std::uint8_t kOptBinary = 0;
inline constexpr std::uint8_t kOptSuppressGoAhead = 3;
inline constexpr std::uint8_t kOptComPort = 44;

// IAC verb option.
std::string command(std::uint8_t verb, std::uint8_t option);
// IAC SB option payload IAC SE, with every 0xFF of the payload doubled.
std::string subnegotiation(std::uint8_t option, const std::string& payload);
// Data for the wire: every 0xFF doubled, so that it is not taken for a command.
std::string escapeData(const std::string& data);

}  // namespace z70::telnet

namespace z70::rfc2217 {

// COM-PORT-OPTION commands as the client sends them; the server answers with the same
// command plus kServerOffset.
enum Command : std::uint8_t {
  cpSignature = 0,
  cpSetBaudRate = 1,
  cpSetDataSize = 2,
  cpSetParity = 3,
  cpSetStopSize = 4,
  cpSetControl = 5,
  cpNotifyLineState = 6,
  cpNotifyModemState = 7,
  cpFlowControlSuspend = 8,
  cpFlowControlResume = 9,
  cpSetLineStateMask = 10,
  cpSetModemStateMask = 11,
  cpPurgeData = 12,
};
inline constexpr std::uint8_t kServerOffset = 100;

// Values on the wire.
inline constexpr std::uint8_t kParityNone = 1, kParityOdd = 2, kParityEven = 3, kParityMark = 4,
                              kParitySpace = 5;
inline constexpr std::uint8_t kStopOne = 1, kStopTwo = 2, kStopOneAndHalf = 3;
inline constexpr std::uint8_t kControlNoFlowControl = 1;
inline constexpr std::uint8_t kPurgeReceive = 1;
// Line-state bits.
inline constexpr std::uint8_t kLsTimeout = 0x80, kLsBreak = 0x10, kLsFraming = 0x08,
                              kLsParity = 0x04, kLsOverrun = 0x02;

// One COM-PORT-OPTION subnegotiation, framed and escaped.
std::string request(Command c, const std::string& value);
std::string setBaudRate(std::uint32_t baud);
std::string setByte(Command c, std::uint8_t value);

// The 4-byte big-endian value of a baud-rate subnegotiation; 0 when it is not 4 bytes.
std::uint32_t baudValue(const std::string& value);
std::string baudBytes(std::uint32_t baud);

// The line errors (platform LineError bits) of a line-state notification.
unsigned lineErrorsOf(std::uint8_t lineState);

}  // namespace z70::rfc2217
