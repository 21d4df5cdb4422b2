/*
 * Feeds bytes into a fake device and follows them through the receive path: into the buffer, out
 * as lines, onto the queue and from there to a consumer. Along the way it checks the line count,
 * the echo, the event that wakes consumers and the communication error flag. The opposite
 * direction goes through sendCommand, with its echo, log and status text. The queue and the buffer
 * are bounded, and the flag stays set until a flush, so several tests depend on the order of
 * feeding, flushing and taking.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "SerialTestSupport.h"

using namespace z70;
using namespace z70::test;

namespace {

// Takes lines without waiting until the queue is empty. The caller's queue is consumed by this, so
// checks on the queue's size belong before it.
std::vector<std::string> drainQueue(TPort& port) {
  std::vector<std::string> lines;
  std::string line;
  while (port.link().receivePath().popRxLine(line)) lines.push_back(line);
  return lines;
}

// Received lines are echoed with " > " in front, sent ones with " < ".
std::vector<std::string> echoesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(" > " + l);
  return out;
}

// ---- Line assembly

struct AssemblyCase {
  const char* name;
  std::vector<std::string> chunks;  // one received-characters notification each
  // Tells when a line is completed. "OK\r" followed by "\n" expects 0 here, because the pair is
  // complete only with the second notification.
  size_t queuedAfterFirstChunk;
  std::vector<std::string> lines;
  bool commError;
  // What remains in the buffer after the last chunk, such as "OK\r" when the second half of the
  // terminator never came.
  std::string leftInBuffer;
};

void PrintTo(const AssemblyCase& c, std::ostream* os) {
  *os << c.name;
}

std::string repeat(char c, size_t n) {
  return std::string(n, c);
}

// The two long rows sit on either side of the limit: 4094 characters plus the two terminator bytes
// make 4096 and fit, while 4095 plus two make 4097 and the line is dropped with the flag set.
const AssemblyCase kAssemblyCases[] = {
    {"CrLf", {"OK\r\n"}, 1, {"OK"}, false, ""},
    {"LfCr", {"OK\n\r"}, 1, {"OK"}, false, ""},
    {"LeadingTerminatorPairIsDroppedAndNotCounted", {"\r\nOK\r\n"}, 1, {"OK"}, false, ""},
    {"LineSplitAcrossNotifications", {"OK\r", "\n"}, 0, {"OK"}, false, ""},
    {"BytesContinueTheBufferOfEarlierNotifications", {"O", "K", "\r\n"}, 0, {"OK"}, false, ""},
    {"CrInsideLineStays", {"A\rB\r\n"}, 1, {"A\rB"}, false, ""},
    {"ControlByteAloneGivesEmptyLine", {"\x01\r\n"}, 1, {""}, false, ""},
    {"TrailingNonAsciiAndControlBytesRemoved", {"OK\x01\x80\xff\r\n"}, 1, {"OK"}, false, ""},
    {"TwoLinesInOneNotification", {"ATI\r\nOK\r\n"}, 2, {"ATI", "OK"}, false, ""},
    {"NoTerminatorNoLine", {"OK\r"}, 0, {}, false, "OK\r"},
    {"LongestLineFits", {repeat('A', 4094) + "\r\n"}, 1, {repeat('A', 4094)}, false, ""},
    {"LineOneByteTooLongIsDropped", {repeat('A', 4095) + "\r\n"}, 0, {}, true, ""},
    // 4097 bytes without a terminator: the partial line goes, and so does the rest of it up
    // to its terminator; the next line is whole again.
    {"OverlongWithoutTerminatorDroppedAndFlagged",
     {repeat('A', 4097), "tail\r\n", "OK\r\n"},
     0,
     {"OK"},
     true,
     ""},
};

class LineAssembly : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(LineAssembly, AssemblesQueuesCountsAndEchoes) {
  const auto& c = GetParam();
  PortRig rig;
  TPort& port = rig.start();
  for (size_t i = 0; i < c.chunks.size(); ++i) {
    rig.device.feed(c.chunks[i]);
    // Queue and event are compared after the first chunk, while it is still visible which
    // notification completed a line. The event has to be set exactly when something is queued.
    if (i == 0) {
      EXPECT_EQ(port.link().receivePath().rxQueueCount(), static_cast<int>(c.queuedAfterFirstChunk));
      EXPECT_EQ(port.link().receivePath().serialRxEvent().isSet(), c.queuedAfterFirstChunk > 0);
    }
  }
  EXPECT_EQ(port.link().receivePath().rxLineCount(), static_cast<std::int32_t>(c.lines.size()));
  EXPECT_EQ(rig.echo.lines, echoesOf(c.lines));
  EXPECT_EQ(port.link().receivePath().GetCommErrFlag(), c.commError);
  EXPECT_EQ(port.link().receivePath().rxBuffer(), c.leftInBuffer);
  // Comes after the checks on count and echo. Taking the lines empties the queue but does not
  // lower the count of received lines.
  EXPECT_EQ(drainQueue(port), c.lines);
  EXPECT_LE(port.link().receivePath().rxBuffer().size(), ReceivePath::kRxBufferLimit);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineAssembly, ::testing::ValuesIn(kAssemblyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineAssembly, BufferNeverGrowsPastTheLimit) {
  PortRig rig;
  TPort& port = rig.start();
  // 20 feeds of 1000 bytes without a terminator make 20000 bytes, several times the limit. The
  // size is checked after each feed, not just at the end.
  for (int i = 0; i < 20; ++i) {
    rig.device.feed(repeat('x', 1000));
    ASSERT_LE(port.link().receivePath().rxBuffer().size(), ReceivePath::kRxBufferLimit);
  }
  EXPECT_TRUE(port.link().receivePath().GetCommErrFlag());
  EXPECT_EQ(port.link().receivePath().rxQueueCount(), 0);
}

TEST(LineAssembly, FlushEndsTheDroppingOfAnOverlongLine) {
  PortRig rig;
  TPort& port = rig.start();
  // 5000 bytes exceed the limit, so the rest of this line is being dropped up to its terminator.
  // Without the flush the following "OK" would be taken for that rest and would vanish.
  rig.device.feed(repeat('x', 5000));
  port.link().receivePath().FlushSerialRx();
  rig.device.feed("OK\r\n");
  EXPECT_EQ(drainQueue(port), std::vector<std::string>{"OK"});
  EXPECT_FALSE(port.link().receivePath().GetCommErrFlag());
}

// ---- The queue's bound

TEST(QueueBound, LinesNobodyTakesAreKeptOnlyUpToTheBoundOldestGoFirst) {
  PortRig rig;
  TPort& port = rig.start();
  ReceivePath& rx = port.link().receivePath();
  // With 100 lines more than the queue holds, L0 to L99 are pushed out and L100 is the oldest one
  // left.
  const size_t extra = 100;
  for (size_t i = 0; i < ReceivePath::kQueueLimit + extra; ++i)
    rig.device.feed("L" + std::to_string(i) + "\r\n");
  EXPECT_EQ(rx.rxQueueCount(), static_cast<int>(ReceivePath::kQueueLimit));
  EXPECT_EQ(rx.droppedLines(), extra);
  // Every line was still counted and echoed; only the queue forgets.
  EXPECT_EQ(rx.rxLineCount(), static_cast<std::int32_t>(ReceivePath::kQueueLimit + extra));
  std::vector<std::string> lines = drainQueue(port);
  ASSERT_EQ(lines.size(), ReceivePath::kQueueLimit);
  EXPECT_EQ(lines.front(), "L" + std::to_string(extra));
  EXPECT_EQ(lines.back(), "L" + std::to_string(ReceivePath::kQueueLimit + extra - 1));
}

TEST(QueueBound, AFloodHoldsAtMostTheBoundAndItsMemoryGoesWithTheLines) {
  PortRig rig;
  TPort& port = rig.start();
  ReceivePath& rx = port.link().receivePath();
  const std::string line(1000, 'D');
  for (int i = 0; i < 5000; ++i) {
    rig.device.feed(line + "\r\n");
    ASSERT_LE(rx.rxQueueCount(), static_cast<int>(ReceivePath::kQueueLimit));
  }
  // The byte count covers the text of the lines without their terminators, so a full queue holds
  // the limit times 1000 bytes.
  EXPECT_EQ(rx.rxQueueBytes(), ReceivePath::kQueueLimit * line.size());
  // Taking lines gives their bytes back; a flush gives back the rest.
  std::string taken;
  // Each line taken lowers the byte count by its own 1000. If it did not, the count would drift
  // away from what the queue really holds.
  ASSERT_TRUE(rx.takeReplyLine(taken));
  EXPECT_EQ(rx.rxQueueBytes(), (ReceivePath::kQueueLimit - 1) * line.size());
  rx.FlushSerialRx();
  EXPECT_EQ(rx.rxQueueCount(), 0);
  EXPECT_EQ(rx.rxQueueBytes(), 0u);
}

TEST(DiscardBeforeCommand, StaleLinesNeverAnswerTheNextCommand) {
  PortRig rig;
  TPort& port = rig.start();
  ReceivePath& rx = port.link().receivePath();
  rig.device.feed("STALE1\r\nSTALE2\r\nPART");
  ASSERT_TRUE(rx.serialRxEvent().isSet());
  // Drops the finished lines and resets the event, so that the next wait is for a new line. A
  // flush differs: it also empties the buffer and clears the error flag, but leaves the event
  // alone.
  rx.discardBeforeCommand();
  EXPECT_EQ(rx.rxQueueCount(), 0);
  EXPECT_EQ(rx.rxQueueBytes(), 0u);
  EXPECT_FALSE(rx.serialRxEvent().isSet());
  // The partial line and the flag are the device side's business and stay.
  EXPECT_EQ(rx.rxBuffer(), "PART");
  // The terminator completes the partial line that was kept, so "PART" comes out as the first
  // line, ahead of "OK".
  rig.device.feed("\r\nOK\r\n");
  std::string line;
  ASSERT_TRUE(rx.takeReplyLine(line));
  EXPECT_EQ(line, "PART");
  ASSERT_TRUE(rx.takeReplyLine(line));
  EXPECT_EQ(line, "OK");
}

TEST(DiscardBeforeCommand, AfterAFloodTheReplyIsExact) {
  PortRig rig;
  TPort& port = rig.start();
  ReceivePath& rx = port.link().receivePath();
  // The old lines would otherwise stand in front of the reply, and the consumer would read noise
  // as the answer to its command.
  for (int i = 0; i < 1000; ++i) rig.device.feed("NOISE " + std::to_string(i) + "\r\n");
  rx.discardBeforeCommand();
  rig.device.feed("QVE Z70\r\nOK\r\n");
  std::string line;
  ASSERT_TRUE(rx.takeReplyLine(line));
  EXPECT_EQ(line, "QVE Z70");
  ASSERT_TRUE(rx.takeReplyLine(line));
  EXPECT_EQ(line, "OK");
  EXPECT_EQ(rx.rxQueueCount(), 0);
}

// ---- Consumer protocol

struct CountingWait {
  int waits = 0;
  // What the replaced wait reports. Timeout is the default, so a test that expects a line from the
  // wait has to set Signaled.
  ManualResetEvent::WaitResult result = ManualResetEvent::WaitResult::Timeout;
  // Runs in place of the waiting time. A test can feed a line here and so have it arrive during
  // the wait, without a second thread.
  std::function<void()> duringWait;
};

// Replaces the real wait by one that counts and returns at once, and checks that the usual
// duration was asked for. The hook refers to w, so w has to exist for as long as lines are taken
// through it.
void useCountingWait(TPort& port, CountingWait& w) {
  port.link().receivePath().setRxWait([&w](std::chrono::milliseconds d) {
    EXPECT_EQ(d, ReceivePath::kRxWait);
    ++w.waits;
    if (w.duringWait) w.duringWait();
    return w.result;
  });
}

TEST(ConsumerProtocol, QueuedLinesAreTakenWithoutWaiting) {
  PortRig rig;
  TPort& port = rig.start();
  CountingWait w;
  useCountingWait(port, w);
  rig.device.feed("ATS3?\r\nMSTR\r\n");
  std::string line;
  ASSERT_TRUE(port.link().receivePath().takeReplyLine(line));
  EXPECT_EQ(line, "ATS3?");
  // The event is already reset after the first take although MSTR is still queued. The second take
  // succeeds all the same, so the queue is looked at before the event.
  EXPECT_FALSE(port.link().receivePath().serialRxEvent().isSet());
  ASSERT_TRUE(port.link().receivePath().takeReplyLine(line));
  EXPECT_EQ(line, "MSTR");
  EXPECT_EQ(w.waits, 0);
  // Nothing left: one wait, then no line.
  EXPECT_FALSE(port.link().receivePath().takeReplyLine(line));
  // A failed take clears the caller's string, so an old line cannot be mistaken for a reply.
  EXPECT_EQ(line, "");
  EXPECT_EQ(w.waits, 1);
}

TEST(ConsumerProtocol, EmptyQueueWaitsOnceAndTakesALineThatArrivedMeanwhile) {
  PortRig rig;
  TPort& port = rig.start();
  CountingWait w;
  w.result = ManualResetEvent::WaitResult::Signaled;
  // The queue is empty when the take begins, and the line appears during the wait. After one
  // signalled wait the queue has to be looked at again.
  w.duringWait = [&] { rig.device.feed("OK\r\n"); };
  useCountingWait(port, w);
  std::string line;
  ASSERT_TRUE(port.link().receivePath().takeReplyLine(line));
  EXPECT_EQ(line, "OK");
  EXPECT_EQ(w.waits, 1);
  EXPECT_FALSE(port.link().receivePath().serialRxEvent().isSet());
}

TEST(ConsumerProtocol, FailedWaitReportsNoLine) {
  PortRig rig;
  TPort& port = rig.start();
  CountingWait w;
  // A failed wait ends the attempt even though a line arrived during it. The line is not lost, as
  // the queue count below shows.
  w.result = ManualResetEvent::WaitResult::Failed;
  w.duringWait = [&] { rig.device.feed("OK\r\n"); };
  useCountingWait(port, w);
  std::string line = "stale";
  EXPECT_FALSE(port.link().receivePath().takeReplyLine(line));
  EXPECT_EQ(line, "");
  // The line stays queued for the next attempt.
  EXPECT_EQ(port.link().receivePath().rxQueueCount(), 1);
}

TEST(ConsumerProtocol, RealEventWaitOnAnEmptyQueueTimesOut) {
  PortRig rig;
  TPort& port = rig.start();
  std::string line;
  // No wait hook is installed here, so this goes through the real event and returns after its
  // timeout.
  EXPECT_FALSE(port.link().receivePath().takeReplyLine(line));
}

// The monitor thread takes lines on its own thread while the UI thread assembles them.
TEST(ConsumerProtocol, LinesReachAConsumerThreadInOrder) {
  PortRig rig;
  TPort& port = rig.start();
  constexpr int kLines = 200;
  std::vector<std::string> got;
  std::thread consumer([&] {
    // Waits for the lines, not for a number of empty attempts: under a loaded machine the
    // producer may fall far behind, and only a generous deadline ends a real failure.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (static_cast<int>(got.size()) < kLines && std::chrono::steady_clock::now() < deadline) {
      // A take that times out without a line is no failure, the loop simply tries again. The
      // string vector belongs to this thread alone until join().
      if (port.link().receivePath().takeReplyLine(line)) got.push_back(line);
    }
  });
  for (int i = 0; i < kLines; ++i) rig.device.feed("L" + std::to_string(i) + "\r\n");
  // join() has to come before the first look at the collected lines, which are written on the
  // other thread without a lock.
  consumer.join();
  ASSERT_EQ(got.size(), static_cast<size_t>(kLines));
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], "L" + std::to_string(i));
}

// ---- sendCommand

struct SendCase {
  const char* name;
  std::string text;
  bool logOn;
  // The exact bytes on the device. A single carriage return follows the text, so an empty command
  // still sends "\r", while a text with three ampersands in a row sends nothing.
  std::string written;
  std::vector<std::string> echoed;
  // The third value of an entry is the number of lines received so far. A command that is not sent
  // is still logged.
  std::vector<RecordingLog::Entry> logged;
  std::string status;
};

void PrintTo(const SendCase& c, std::ostream* os) {
  *os << c.name;
}

// Two reply lines arrive before each command, so the log count is 2.
const SendCase kSendCases[] = {
    {"AtiWritesTextAndOneCr", "ATI", false, "ATI\r", {" < ATI"}, {}, "Sending: ATI"},
    {"AtiLogged", "ATI", true, "ATI\r", {" < ATI"}, {{1, "Send(): ATI", 2}}, "Sending: ATI"},
    {"EmptyTextSendsLoneCr", "", false, "\r", {" < "}, {}, "Sending: "},
    {"TripleAmpersandNotSentNotEchoed", "&&&", false, "", {}, {}, "Idle"},
    {"TripleAmpersandStillLogged", "&&&", true, "", {}, {{1, "Send(): &&&", 2}}, "Idle"},
    {"TripleAmpersandAnywhere", "AT&&&W", false, "", {}, {}, "Idle"},
    {"DoubleAmpersandIsSent", "AT&&W", false, "AT&&W\r", {" < AT&&W"}, {}, "Sending: AT&&W"},
};

class SendCommand : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendCommand, WritesEchoesLogsAndShowsStatus) {
  const auto& c = GetParam();
  PortRig rig;
  TPort& port = rig.start();
  ASSERT_TRUE(rig.device.isOpen());
  // These two lines raise the received count to the 2 that the log entries expect. They are echoed
  // as well, so the echo is cleared before the command is sent.
  rig.device.feed("X\r\nY\r\n");
  rig.echo.lines.clear();
  port.link().setLogging(c.logOn);
  port.link().sendCommand(c.text);
  EXPECT_EQ(rig.device.written, c.written);
  EXPECT_EQ(rig.echo.lines, c.echoed);
  EXPECT_EQ(rig.log.entries, c.logged);
  EXPECT_EQ(port.statusText(), c.status);
  EXPECT_EQ(rig.statusBar.panelText(2), c.status);
  EXPECT_TRUE(rig.dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SendCommand, ::testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing write goes to the error record like every port fault; the record's owner (the
// monitor thread) tells the user once. No box of its own, so no second message.
struct WriteFaultCase {
  const char* name;
  // Closes the port before sending. The closed port is recorded with the number 0, while the other
  // cases record the error of the failed write.
  bool closeFirst;
  int writeError;
  int recorded;
};

class SendCommandFaults : public ::testing::TestWithParam<WriteFaultCase> {};

TEST_P(SendCommandFaults, AreRecordedOnceWithTheirTrueNumberAndNoBoxOfTheirOwn) {
  const auto& c = GetParam();
  PortRig rig;
  TPort& port = rig.start();
  if (c.closeFirst) port.link().device().close();
  // Set after start-up, so opening the port succeeds and just the write of the command fails.
  rig.device.writeError = c.writeError;
  port.link().sendCommand("ATI");
  EXPECT_EQ(rig.device.written, "");
  EXPECT_TRUE(port.link().receivePath().GetCommErrFlag());
  EXPECT_EQ(rig.commErrors.codes, std::vector<int>{c.recorded});
  EXPECT_TRUE(rig.dialogs.shown.empty());
  // A command that could not be written must not be shown as being sent.
  EXPECT_EQ(port.statusText(), "Idle");
}

INSTANTIATE_TEST_SUITE_P(Cases, SendCommandFaults,
                         ::testing::Values(WriteFaultCase{"ClosedPort", true, 0, 0},
                                           WriteFaultCase{"VanishedDevice", false, EIO, EIO},
                                           WriteFaultCase{"Stalled", false, ETIMEDOUT, ETIMEDOUT}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Flush and the comm error flag

TEST(FlushSerialRx, PurgesBufferQueueAndFlagButLeavesTheEvent) {
  PortRig rig;
  TPort& port = rig.start();
  // One notification brings a complete line, the start of another and a parity error, so buffer,
  // queue, flag and event all have something to lose in the flush.
  rig.device.feed("L1\r\nPART", leParity);
  ASSERT_EQ(port.link().receivePath().rxBuffer(), "PART");
  ASSERT_EQ(port.link().receivePath().rxQueueCount(), 1);
  ASSERT_TRUE(port.link().receivePath().GetCommErrFlag());
  ASSERT_TRUE(port.link().receivePath().serialRxEvent().isSet());
  int purges = rig.device.purgeCount;
  port.link().receivePath().FlushSerialRx();
  EXPECT_EQ(rig.device.purgeCount, purges + 1);
  EXPECT_EQ(port.link().receivePath().rxBuffer(), "");
  EXPECT_EQ(port.link().receivePath().rxQueueCount(), 0);
  EXPECT_FALSE(port.link().receivePath().GetCommErrFlag());
  // The event stays set over an empty queue. A consumer that relies on the event alone could wake
  // up without finding a line.
  EXPECT_TRUE(port.link().receivePath().serialRxEvent().isSet());
  // The count of received lines is never reset.
  EXPECT_EQ(port.link().receivePath().rxLineCount(), 1);
}

TEST(CommErrFlag, StaysSetAcrossExchangesUntilFlush) {
  PortRig rig;
  TPort& port = rig.start();
  // Begins from a cleared flag, so that what is seen below comes from the framing error in the
  // first exchange.
  port.link().receivePath().FlushSerialRx();
  std::string line;
  // Exchange 1: the reply arrives with a framing error.
  port.link().sendCommand("ATS3?");
  rig.device.feed("MSTR\r\nOK\r\n", leFraming);
  EXPECT_TRUE(port.link().receivePath().GetCommErrFlag());
  // The bytes that did arrive are still lines.
  EXPECT_EQ(drainQueue(port), (std::vector<std::string>{"MSTR", "OK"}));
  // Exchanges 2 and 3 are clean, the flag stays.
  for (const char* cmd : {"ATS4?", "ATS5?"}) {
    // Neither a new command nor a clean reply clears the flag. Code that wants to judge a single
    // exchange has to flush before it.
    port.link().sendCommand(cmd);
    rig.device.feed("YES\r\nOK\r\n");
    EXPECT_TRUE(port.link().receivePath().GetCommErrFlag()) << cmd;
    drainQueue(port);
  }
  port.link().receivePath().FlushSerialRx();
  EXPECT_FALSE(port.link().receivePath().GetCommErrFlag());
  port.link().sendCommand("ATS6?");
  rig.device.feed("NO\r\nOK\r\n");
  EXPECT_FALSE(port.link().receivePath().GetCommErrFlag());
}

TEST(LineErrors, EveryKindSetsTheFlagThroughTheDevice) {
  for (unsigned kind : {leParity, leFraming, leOverrun, leRxOverflow, leBreak}) {
    // A new rig for each kind, because the flag stays set and would otherwise hide a kind that
    // does not set it.
    PortRig rig;
    TPort& port = rig.start();
    rig.device.feed("OK\r\n", kind);
    EXPECT_TRUE(port.link().receivePath().GetCommErrFlag()) << kind;
    EXPECT_EQ(port.link().receivePath().rxQueueCount(), 1) << kind;
    // A line error is not an error of the port itself.
    EXPECT_TRUE(rig.commErrors.codes.empty()) << kind;
  }
}

TEST(Serial1Error, SetsTheFlagAndRecordsTheNumber) {
  PortRig rig;
  TPort& port = rig.start();
  // Unlike a line error, a fault of the port itself is recorded with its number in addition to
  // setting the flag.
  rig.device.raiseError(EIO);
  EXPECT_TRUE(port.link().receivePath().GetCommErrFlag());
  EXPECT_EQ(rig.commErrors.codes, std::vector<int>{EIO});
}

TEST(Serial1Error, WithoutARecordTheWindowTellsTheUserItself) {
  PortRig rig;
  TPort& port = rig.start();
  // Without a record nobody else would report the fault, so the link shows the message itself, in
  // this case exactly once.
  port.link().setCommErrorRecord(nullptr);
  rig.device.raiseError(ENODEV);
  EXPECT_TRUE(port.link().receivePath().GetCommErrFlag());
  EXPECT_TRUE(rig.commErrors.codes.empty());
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].second, "The communication port is no longer available.");
}

TEST(Serial1Error, AFailingOpenIsRecorded) {
  PortRig rig({"COM1", "COM2"});
  rig.device.openErrors["COM2"] = EBUSY;
  TPort& port = rig.start();
  // Position 1 is COM2, whose open is set to fail. COM1 opened normally at start, so the one
  // recorded error belongs to this choice.
  port.comPortNumber.userSelect(1);
  EXPECT_FALSE(rig.device.isOpen());
  EXPECT_EQ(rig.commErrors.codes, std::vector<int>{EBUSY});
  EXPECT_TRUE(port.link().receivePath().GetCommErrFlag());
  // The controls are enabled again and the summary still names the chosen port.
  EXPECT_TRUE(port.baudRate.enabled());
  // The first five characters are the port name and its colon. The summary names the chosen port
  // although it is not open.
  EXPECT_EQ(rig.statusBar.panelText(0).substr(0, 5), "COM2:");
}

// ---- The queue itself

TEST(TsendQueue, FirstInFirstOut) {
  TsendQueue q;
  std::string s = "junk";
  // -1 means an empty queue, and the old content of the string is cleared. Otherwise the result is
  // the length of the text taken, 3 for "one".
  EXPECT_EQ(q.popString(s), -1);
  EXPECT_EQ(s, "");
  q.pushString("one");
  q.pushString("");
  q.pushString("three");
  EXPECT_EQ(q.count(), 3);
  EXPECT_EQ(q.popString(s), 3);
  EXPECT_EQ(s, "one");
  // An empty string is a valid entry and gives 0, which keeps it apart from the -1 of an empty
  // queue.
  EXPECT_EQ(q.popString(s), 0);
  EXPECT_EQ(s, "");
  // "three" is still queued at this point, so the -1 that follows shows that the clearing removed
  // it.
  q.clearStrings();
  EXPECT_EQ(q.popString(s), -1);
}

}  // namespace
