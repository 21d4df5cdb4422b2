/*
 * Builds one register table for each of the three radio types and answers lookups in them. An
 * entry pairs a register number with its factory value and, if it can be written, a function that
 * both checks the text and turns it into the word the radio reports. The builders join rows of
 * their own with a tail shared by the types. The tables are made on the first call of registersOf
 * and stay unchanged afterwards.
 */
#include "tools/radiosim/RegisterCatalogue.h"

#include <array>
#include <charconv>
#include <utility>

namespace z70::radiosim {

namespace {

using Accept = std::function<std::optional<std::string>(std::string_view)>;

// Takes bare digits, so a sign, a space or empty text fails. The limit of nine digits keeps the
// value at 999999999 or less, which fits a 32-bit long; that is why the from_chars result needs no
// check.
std::optional<long> decimal(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  long v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// A decimal number in a range, stored without leading zeros.
Accept number(long min, long max) {
  return [min, max](std::string_view t) -> std::optional<std::string> {
    auto v = decimal(t);
    if (!v || *v < min || *v > max) return std::nullopt;
    return std::to_string(*v);
  };
}

// Written letters (or the reported words themselves) mapped to the reported words.
Accept words(std::vector<std::pair<std::string, std::string>> table) {
  // The comparison is exact, so lower case is refused. Taking the reported word as well lets a
  // value that was read be written back: "E" and "EVEN" both give "EVEN".
  return [table = std::move(table)](std::string_view t) -> std::optional<std::string> {
    for (const auto& [written, word] : table) {
      if (t == written || t == word) return word;
    }
    return std::nullopt;
  };
}

Accept oneOf(std::vector<std::string> values) {
  return [values = std::move(values)](std::string_view t) -> std::optional<std::string> {
    for (const auto& v : values) {
      if (t == v) return v;
    }
    return std::nullopt;
  };
}

// "hh:mm", 24-hour clock.
std::optional<std::string> clockTime(std::string_view t) {
  // The fixed length and colon position leave two characters on each side, so "6:00" fails here.
  // The text is returned as written, which keeps the leading zero of "06:00".
  if (t.size() != 5 || t[2] != ':') return std::nullopt;
  auto h = decimal(t.substr(0, 2));
  auto m = decimal(t.substr(3, 2));
  if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
  return std::string(t);
}

// A blocked frequency in units of 100 kHz inside the 902-928 MHz band, or 0 for an empty slot.
std::optional<std::string> frequency(std::string_view t) {
  auto v = decimal(t);
  // Zero is tested apart because it lies outside the band: "0" and "9150" (915 MHz) pass, "9019"
  // does not.
  if (!v || (*v != 0 && (*v < 9020 || *v > 9280))) return std::nullopt;
  return std::to_string(*v);
}

const Accept yesNo = words({{"Y", "YES"}, {"N", "NO"}});

RegisterDef reg(int n, std::string factory, Accept accept) {
  return RegisterDef{n, std::move(factory), true, false, std::move(accept)};
}
// The accept function is null here, so a caller must test it before calling, as SimRadio::write
// does.
RegisterDef status(int n, std::string factory) {
  return RegisterDef{n, std::move(factory), false, true, nullptr};
}

// v1 changes just the letters written for registers 24 and 26; the reported words are the same.
// Thus "1" sets register 24 to HARD on a first generation radio and is refused on the others.
std::vector<RegisterDef> commonTail(bool v1) {
  std::vector<RegisterDef> r;
  r.push_back(reg(13, "50", number(0, 255)));
  r.push_back(reg(15, "12000", number(0, 65530)));
  r.push_back(
      reg(20, "9600", oneOf({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"})));
  r.push_back(reg(21, "8", oneOf({"7", "8"})));
  r.push_back(reg(22, "1", oneOf({"1", "2"})));
  r.push_back(reg(23, "NONE", words({{"N", "NONE"}, {"E", "EVEN"}, {"O", "ODD"}})));
  r.push_back(
      reg(24, "NONE",
          v1 ? words({{"0", "NONE"}, {"1", "HARD"}}) : words({{"N", "NONE"}, {"H", "HARD"}})));
  r.push_back(reg(25, "0", oneOf({"0", "1", "2"})));
  r.push_back(
      reg(26, "CHAR",
          v1 ? words({{"0", "CHAR"}, {"1", "PACK"}}) : words({{"C", "CHAR"}, {"P", "PACK"}})));
  for (int n = 30; n <= 41; ++n) r.push_back(reg(n, "0", frequency));
  return r;
}

std::vector<RegisterDef> typeV2(bool ioExpansion) {
  std::vector<RegisterDef> r;
  r.push_back(reg(0, "1", number(1, 63)));
  r.push_back(reg(1, "1", number(0, 254)));
  r.push_back(reg(2, "0", number(0, 65534)));
  r.push_back(reg(3, "SLAV", words({{"M", "MSTR"}, {"S", "SLAV"}, {"R", "RPTR"}})));
  r.push_back(reg(4, "NO", yesNo));
  r.push_back(reg(5, "YES", yesNo));
  r.push_back(reg(6, "1", number(1, 4)));
  r.push_back(reg(7, "YES", yesNo));
  r.push_back(reg(8, "0", number(0, 255)));
  r.push_back(status(10, "-85"));
  // The master or repeater the radio is attached to; 255 while it is attached to none.
  r.push_back(RegisterDef{12, "255", false, false, nullptr});
  for (auto& d : commonTail(false)) {
    // The two status registers go right behind 15 to keep the table in ascending order.
    if (d.number == 15) {
      r.push_back(std::move(d));
      r.push_back(status(16, "13.8"));
      r.push_back(status(17, "24"));
    } else {
      r.push_back(std::move(d));
    }
  }
  if (ioExpansion) {
    r.push_back(reg(100, "0", oneOf({"0", "1", "2", "3"})));
    r.push_back(reg(101, "0", number(0, 255)));
    r.push_back(reg(102, "232", oneOf({"232", "485", "422"})));
    r.push_back(reg(110, "0", oneOf({"0", "1", "2"})));
    r.push_back(reg(111, "00:00", clockTime));
    r.push_back(reg(112, "06:00", clockTime));
    r.push_back(reg(113, "10", number(0, 255)));
    r.push_back(reg(114, "100", number(0, 65535)));
  }
  return r;
}

// First generation map: 4 is a setting of its own, 5-8 hold what the others keep in 4-7, and 12
// is the configured master ID; no supply voltage or temperature.
std::vector<RegisterDef> typeV1() {
  std::vector<RegisterDef> r;
  r.push_back(reg(0, "1", number(1, 63)));
  r.push_back(reg(1, "1", number(0, 254)));
  r.push_back(reg(2, "0", number(0, 65534)));
  r.push_back(reg(3, "SLAV", words({{"M", "MSTR"}, {"S", "SLAV"}, {"R", "RPTR"}})));
  r.push_back(reg(4, "NO", yesNo));
  r.push_back(reg(5, "NO", yesNo));
  r.push_back(reg(6, "YES", yesNo));
  r.push_back(reg(7, "1", number(1, 4)));
  r.push_back(reg(8, "YES", yesNo));
  r.push_back(status(10, "-85"));
  r.push_back(reg(12, "0", number(0, 255)));
  for (auto& d : commonTail(true)) r.push_back(std::move(d));
  return r;
}

}  // namespace

bool isValidType(int type) {
  return type >= 0 && type <= 2;
}

const std::vector<RegisterDef>& registersOf(int type) {
  // The position in the array is the type number. The static is built once and lives until the
  // program ends, so references and the pointers from findRegister stay valid.
  static const std::array<std::vector<RegisterDef>, 3> tables = {typeV2(true), typeV2(false),
                                                                 typeV1()};
  // An unknown type is mapped to 1 before the lookup, so at() does not throw: type 7 gets the
  // table of type 1.
  return tables.at(static_cast<std::size_t>(isValidType(type) ? type : 1));
}

// Null when the type has no such register, for instance 16 on type 2 or 100 on type 1.
const RegisterDef* findRegister(int type, int reg) {
  for (const RegisterDef& d : registersOf(type)) {
    if (d.number == reg) return &d;
  }
  return nullptr;
}

std::string defaultIdent(int type) {
  switch (type) {
    case 0:
      return "QVE Z70 V2.14";
    case 1:
      return "QV Z70 V2.10";
    default:
      return "QV Z70 1.32";
  }
}

}  // namespace z70::radiosim
