/*
 * Converts text by way of single code points: sequenceAt decodes and checks one UTF-8 sequence,
 * appendUtf8 encodes one, and forEachChar walks a string and hands each character to a callback.
 * The conversions to Windows-1252 and UTF-16 and the repair in asUtf8 are callbacks on that walk.
 * Malformed input does not stop the walk, since a bad byte is read as Windows-1252.
 */
#include "platform/TextEncoding.h"

#include <array>
#include <cstdio>

namespace z70::text {

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page defines no character.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80..0x9F the byte is its own code point. Inside, 0x80 gives U+20AC, while 0x81 has a 0
// in the table and stays U+0081.
char32_t windows1252Char(unsigned char b) {
  if (b < 0x80 || b >= 0xA0) return b;
  const char16_t c = kHigh[b - 0x80];
  return c != 0 ? c : b;
}

// Expects a code point up to 0x10FFFF that is no surrogate; neither is checked. U+03A9 takes the
// two-byte branch: 0xC0 | 0x0E and 0x80 | 0x29 give CE A9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The well-formed sequence at s[i]: its character and length, or length 0.
std::pair<char32_t, std::size_t> sequenceAt(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return {c, 1};
  // The leading bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A continuation
  // byte (10) cannot start a sequence and gets 0.
  const std::size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (len == 0 || i + len > s.size()) return {0, 0};
  char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest value that needs this length. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  const char32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  if (cp < least || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return {0, 0};
  return {cp, len};
}

// Every character of well-formed UTF-8 (asUtf8's result) in turn.
template <typename F>
void forEachChar(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto [cp, len] = sequenceAt(s, i);
    // Only one byte is consumed here, so the next one gets its own chance to start a sequence.
    // This also keeps len above 0, without which the loop would not end.
    if (len == 0) {
      cp = windows1252Char(static_cast<unsigned char>(s[i]));
      len = 1;
    }
    // A callback returns false to end the walk early.
    if (!f(cp)) return;
    i += len;
  }
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequenceAt(bytes, i).second;
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool isAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string fromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) appendUtf8(out, windows1252Char(static_cast<unsigned char>(c)));
  return out;
}

Encoded toWindows1252(std::string_view utf8) {
  Encoded e;
  e.bytes.reserve(utf8.size());
  forEachChar(utf8, [&](char32_t cp) {
    // U+0080..U+009F are left out because most of those bytes mean other characters in the code
    // page.
    if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
      e.bytes += static_cast<char>(cp);
      return true;
    }
    for (std::size_t b = 0; b < kHigh.size(); ++b) {
      // Comparing through windows1252Char and not kHigh lets the undefined slots match: U+0081
      // finds byte 0x81, while U+0080 finds none because that byte is U+20AC.
      if (windows1252Char(static_cast<unsigned char>(0x80 + b)) == cp) {
        e.bytes += static_cast<char>(0x80 + b);
        return true;
      }
    }
    // The walk stops here with bytes holding just the text before this character, so a caller has
    // to look at unencodable before using bytes.
    e.unencodable = cp;
    return false;
  });
  return e;
}

std::string fromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? static_cast<char32_t>(a << 8 | b) : static_cast<char32_t>(b << 8 | a);
  };
  // Rounds down to an even length, so that unit never reads past the end.
  const std::size_t n = bytes.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < n; i += 2) {
    char32_t u = unit(i);
    // The second condition makes sure that a whole second unit follows the high surrogate.
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        // Skips the low half; the loop's own step skips the high one. A following unit that is no
        // low half is not skipped and is decoded by itself.
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
    appendUtf8(out, u);
  }
  return out;
}

std::string toUtf16(std::string_view utf8, bool bigEndian) {
  std::string out;
  out.reserve(utf8.size() * 2);
  auto put = [&](char32_t u) {
    const auto hi = static_cast<char>((u >> 8) & 0xFF);
    const auto lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  forEachChar(utf8, [&](char32_t cp) {
    if (cp >= 0x10000) {
      // The reverse of the pairing in fromUtf16: U+1F600 less 0x10000 is 0xF600, which splits into
      // 0x3D and 0x200 and gives D83D DE00.
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
    return true;
  });
  return out;
}

std::string asUtf8(std::string_view bytes) {
  // Well-formed text comes back unchanged, so a second pass over a result alters nothing.
  if (isUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  forEachChar(bytes, [&](char32_t cp) {
    appendUtf8(out, cp);
    return true;
  });
  return out;
}

std::string describe(char32_t cp) {
  std::string out = "\"";
  // Control characters leave the quotes empty, so a tab reads "" (U+0009).
  if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) appendUtf8(out, cp);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
  return out + "\" (" + code + ")";
}

}  // namespace z70::text
