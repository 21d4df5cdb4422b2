// The receive path from terminal bytes to reply lines: bytes as a tty with parity marking
// delivers them, in reads of varying size, through the parity-mark decoder into the receive
// path's line assembly, line errors included.
//
// Input: a flag byte (what a marked byte reports), a read-size seed, then the terminal bytes.
//
// Checked against the line rules for the whole stream: a reply line is what lies between two
// terminator pairs (CR LF or LF CR) with its trailing bytes outside 0x20..0x7E removed; a piece
// of 2 bytes or fewer (a terminator alone) gives no line; a piece longer than the line buffer
// is dropped and fails the exchange. Every line error fails the exchange. Lines never hold a
// terminator pair, never end in a control byte, never exceed the buffer, and nothing piles up.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "fakes/FakeSerialDevice.h"
#include "platform/posix/ParmrkDecoder.h"
#include "serial/ReceivePath.h"

namespace {

using z70::fuzz::FuzzInput;
using z70::fuzz::ReadSizes;
using z70::fuzz::require;

constexpr std::size_t kLimit = z70::ReceivePath::kRxBufferLimit;

bool isTerminatorPair(char a, char b) {
  return (a == '\r' && b == '\n') || (a == '\n' && b == '\r');
}

bool holdsTerminatorPair(const std::string& s) {
  for (std::size_t i = 1; i < s.size(); ++i)
    if (isTerminatorPair(s[i - 1], s[i])) return true;
  return false;
}

// The receive path under test, fed by a device that delivers each read as the real one does:
// bytes and line errors in, reply lines out.
class Harness {
 public:
  Harness() : rx_(device_) {
    device_.onRxChar = [this] { rx_.Serial1RxData(); };
    device_.onLineError = [this](unsigned errors) { rx_.Serial1LineError(errors); };
    rx_.reset();
  }

  // One read of the device: its bytes and the line errors seen in them.
  void deliver(const std::vector<std::uint8_t>& bytes, unsigned lineErrors) {
    device_.feed(std::string(bytes.begin(), bytes.end()), lineErrors);
  }
  // Takes the lines queued so far, oldest first.
  std::vector<std::string> takeLines() {
    std::vector<std::string> lines;
    std::string line;
    while (rx_.popRxLine(line)) lines.push_back(line);
    return lines;
  }
  bool exchangeFailed() const { return rx_.GetCommErrFlag(); }
  std::size_t pendingBytes() const { return rx_.rxBuffer().size(); }
  std::int32_t lineCount() const { return rx_.rxLineCount(); }
  int queued() { return rx_.rxQueueCount(); }
  std::size_t queuedBytes() { return rx_.rxQueueBytes(); }

 private:
  z70::fakes::FakeSerialDevice device_;
  z70::ReceivePath rx_;
};

struct Expected {
  std::vector<std::string> lines;
  bool overlong = false;
};

// The line rules over the whole decoded stream.
Expected lineRules(const std::string& stream) {
  Expected e;
  std::string piece;
  for (char c : stream) {
    piece.push_back(c);
    const std::size_t n = piece.size();
    if (n < 2 || !isTerminatorPair(piece[n - 2], piece[n - 1])) continue;
    if (n > kLimit) {
      e.overlong = true;
    } else if (n > 2) {
      std::string line = piece;
      while (!line.empty() && (static_cast<unsigned char>(line.back()) < 0x20 ||
                               static_cast<unsigned char>(line.back()) > 0x7E))
        line.pop_back();
      e.lines.push_back(line);
    }
    piece.clear();
  }
  if (piece.size() > kLimit) e.overlong = true;
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t flags = in.byte();
  ReadSizes sizes(in.byte());
  const std::string wire = in.rest();

  z70::ParmrkDecoder decoder;
  decoder.setMarkedError(flags & (z70::leParity | z70::leFraming));
  Harness path;
  std::string stream;  // every byte the line assembly was given
  std::vector<std::string> lines;
  bool lineError = false;
  std::size_t at = 0;
  while (at < wire.size()) {
    const std::size_t n = std::min(sizes.next(), wire.size() - at);
    std::vector<std::uint8_t> bytes;
    const unsigned errors =
        decoder.decode(reinterpret_cast<const std::uint8_t*>(wire.data() + at), n, bytes);
    at += n;
    lineError = lineError || errors != 0;
    stream.append(bytes.begin(), bytes.end());
    path.deliver(bytes, errors);
    for (std::string& line : path.takeLines()) {
      require(line.size() <= kLimit - 2, "a reply line fits the line buffer");
      require(!holdsTerminatorPair(line), "a reply line holds no terminator pair");
      require(line.empty() || (line.back() >= 0x20 && line.back() <= 0x7E),
              "a reply line ends in a printable byte");
      lines.push_back(std::move(line));
    }
    require(path.queued() == 0 && path.queuedBytes() == 0, "taken lines leave the queue");
    require(path.pendingBytes() <= kLimit, "the line being assembled stays within its buffer");
  }

  const Expected expected = lineRules(stream);
  require(lines == expected.lines, "the lines are the pieces between terminator pairs");
  require(path.lineCount() == static_cast<std::int32_t>(lines.size()),
          "every accepted line is counted once");
  require(path.exchangeFailed() == (lineError || expected.overlong),
          "line errors and dropped lines, and only they, fail the exchange");
  return 0;
}
