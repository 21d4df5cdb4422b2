/*
 * Reads decimal values out of reply texts. The numeric reading accepts digits only, while the RSSI
 * test first trims blanks and also takes a minus sign, as std::from_chars does.
 */
#include "radio/ReplyValue.h"

#include <algorithm>
#include <charconv>

namespace z70 {

bool isNumericReply(std::string_view reply) {
  return !reply.empty() &&
         std::all_of(reply.begin(), reply.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t replyNumericValue(std::string_view reply) {
  if (!isNumericReply(reply)) return 0;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(reply.data(), reply.data() + reply.size(), value);
  // 3000000000 passes the digit test but overflows int32_t, so it gives 0, just as a text that is
  // no number does.
  if (ec != std::errc() || end != reply.data() + reply.size()) return 0;
  return value;
}

bool isNoRssiReading(std::string_view reply) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!reply.empty() && blank(reply.front())) reply.remove_prefix(1);
  while (!reply.empty() && blank(reply.back())) reply.remove_suffix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(reply.data(), reply.data() + reply.size(), value);
  return ec == std::errc() && end == reply.data() + reply.size() && value == kNoRssiReading;
}

}  // namespace z70
