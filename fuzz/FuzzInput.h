#pragma once

// Reads a fuzz input front to back. Running out of bytes is not an error: every take gives
// what is left (zeros or an empty string), so each input means something.

#include <cstddef>
#include <cstdint>
#include <string>

namespace z70::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::size_t remaining() const { return size_ - pos_; }

  std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  std::int16_t int16() {
    const auto lo = static_cast<unsigned>(byte());
    const auto hi = static_cast<unsigned>(byte());
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  // At most n bytes, fewer at the end of the input.
  std::string bytes(std::size_t n) {
    n = n < remaining() ? n : remaining();
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  // A string prefixed by its length byte.
  std::string text() { return bytes(byte()); }
  std::string rest() { return bytes(remaining()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Cuts a byte stream into reads of 1 to 64 bytes, the way a serial port hands bytes over in
// pieces; the seed picks the cuts, so one input always cuts the same way.
class ReadSizes {
 public:
  explicit ReadSizes(std::uint8_t seed) : state_(seed * 2654435761u + 1) {}
  std::size_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return 1 + (state_ >> 16) % 64;
  }

 private:
  std::uint32_t state_;
};

}  // namespace z70::fuzz
