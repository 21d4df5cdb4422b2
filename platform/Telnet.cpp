/*
 * Builds the byte strings a Telnet client sends and decodes two values it receives. The COM-port
 * requests all pass through request, which puts the command byte before the value and lets
 * subnegotiation escape and frame the two together.
 */
#include "platform/Telnet.h"

#include "platform/SerialDevice.h"

namespace z70::telnet {

std::string command(std::uint8_t verb, std::uint8_t option) {
  return std::string{static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
}

std::string escapeData(const std::string& data) {
  std::string out;
  out.reserve(data.size() + 4);
  for (char c : data) {
    out.push_back(c);
    if (static_cast<std::uint8_t>(c) == IAC) out.push_back(c);
  }
  return out;
}

std::string subnegotiation(std::uint8_t option, const std::string& payload) {
  std::string out{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(option)};
  // Only the payload is escaped; doubling the framing IAC bytes would turn them into data.
  out += escapeData(payload);
  out.push_back(static_cast<char>(IAC));
  out.push_back(static_cast<char>(SE));
  return out;
}

}  // namespace z70::telnet

namespace z70::rfc2217 {

std::string request(Command c, const std::string& value) {
  return telnet::subnegotiation(telnet::kOptComPort, static_cast<char>(c) + value);
}

std::string baudBytes(std::uint32_t baud) {
  // Most significant byte first: 9600 is 0x2580 and gives 00 00 25 80.
  return std::string{static_cast<char>(baud >> 24), static_cast<char>(baud >> 16),
                     static_cast<char>(baud >> 8), static_cast<char>(baud)};
}

std::string setBaudRate(std::uint32_t baud) {
  return request(cpSetBaudRate, baudBytes(baud));
}

std::string setByte(Command c, std::uint8_t value) {
  return request(c, std::string(1, static_cast<char>(value)));
}

std::uint32_t baudValue(const std::string& value) {
  if (value.size() != 4) return 0;
  std::uint32_t v = 0;
  // The cast to unsigned keeps a byte such as 0x80 from being sign-extended over the higher bits.
  for (char c : value) v = (v << 8) | static_cast<std::uint8_t>(c);
  return v;
}

// Bits without a counterpart, such as kLsTimeout, are ignored, so a state with only those gives 0.
unsigned lineErrorsOf(std::uint8_t lineState) {
  unsigned e = 0;
  if (lineState & kLsBreak) e |= leBreak;
  if (lineState & kLsFraming) e |= leFraming;
  if (lineState & kLsParity) e |= leParity;
  if (lineState & kLsOverrun) e |= leOverrun;
  return e;
}

}  // namespace z70::rfc2217
