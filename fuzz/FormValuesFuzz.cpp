// The conversions of the parameter panel: register replies in through setFormValue, the texts
// of a write out through getFormValue, for every parameter number and arbitrary reply text.
//
// Input: a layout byte (local, project or discovery layout; whether the project shows the
// radio), then records of [parameter choice][V1 flag][text length][text]. A choice below the
// catalogue's size picks that catalogue entry (kParms, order fixed: the seeds rely on it); 255
// takes any 16-bit parameter number from the next two bytes.
//
// Checked for every record: nothing a write would send contains a "." or a line end. In the
// local layout, additionally, each reply reads back as the value the radio reported: what is
// set is what a following Set Radio writes.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "radio/FieldNumber.h"
#include "radio/ParmNumbers.h"
#include "radio/ReplyValue.h"
#include "unit/radio_panel/PanelFixture.h"

namespace {

using z70::fuzz::FuzzInput;
using z70::fuzz::require;

constexpr int32_t kParms[] = {-1, 0,  1,  2,  3,  4,  5,   6,   7,   8,   10,  12,  13,  14, 15,
                              16, 17, 20, 21, 22, 23, 24,  25,  26,  30,  31,  32,  33,  34, 35,
                              36, 37, 38, 39, 40, 41, 100, 101, 102, 110, 111, 112, 113, 114};
constexpr std::size_t kParmCount = sizeof kParms / sizeof kParms[0];

// A text as a write sends it: without points and line ends.
std::string asSent(std::string s) {
  std::erase_if(s, [](char c) { return c == '.' || c == '\r' || c == '\n'; });
  return s;
}

// A range-checked field shows any spelling of zero as "0".
std::string asSentChecked(const std::string& s) {
  return z70::fieldInteger(s) == 0 ? std::string("0") : asSent(s);
}

std::string letter(char first, char match, const char* yes, const char* no) {
  return first == match ? yes : no;
}

// What a write sends after the reply (parmNo, value, text) in the local layout; nothing for
// the cases whose outcome is not a reply's value (a selector left without a position, the
// status registers, a clock read at write time).
std::optional<std::string> readBack(z70::test::Panel& p, int32_t parmNo, int32_t value,
                                    const std::string& text, bool isV1, const std::string& before,
                                    int roamingBefore) {
  const char first = text[0];
  const bool numeric = z70::isNumericReply(text);
  switch (parmNo) {
    case z70::pnGroupID:
    case z70::pnSecurityID:
    case z70::pnRetries:
      return asSentChecked(text);
    case z70::pnPlcAddress:
    case z70::pnMainSerialPort:
    case z70::pnStartTime:
    case z70::pnOnTimer:
    case z70::pnOffTimer:
      return asSent(text);
    case z70::pnCurrentTime:
      if (p.ioValues.usePCClock.checked()) return std::nullopt;
      return asSent(text);
    case z70::pnRadioID: {
      const auto id = numeric ? z70::fieldInteger(text) : std::nullopt;
      return id && *id <= 254 ? asSentChecked(text) : std::string();
    }
    case z70::pnRadioMode:
      return first == 'M' ? "M" : first == 'S' ? "S" : "R";
    case z70::pnRepeaters:
    case z70::pnReTXBroadcasts:
      return letter(first, 'N', "N", "Y");
    case z70::pnRfBand:
      return value >= 1 && value <= 4 ? std::to_string(value) : std::string();
    case z70::pnRoaming:
      return letter(first, 'Y', "Y", "N");
    case z70::pnMasterID:
      return roamingBefore == 1 ? asSentChecked(text) : std::string("0");
    case z70::pnAttachedMaster:
      return roamingBefore == 1 ? asSentChecked(text) : before;
    case z70::pnV1Register4:
      return "N";
    case z70::pnFlushTime:
      // Tenths in, whole seconds shown, tenths out again. A reply that is not whole seconds
      // is refused and leaves the field empty, which a write sends as "0".
      if (!numeric || text.back() != '0') return std::string("0");
      if (text.size() > 6) return std::nullopt;
      if (text.size() == 1) return std::string("0");
      return std::to_string(std::stol(text.substr(0, text.size() - 1)) * 10);
    case z70::pnBaudRate:
      for (int rate : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400})
        if (value == rate) return std::to_string(rate);
      return before;
    case z70::pnDataBits:
      if (value == 7 || value == 8) return std::to_string(value);
      return std::nullopt;
    case z70::pnStopBits:
      if (value == 1 || value == 2) return std::to_string(value);
      return std::nullopt;
    case z70::pnParity:
      return first == 'E' ? "E" : first == 'O' ? "O" : "N";
    case z70::pnHandShaking:
      if (isV1) return first == 'N' ? "0" : "1";
      return letter(first, 'N', "N", "H");
    case z70::pnProtocol:
      if (numeric)
        return value <= 2 ? std::optional<std::string>(std::to_string(value)) : std::nullopt;
      return first == 'N' ? "0" : first == 'M' ? "1" : "2";
    case z70::pnBufferMode:
      if (isV1) return first == 'C' ? "0" : "1";
      return letter(first, 'C', "C", "P");
    case z70::pnEmulationMode:
      return value <= 3 ? std::optional<std::string>(std::to_string(value)) : std::nullopt;
    case z70::pnSleepMode:
      return value <= 2 ? std::optional<std::string>(std::to_string(value)) : std::nullopt;
    default:
      if (z70::isBlockedFrequencyParm(parmNo))
        return value >= 900 ? std::to_string(value) : std::string("0");
      return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t layout = in.byte();
  const auto mode = static_cast<z70::TconfigMode>(z70::cfgLocal + layout % 3);
  z70::test::Panel p(mode != z70::cfgLocal);
  p.mode = mode;
  p.project.showsRadio = (layout & 0x80) != 0;

  while (!in.empty()) {
    const std::uint8_t choice = in.byte();
    const int32_t parmNo = choice == 255 ? in.int16() : kParms[choice % kParmCount];
    const std::uint8_t flags = in.byte();
    const bool isV1 = (flags & 1) != 0;
    const std::string text = in.text();
    // The read path's numeric value; an identification carries the radio type instead.
    const int32_t value =
        parmNo == z70::pnIdentification ? (flags >> 1) % 3 : z70::replyNumericValue(text);

    const std::string before = p.values.getFormValue(0, parmNo, isV1);
    const int roamingBefore = p.form.roaming.itemIndex();
    p.values.setFormValue(parmNo, value, text);
    const std::string sent = p.values.getFormValue(0, parmNo, isV1);

    require(sent.find('.') == std::string::npos, "no value sent contains a point");
    require(sent.find('\r') == std::string::npos && sent.find('\n') == std::string::npos,
            "no value sent carries a line end into the command");
    if (mode != z70::cfgLocal || text.empty()) continue;
    const auto expected = readBack(p, parmNo, value, text, isV1, before, roamingBefore);
    if (expected && sent != *expected)
      std::fprintf(stderr, "parameter %d, reply \"%s\": sends \"%s\", expected \"%s\"\n", parmNo,
                   text.c_str(), sent.c_str(), expected->c_str());
    require(!expected || sent == *expected, "a reply reads back as the value the radio reported");
  }
  return 0;
}
