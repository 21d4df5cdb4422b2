/*
 * Drives a Tterminal and checks what becomes of its screen, input line, command history, stored
 * size and opening position. Most tests go through one of two rigs: TerminalRig puts a recording
 * sender behind the terminal, so a test sees the bare command text, while LinkedRig joins it to a
 * port's serial link on a fake device, so a test sees the bytes written and the replies echoed.
 * Both set the sender and call create() before the test body runs. A hidden terminal drops lines,
 * so tests that look for lines on the screen call show() first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "../serial/SerialTestSupport.h"
#include "diag/Terminal.h"

using namespace z70;
using namespace z70::test;

namespace {

// The wall clock stands still until a test sets t, so a test decides the stamp its lines get.
// steadyNow() stays at its epoch and sleepFor() returns at once, so nothing here waits in real
// time.
class FixedClock : public Clock {
 public:
  std::chrono::system_clock::time_point t{};
  std::chrono::system_clock::time_point now() const override { return t; }
  std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
  void sleepFor(std::chrono::milliseconds) const override {}
};

// A local time of day on a fixed date, whatever the time zone of the machine.
std::chrono::system_clock::time_point localTime(int h, int m, int s, int ms) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so 4 is May.
  tm.tm_year = 2004 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 17;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  // -1 lets mktime find out whether daylight saving time applies on that date; a fixed 0 or 1
  // could shift the hour in some time zones.
  tm.tm_isdst = -1;
  // std::tm has nothing finer than a second, so the milliseconds are added after the conversion.
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

// Keeps the text exactly as the terminal hands it over. There is no closing CR in it, which shows
// that the CR seen on the device in the port tests is added further down.
class RecordingSender : public CommandSender {
 public:
  std::vector<std::string> sent;
  void sendCommand(const std::string& text) override { sent.push_back(text); }
};

// The terminal is built from the store, clock and dialogs and is given a pointer to the sender.
// Members are made in the order they are declared and destroyed in reverse, so term has to stay
// last for all four to outlive it.
struct TerminalRig {
  MemorySettingsStore store;
  FixedClock clock;
  RecordingSender sender;
  RecordingDialogs dialogs;
  Tterminal term{store, kTestKey, clock, dialogs};
  TerminalRig() {
    term.setCommandSender(&sender);
    term.create();
  }
};

// Every part of the stamp is padded with zeros to a fixed width: 14, 3, 7 and 45 ms give
// "14:03:07.045". Later tests rely on that width when they cut the stamp off a line.
TEST(TerminalTimeStamp, HoursMinutesSecondsMilliseconds) {
  const struct {
    int h, m, s, ms;
    const char* text;
  } cases[] = {
      {14, 3, 7, 45, "14:03:07.045"},
      {0, 0, 0, 0, "00:00:00.000"},
      {23, 59, 59, 999, "23:59:59.999"},
      {9, 5, 1, 100, "09:05:01.100"},
  };
  TerminalRig rig;
  rig.term.show();
  for (const auto& c : cases) {
    rig.clock.t = localTime(c.h, c.m, c.s, c.ms);
    EXPECT_EQ(Tterminal::timeOfDay(rig.clock.t), c.text);
    rig.term.addLine(" > OK");
    // Stamp and text are joined with nothing between them; the blank after the stamp is the one
    // the text itself starts with.
    EXPECT_EQ(rig.term.termScreen.lines().back(), std::string(c.text) + " > OK");
  }
}

TEST(TerminalHidden, LinesAreDroppedAndHidingEmptiesTheWindow) {
  TerminalRig rig;
  rig.clock.t = localTime(10, 0, 0, 0);
  ASSERT_FALSE(rig.term.visible());
  // This line is lost, not held back: after the show() below, the screen has just the two lines
  // added later.
  rig.term.addLine(" < ATI");
  EXPECT_TRUE(rig.term.termScreen.lines().empty());
  rig.term.show();
  rig.term.addLine(" < ATI\r");
  rig.term.addLine(" > QVE Z70 V2.14");
  EXPECT_EQ(rig.term.termScreen.lines(),
            (std::vector<std::string>{"10:00:00.000 < ATI\r", "10:00:00.000 > QVE Z70 V2.14"}));
  // Text that was typed but not yet sent with Enter is thrown away by hide() together with the
  // screen.
  rig.term.input.typeText("AT");
  rig.term.hide();
  EXPECT_TRUE(rig.term.termScreen.lines().empty());
  EXPECT_EQ(rig.term.input.text(), "");
  rig.term.addLine(" > OK");
  rig.term.show();
  EXPECT_TRUE(rig.term.termScreen.lines().empty());
}

// What the radio sends is shown byte for byte: printable ASCII as it is, every other byte as
// an escape, so a Latin-1 "ü", a UTF-8 "ü" and line noise each look like what they are.
TEST(TerminalBytes, EveryByteOutsidePrintableAsciiIsShownAsItsValue) {
  const struct {
    // A std::string, because one case has a zero byte in the middle. That case gives its length,
    // 9, as a plain C string would end at the "A".
    std::string line;
    const char* shown;
  } cases[] = {
      {" > M\xFCller", " > M<0xFC>ller"},
      {" > M\xC3\xBCller", " > M<0xC3><0xBC>ller"},
      {std::string(" > A\0B\x7F\x80\xFF", 9), " > A<0x00>B<0x7F><0x80><0xFF>"},
      {" > tab\there", " > tab<0x09>here"},
      {" > <0xFC>", " > <0xFC>"},    // printable text that looks like an escape stays as sent
      {" < ATS3?\r", " < ATS3?\r"},  // a command's closing CR ends the line
      {" < AT\rX\r", " < AT<0x0D>X\r"},
      {" > ~ }", " > ~ }"},
  };
  TerminalRig rig;
  rig.clock.t = localTime(8, 0, 0, 0);
  rig.term.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    rig.term.addLine(c.line);
    // The cases share one screen, so just the newest line is compared.
    EXPECT_EQ(rig.term.termScreen.lines().back(), std::string("08:00:00.000") + c.shown);
  }
}

TEST(TerminalInput, EnterSendsTheTypedTextAndEmptiesTheInput) {
  TerminalRig rig;
  rig.term.show();
  rig.term.input.typeText("ATI");
  // Typing alone sends nothing; the command goes out with Enter, which is key 13.
  EXPECT_TRUE(rig.sender.sent.empty());
  rig.term.input.typeKey(13);
  EXPECT_EQ(rig.sender.sent, std::vector<std::string>{"ATI"});
  EXPECT_EQ(rig.term.input.text(), "");
  // Enter on an empty input is still a command, with empty text. The port test below shows what it
  // is for: a lone CR on the line.
  rig.term.input.typeKey(13);
  EXPECT_EQ(rig.sender.sent, (std::vector<std::string>{"ATI", ""}));
}

// The terminal and the port's serial link together, on a fake device.
struct LinkedRig {
  PortRig port{{"COM1"}};
  FixedClock clock;
  Tterminal term{port.store, kTestKey, clock, port.dialogs};
  // The link and the terminal are wired both ways: as line sink the terminal gets the lines to
  // show, and as command sender the link gets what is typed. With one of the two missing, a typed
  // command would either not reach the device or not appear on the screen.
  LinkedRig() {
    port.start();
    port.link->setLineSink(&term);
    term.setCommandSender(port.link.get());
    term.create();
    term.show();
    clock.t = localTime(14, 3, 7, 45);
  }
};

TEST(TerminalWithPort, EnterOnAnEmptyInputSendsALoneCr) {
  LinkedRig rig;
  rig.term.input.typeKey(13);
  EXPECT_EQ(rig.port.device.written, "\r");
  // The echo of an empty command is the stamp and the direction mark with nothing after it.
  EXPECT_EQ(rig.term.termScreen.lines(), std::vector<std::string>{"14:03:07.045 < "});
}

TEST(TerminalWithPort, TypedCommandAndItsReplies) {
  LinkedRig rig;
  rig.term.input.typeText("ATI");
  rig.term.input.typeKey(13);
  EXPECT_EQ(rig.port.device.written, "ATI\r");
  // One chunk with two replies becomes two screen lines, and the CR LF after each reply does not
  // show up on them.
  rig.port.device.feed("QVE Z70 V2.14\r\nOK\r\n");
  EXPECT_EQ(rig.term.termScreen.lines(),
            (std::vector<std::string>{"14:03:07.045 < ATI", "14:03:07.045 > QVE Z70 V2.14",
                                      "14:03:07.045 > OK"}));
  EXPECT_EQ(rig.port.port->statusText(), "Sending: ATI");
}

// Text with "&&&" in it is swallowed whole, so the "+++" before it does not reach the device
// either. The input is emptied all the same, as after a command that was sent.
TEST(TerminalWithPort, TripleAmpersandIsNeitherSentNorEchoed) {
  LinkedRig rig;
  rig.term.input.typeText("+++&&&");
  rig.term.input.typeKey(13);
  EXPECT_EQ(rig.port.device.written, "");
  EXPECT_TRUE(rig.term.termScreen.lines().empty());
  EXPECT_EQ(rig.term.input.text(), "");
}

// ---- Size

struct SizeCase {
  const char* name;
  std::optional<int> width, height;
  int expectW, expectH;
};

// The width decides whether anything is restored. A stored width of 640 alone gives 640 by 358,
// with the default height, but a stored height of 500 alone is ignored and the size stays 729 by
// 358.
TEST(TerminalSize, RestoredInOneGuardedStep) {
  const SizeCase cases[] = {
      {"none", std::nullopt, std::nullopt, 729, 358},
      {"both", 800, 400, 800, 400},
      {"widthOnly", 640, std::nullopt, 640, 358},
      {"heightOnly", std::nullopt, 500, 729, 358},
  };
  for (const auto& c : cases) {
    // A new store for each case, so that a size written for one case cannot turn up in the next.
    MemorySettingsStore store;
    auto& v = store.user(kTestKey);
    if (c.width) v.integers["termWidth"] = *c.width;
    if (c.height) v.integers["termHeight"] = *c.height;
    FixedClock clock;
    RecordingDialogs dialogs;
    Tterminal term(store, kTestKey, clock, dialogs);
    term.create();
    EXPECT_EQ(term.width(), c.expectW) << c.name;
    EXPECT_EQ(term.height(), c.expectH) << c.name;
    EXPECT_EQ(term.caption(), "terminal");
  }
}

TEST(TerminalSize, CloseStoresTheSize) {
  TerminalRig rig;
  rig.term.show();
  // The size is changed after show(), so the 700 and 300 found in the store can only come from
  // close(), which also hides the window.
  rig.term.setBounds(10, 20, 700, 300);
  rig.term.close();
  EXPECT_FALSE(rig.term.visible());
  EXPECT_EQ(rig.store.user(kTestKey).integers["termWidth"], 700);
  EXPECT_EQ(rig.store.user(kTestKey).integers["termHeight"], 300);
}

TEST(TerminalSize, ResizeLaysOutScreenAndInput) {
  TerminalRig rig;
  // With atHeight at 13 the input line is 19 high, 6 more than that. It sits at the bottom over
  // the full width, and the screen gets the rest: 319 - 19 = 300.
  rig.term.atHeight = 13;
  rig.term.setClientSize(713, 319);
  rig.term.resized();
  EXPECT_EQ(rig.term.termScreen.bounds(), (Bounds{0, 0, 713, 300}));
  EXPECT_EQ(rig.term.input.bounds(), (Bounds{0, 300, 713, 19}));
}

// ---- Scrollback, history, the screen's menu, placement

TEST(TerminalScrollback, KeepsTheLastTenThousandLines) {
  TerminalRig rig;
  rig.term.show();
  // 2500 lines too many push out L0 to L2499, so the oldest line left is L2500 and the newest is
  // L(total - 1).
  const std::size_t total = Tterminal::kScrollback + 2500;
  for (std::size_t i = 0; i < total; ++i) rig.term.addLine(" > L" + std::to_string(i));
  ASSERT_EQ(rig.term.termScreen.lineCount(), Tterminal::kScrollback);
  auto lines = rig.term.termScreen.lines();
  const std::string stamp = "00:00:00.000";
  EXPECT_EQ(lines.front().substr(stamp.size()), " > L2500");
  EXPECT_EQ(lines.back().substr(stamp.size()), " > L" + std::to_string(total - 1));
}

// A junk stream makes few but long lines (each byte shown as "<0x..>"): the screen is bounded
// by its bytes as well, keeping the newest lines whole.
TEST(TerminalScrollback, AJunkStreamKeepsTheScreenWithinItsBytes) {
  TerminalRig rig;
  rig.term.show();
  const std::string junk(4096, '\xFC');  // a receive buffer's worth without a line end
  // Byte 0xFC is shown as "<0xFC>", six characters, so 4096 of them take 24576 on the screen.
  const std::size_t shown = Tterminal::byteView(junk).size();
  // Enough lines to fill the byte limit about three times over.
  const std::size_t total = 3 * Tterminal::kScrollbackBytes / shown;
  for (std::size_t i = 0; i < total; ++i)
    rig.term.addLine(" > " + std::to_string(i) + junk);
  const Memo& screen = rig.term.termScreen;
  EXPECT_LE(screen.byteCount(), Tterminal::kScrollbackBytes);
  // About a third of the lines can fit, so fewer than half being left proves that old ones were
  // dropped.
  EXPECT_LT(screen.lineCount(), total / 2);
  std::size_t sum = 0;
  for (const auto& l : screen.lines()) sum += l.size();
  // byteCount() is the sum of the line lengths, with nothing added for line ends.
  EXPECT_EQ(sum, screen.byteCount());
  // The newest lines stay, in order and whole.
  const std::string stamp = "00:00:00.000";
  const auto lines = screen.lines();
  EXPECT_EQ(lines.back(), stamp + " > " + std::to_string(total - 1) + Tterminal::byteView(junk));
  // The numbers run without a gap: if 10 lines were left of 30, numbered 0 to 29, the oldest would
  // have to be 20, which is total - lines.size().
  EXPECT_EQ(lines.front().substr(stamp.size()),
            " > " + std::to_string(total - lines.size()) + Tterminal::byteView(junk));
  // Hiding empties it, bytes and all.
  rig.term.hide();
  EXPECT_EQ(screen.byteCount(), 0u);
}

// Goes the way of a user, typing and then Enter, so the text passes through both the sending and
// the history.
void typeLine(Tterminal& term, const std::string& text) {
  term.input.typeText(text);
  term.input.typeKey(13);
}

TEST(TerminalHistory, UpAndDownRecallTheCommandsInOrder) {
  TerminalRig rig;
  // The window is not shown in this test: the history is kept for a hidden terminal too, unlike
  // the screen lines.
  for (const char* c : {"ATI", "ATS3?", "ATS3?", "", "AT&W"}) typeLine(rig.term, c);
  // Empty lines and repeats of the last command are not kept.
  EXPECT_EQ(rig.term.history(), (std::deque<std::string>{"ATI", "ATS3?", "AT&W"}));
  struct Step {
    int key;
    const char* input;
  };
  // Up starts at the newest command and stays on the oldest when there is nothing older. Down goes
  // back towards the newest; one step past it empties the input, and further steps leave it empty.
  const Step steps[] = {{Tterminal::kKeyUp, "AT&W"},    {Tterminal::kKeyUp, "ATS3?"},
                        {Tterminal::kKeyUp, "ATI"},     {Tterminal::kKeyUp, "ATI"},
                        {Tterminal::kKeyDown, "ATS3?"}, {Tterminal::kKeyDown, "AT&W"},
                        {Tterminal::kKeyDown, ""},      {Tterminal::kKeyDown, ""}};
  for (const auto& st : steps) {
    rig.term.inputKeyDown(st.key);
    EXPECT_EQ(rig.term.input.text(), st.input);
  }
  // A recalled command is sent as it stands and becomes the newest.
  rig.term.inputKeyDown(Tterminal::kKeyUp);
  // The steps above ended past the newest command, so the first Up gives "AT&W" and this second
  // one "ATS3?".
  rig.term.inputKeyDown(Tterminal::kKeyUp);
  rig.term.input.typeKey(13);
  EXPECT_EQ(rig.sender.sent.back(), "ATS3?");
  // "ATS3?" is in the history already, but the last command was "AT&W", so it does not count as a
  // repeat and is added at the end.
  EXPECT_EQ(rig.term.history().back(), "ATS3?");
}

TEST(TerminalHistory, IsBoundedAndKeptAcrossRuns) {
  MemorySettingsStore store;
  FixedClock clock;
  RecordingDialogs dialogs;
  {
    // No sender is set here, and the history fills up without one.
    Tterminal term(store, kTestKey, clock, dialogs);
    term.create();
    for (std::size_t i = 0; i < Tterminal::kHistory + 20; ++i)
      typeLine(term, "ATS" + std::to_string(i) + "?");
    EXPECT_EQ(term.history().size(), Tterminal::kHistory);
  }
  // The first terminal is destroyed by now, and close() was not called on it. The commands must
  // have reached the store without it.
  Tterminal next(store, kTestKey, clock, dialogs);
  next.create();
  ASSERT_EQ(next.history().size(), Tterminal::kHistory);
  // Commands 0 to kHistory + 19 were typed, so the first 20, ATS0? to ATS19?, have fallen out.
  EXPECT_EQ(next.history().front(), "ATS20?");
  EXPECT_EQ(next.history().back(), "ATS" + std::to_string(Tterminal::kHistory + 19) + "?");
  next.inputKeyDown(Tterminal::kKeyUp);
  EXPECT_EQ(next.input.text(), next.history().back());
}

TEST(TerminalMenu, ClearEmptiesTheScreenAndSaveAsWritesItsLines) {
  TerminalRig rig;
  rig.term.show();
  EXPECT_EQ(rig.term.copyItem->caption(), "&Copy");
  rig.term.addLine(" < ATI");
  rig.term.addLine(" > QVE Z70");
  // The process id in the name keeps test runs at the same time from writing to one file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("z70-terminal-" + std::to_string(::getpid()) + ".txt"))
                               .string();
  // savePath is the answer the recorded file box gives, so it has to be set before the click. Left
  // empty, it stands for a cancelled box.
  rig.dialogs.savePath = path;
  rig.term.saveAsItem->click();
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  // Every line ends with a newline, the last one included.
  EXPECT_EQ(text, "00:00:00.000 < ATI\n00:00:00.000 > QVE Z70\n");
  rig.term.clearItem->click();
  EXPECT_TRUE(rig.term.termScreen.lines().empty());
  // A cancelled file box writes nothing.
  rig.dialogs.savePath.clear();
  rig.term.saveAsItem->click();
  // Neither the save that worked nor the cancelled one brought up a message.
  EXPECT_TRUE(rig.dialogs.shown.empty());
}

// Cases that leave out the width expect the terminal at its design width; the narrowed ones give
// the width that is left beside the main window.
struct PlacementCase {
  const char* name;
  Bounds screen;  // all zero: the view has not said
  Bounds mainWindow;
  int left;  // where the terminal opens
  int width = Tterminal::kDesignWidth;
};

class TerminalPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TerminalPlacement, OpensBesideTheMainWindowOnTheSideThatHasRoom) {
  const PlacementCase& c = GetParam();
  TerminalRig rig;
  Form mainWindow("main");
  mainWindow.setBounds(c.mainWindow.left, c.mainWindow.top, c.mainWindow.width,
                       c.mainWindow.height);
  // The screen area and the owner window are set before show(), since the position and width are
  // checked right after it. The top follows the main window in every case.
  rig.term.setScreenArea(c.screen);
  rig.term.setOwnerWindow(&mainWindow);
  rig.term.show();
  EXPECT_EQ(rig.term.left(), c.left);
  EXPECT_EQ(rig.term.top(), c.mainWindow.top);
  EXPECT_EQ(rig.term.width(), c.width);
}

constexpr int kGap = Tterminal::kBesideGap;
constexpr int kTerm = Tterminal::kDesignWidth;

// On the right the terminal starts at left + width + kGap of the main window; on the left it ends
// kGap before it. With the main window at 438 and 576 wide on a 1280 screen, 438 is free on the
// left and 1280 - 1014 = 266 on the right, so it opens at 0, 438 - kGap wide. On the second screen
// the same sum starts from that screen's left edge, 1280. With less than kMinBesideWidth on both
// sides it keeps its design width and overlaps the main window.
INSTANTIATE_TEST_SUITE_P(
    Screens, TerminalPlacement,
    ::testing::Values(
        PlacementCase{"ScreenUnknown", {}, {100, 50, 800, 600}, 100 + 800 + kGap},
        PlacementCase{"RoomOnTheRight", {0, 0, 3000, 1000}, {100, 50, 800, 600}, 100 + 800 + kGap},
        // The main window on the right half of the screen: the terminal goes to its left.
        PlacementCase{"RoomOnlyOnTheLeft",
                      {0, 0, 1280, 900},
                      {kTerm + 2 * kGap, 40, 700, 600},
                      kGap},
        // A wide main window leaves too little room on either side: at its width on the
        // side with more room.
        PlacementCase{"NoRoomMoreOnTheLeft", {0, 0, 1280, 900}, {300, 40, 900, 600}, 0},
        PlacementCase{"NoRoomMoreOnTheRight", {0, 0, 1280, 900}, {60, 40, 900, 600},
                      60 + 900 + kGap},
        // A centred main window: the wider side still holds a readable terminal, narrowed.
        PlacementCase{"NarrowedToTheRoomOnTheLeft",
                      {0, 0, 1280, 900},
                      {438, 40, 576, 600},
                      0,
                      438 - kGap},
        PlacementCase{"NarrowedToTheRoomOnTheRight",
                      {0, 0, 1280, 900},
                      {200, 40, 576, 600},
                      200 + 576 + kGap,
                      1280 - (200 + 576 + kGap)},
        PlacementCase{"NarrowedOnASecondScreen",
                      {1280, 0, 1280, 900},
                      {1280 + 438, 40, 576, 600},
                      1280,
                      438 - kGap},
        // Exactly the narrowest readable width is still beside.
        PlacementCase{"NarrowedToTheNarrowestWidth",
                      {0, 0, 1280, 900},
                      {Tterminal::kMinBesideWidth + kGap, 40, 800, 600},
                      0,
                      Tterminal::kMinBesideWidth}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
