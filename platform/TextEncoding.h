#pragma once

// Conversions between the program's text (UTF-8 everywhere inside) and the 8- and 16-bit
// encodings files come in. Plain functions on values; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace z70::text {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool isUtf8(std::string_view bytes);
bool isAscii(std::string_view bytes);

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number, as Windows converts them, so
// they survive a read and a write.
std::string fromWindows1252(std::string_view bytes);
// UTF-8 as Windows-1252, or, when the text holds a character the code page has no byte for,
// that character (the first one) instead.
struct Encoded {
  std::string bytes;
  std::optional<char32_t> unencodable;
};
Encoded toWindows1252(std::string_view utf8);

// UTF-16 bytes (no byte-order mark) as UTF-8; a lone surrogate becomes U+FFFD, an odd last
// byte is dropped.
std::string fromUtf16(std::string_view bytes, bool bigEndian);
// UTF-8 as UTF-16 bytes without a byte-order mark.
std::string toUtf16(std::string_view utf8, bool bigEndian);

// Text from a caller as well-formed UTF-8: well-formed sequences stay, a byte that starts none
// is taken as the Windows-1252 character of that byte (8-bit text from an older source).
std::string asUtf8(std::string_view bytes);

// A character named for a message: "Ω" (U+03A9).
std::string describe(char32_t cp);

}  // namespace z70::text
