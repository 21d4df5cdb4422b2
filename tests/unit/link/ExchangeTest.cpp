#include <gtest/gtest.h>

#include <utility>

#include "link/LinkTexts.h"
#include "link/Protocol.h"
#include "unit/link/LinkRig.h"

namespace z70::test {
namespace {

using Lines = std::vector<std::string>;
using radiosim::Fault;
using R = TexchangeResult;

Texchange read(int reg) {
  return {"ATS" + std::to_string(reg) + "?", 2, kAckOk, 4, kFixedTimeout};
}

// The local radio in command mode, as after a log-on.
void commandMode(LinkRig& rig) {
  ASSERT_TRUE(rig.mon().exchange({"+++", 1, kAckOkOrError, 4, kFixedTimeout}).ok());
  rig.port.clearWritten();
}

TEST(Exchange, WritesTheCommandWithOneCrAndReturnsTheReplyLines) {
  LinkRig rig;
  commandMode(rig);
  rig.setLocalValue(13, "42");
  const R r = rig.mon().exchange(read(13));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.lines, (Lines{"42", "OK"}));
  EXPECT_EQ(rig.port.written(), (Lines{"ATS13?\r"}));
  EXPECT_EQ(rig.port.echoed().back(), " < ATS13?\r");
  ASSERT_FALSE(rig.port.statuses().empty());
  EXPECT_EQ(rig.port.statuses().back(),
            std::make_pair(std::string("Sending: ATS13?\r"), TstatusKind::Info));
  EXPECT_EQ(rig.dialogs.count(), 0u);  // the sending status shows no box
}

TEST(Exchange, ASilentRadioGetsEveryAttemptEachWithAWaitForALateReply) {
  LinkRig rig;
  rig.setLocalFault(Fault::Silent);
  const R r = rig.mon().exchange({"+++", 1, kAckOkOrError, 4, kFixedTimeout});
  EXPECT_EQ(r.outcome, R::NoAnswer);
  EXPECT_EQ(rig.port.commands(), (Lines{"+++", "+++", "+++", "+++"}));
  // Every time-out is followed by one more, in which a late reply would be thrown away.
  EXPECT_EQ(rig.port.pollsPerWrite(), (std::vector<int>{52, 52, 52, 52}));
}

TEST(Exchange, LogOnTimeOutsFollowTheBaudRate) {
  LinkRig rig;
  rig.port.setBaud(9600);
  rig.sim.faultFrom("ATI", Fault::Silent, -1);
  EXPECT_FALSE(rig.mon().logon());
  EXPECT_EQ(rig.port.commands(), (Lines{"+++", "ATI", "ATI", "ATI", "ATI"}));
  // The radio answered "+++": a late reply gets the full listen of one more time-out.
  EXPECT_EQ(rig.port.pollsPerWrite(), (std::vector<int>{1, 14, 14, 14, 14}));

  LinkRig rig2;
  rig2.port.setBaud(9600);
  rig2.sim.faultFrom("ATS3?", Fault::Silent, -1);
  EXPECT_FALSE(rig2.mon().logon());
  EXPECT_EQ(rig2.port.pollsPerWrite(), (std::vector<int>{1, 2, 12, 12, 12, 12}));
}

TEST(Exchange, ASilentLocalRadioFailsTheLogOnWithinFourTimeOutsAndShortListens) {
  LinkRig rig;
  rig.setLocalFault(Fault::Silent);
  EXPECT_FALSE(rig.mon().logon());
  EXPECT_EQ(rig.port.commands(), (Lines{"+++", "+++", "+++", "+++"}));
  // Each attempt waits the fixed time-out (26 receive steps); a radio that has never answered
  // gets the scan's short listen (2 steps) for a late reply, not a second time-out.
  EXPECT_EQ(rig.port.pollsPerWrite(), (std::vector<int>{28, 28, 28, 28}));
  EXPECT_EQ(rig.dialogs.count(), 1u);
}

// A learned time-out: each further attempt waits twice as long, up to the fixed time-out, and
// the late listen after a miss always reaches the fixed time-out from the write, so a reply
// within it is never taken for another attempt or command.
TEST(Exchange, ALearnedTimeOutBacksOffAndItsLateListenReachesTheFixedTimeOut) {
  LinkRig rig;
  commandMode(rig);
  rig.setLocalFault(Fault::Silent);
  Texchange learned{"ATS13?", 2, kAckOk, 4, 200};
  learned.ceiling = kFixedTimeout;
  learned.lateListen = 200;
  const R r = rig.mon().exchange(learned);
  EXPECT_EQ(r.outcome, R::NoAnswer);
  EXPECT_EQ(r.misses, 4);
  // Waits of 200, 400, 800 and 1600 ms (3, 5, 9, 17 receive steps), each followed by the
  // listen up to 2500 ms (24, 22, 18, 10 steps).
  EXPECT_EQ(rig.port.pollsPerWrite(), (std::vector<int>{27, 27, 27, 27}));
}

TEST(Exchange, ALateReplyDiscardedAfterAMissIsTimedAndTheRetryAnswers) {
  LinkRig rig;
  commandMode(rig);
  rig.setLocalValue(13, "42");
  rig.sim.withNetwork([](radiosim::Network& n) { n.local()->delayMs = 400; });
  Texchange learned{"ATS13?", 2, kAckOk, 4, 200};
  learned.ceiling = kFixedTimeout;
  learned.lateListen = 200;
  const R r = rig.mon().exchange(learned);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.lines, (Lines{"42", "OK"}));
  EXPECT_EQ(r.misses, 1);
  EXPECT_EQ(r.attempt, 2);
  // The first attempt's reply came 400 ms after its write, in the listen: a clean sample. The
  // second attempt waits 400 ms (five receive steps) and gets its own reply.
  EXPECT_EQ(r.lateMs, (std::vector<int32_t>{400}));
  EXPECT_EQ(r.responseMs, 400);
  EXPECT_EQ(rig.port.commands(), (Lines{"ATS13?", "ATS13?"}));
}

TEST(Exchange, WhatWasQueuedBeforeTheCommandNeverAnswersIt) {
  LinkRig rig;
  commandMode(rig);
  rig.setLocalValue(13, "42");
  rig.port.queueLines({"999", "OK"});  // a reply nobody asked for
  const R r = rig.mon().exchange(read(13));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.lines, (Lines{"42", "OK"}));
  EXPECT_EQ(rig.port.commands(), (Lines{"ATS13?"}));
}

TEST(Exchange, AReplyAfterTheTimeOutIsDiscardedAndNeverAnswersALaterCommand) {
  LinkRig rig;
  commandMode(rig);
  rig.setLocalValue(13, "42");
  rig.setLocalValue(2, "7");
  // The radio thinks 3 s over this one reply: 400 ms after the 2600 ms of receive attempts.
  rig.sim.faultFrom("ATS13?", Fault::Slow, 1);
  const R first = rig.mon().exchange(read(13));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.lines, (Lines{"42", "OK"}));
  EXPECT_EQ(rig.port.commands(), (Lines{"ATS13?", "ATS13?"}));  // answered by the second attempt
  const R second = rig.mon().exchange(read(2));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.lines, (Lines{"7", "OK"}));
}

TEST(Exchange, ARadioThatAlwaysAnswersLateFailsTheExchange) {
  LinkRig rig;
  commandMode(rig);
  rig.sim.faultFrom("ATS5?", Fault::Slow, -1);
  const R r = rig.mon().exchange(read(5));
  EXPECT_EQ(r.outcome, R::NoAnswer);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(rig.port.commands(), (Lines{"ATS5?", "ATS5?", "ATS5?", "ATS5?"}));
}

TEST(Exchange, LateRepliesOfAFailedExchangeNeverAnswerTheNextCommand) {
  LinkRig rig;
  commandMode(rig);
  rig.setLocalValue(13, "42");
  rig.setLocalValue(2, "7");
  // Each of the four attempts is answered 3 s after it, which is after its time-out.
  rig.sim.faultFrom("ATS13?", Fault::Slow, 4);
  EXPECT_EQ(rig.mon().exchange(read(13)).outcome, R::NoAnswer);
  const R next = rig.mon().exchange(read(2));
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.lines, (Lines{"7", "OK"}));
}

TEST(Exchange, EarlyTerminatorRestartsTheGathering) {
  LinkRig rig;
  // A lone "OK" to a two-line read is discarded; the lines that follow make the reply.
  rig.port.replaceReply("ATS10?", {"OK", "17", "OK"});
  const R r = rig.mon().exchange(read(10));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.lines, (Lines{"17", "OK"}));
  EXPECT_EQ(rig.port.written().size(), 1u);
}

TEST(Exchange, ALoneTerminatorUsesUpThePollsAndTheCommandIsSentAgain) {
  LinkRig rig;
  commandMode(rig);
  rig.setLocalValue(13, "17");
  rig.port.replaceReply("ATS13?", {"OK"});
  const R r = rig.mon().exchange(read(13));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(rig.port.commands(), (Lines{"ATS13?", "ATS13?"}));
  EXPECT_EQ(rig.port.pollsPerWrite()[0], 26);  // a reply came: no wait for a late one
  EXPECT_EQ(r.lines, (Lines{"17", "OK"}));
}

TEST(Exchange, SurplusLinesBeforeTheTerminatorKeepTheLatestOnes) {
  LinkRig rig;
  rig.port.replaceReply("ATS16?", {"noise", "more noise", "99", "OK"});
  rig.port.replaceReply("ATS5=3", {"echo", "OK"});
  const R read16 = rig.mon().exchange(read(16));
  ASSERT_TRUE(read16.ok());
  EXPECT_EQ(read16.lines, (Lines{"99", "OK"}));
  const R write5 = rig.mon().exchange({"ATS5=3", 1, kAckOk, 4, kFixedTimeout});
  ASSERT_TRUE(write5.ok());
  EXPECT_EQ(write5.lines, (Lines{"OK"}));
}

TEST(Exchange, ErrorIsAcceptedOnlyWhereTheMaskAllowsIt) {
  LinkRig rig;
  commandMode(rig);
  // In command mode already, the radio answers "+++" with "ERROR".
  EXPECT_TRUE(rig.mon().exchange({"+++", 1, kAckOkOrError, 4, kFixedTimeout}).ok());
  rig.port.clearWritten();
  // Register 10 is read-only: writing it gives "ERROR".
  const R r = rig.mon().exchange({"ATS10=3", 1, kAckOk, 4, kFixedTimeout});
  EXPECT_EQ(r.outcome, R::NoAnswer);
  EXPECT_EQ(rig.port.written().size(), 4u);
}

TEST(Exchange, AClosedPortFailsAtOnceWithoutSendingOrEcho) {
  LinkRig rig;
  rig.port.setOpen(false);
  EXPECT_EQ(rig.mon().exchange({"ATI", 2, kAckOk, 4, kFixedTimeout}).outcome, R::PortClosed);
  EXPECT_TRUE(rig.port.written().empty());
  EXPECT_TRUE(rig.port.echoed().empty());
  EXPECT_EQ(rig.dialogs.count(), 0u);
}

TEST(Exchange, ALineErrorFailsOnlyTheAttemptItCameIn) {
  LinkRig rig;
  commandMode(rig);
  rig.setLocalValue(1, "12");
  rig.setLocalValue(8, "3");
  rig.port.lineErrorOnReplyTo("ATS1?");
  const R r = rig.mon().exchange(read(1));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.lines, (Lines{"12", "OK"}));
  EXPECT_EQ(rig.port.commands(), (Lines{"ATS1?", "ATS1?"}));
  // The next exchange starts clean.
  const R next = rig.mon().exchange(read(8));
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.lines, (Lines{"3", "OK"}));
  EXPECT_EQ(rig.port.commands().size(), 3u);
}

TEST(Exchange, NoReplyAwaitedSucceedsAfterTheWrite) {
  LinkRig rig;
  const R r = rig.mon().exchange({"AT&R", 0, kAckOk, 1, kFixedTimeout});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(rig.port.pollsPerWrite(), (std::vector<int>{0}));
  EXPECT_TRUE(r.lines.empty());
}

TEST(Exchange, APendingCommErrorStopsTheAttemptsAndDropsLines) {
  LinkRig rig;
  rig.port.afterWrite = [&](const std::string&) { rig.mon().setCommError(5); };
  const R r = rig.mon().exchange({"+++", 1, kAckOkOrError, 4, kFixedTimeout});
  EXPECT_EQ(r.outcome, R::PortError);
  EXPECT_EQ(rig.port.written().size(), 1u);  // no second attempt
  EXPECT_TRUE(r.lines.empty());              // the reply was dropped
}

TEST(Exchange, AFailedWriteCountsAsAFailedAttempt) {
  LinkRig rig;
  rig.port.setWriteSucceeds(false);
  EXPECT_EQ(rig.mon().exchange({"AT&W", 1, kAckOk, 4, kFixedTimeout}).outcome, R::NoAnswer);
  EXPECT_TRUE(rig.port.echoed().empty());
}

TEST(Exchange, ACancelStopsWaitingAndNothingMoreGoesOut) {
  LinkRig rig;
  rig.setLocalFault(Fault::Silent);
  rig.port.afterWrite = [&](const std::string&) { rig.mon().requestCancel(); };
  const R r = rig.mon().exchange({"+++", 1, kAckOkOrError, 4, kFixedTimeout});
  EXPECT_EQ(r.outcome, R::Cancelled);
  EXPECT_EQ(rig.port.commands(), (Lines{"+++"}));
  EXPECT_LE(rig.port.pollsPerWrite()[0], 1);
}

// ---------------------------------------------------------------- a connection made again

// The radio behind a device server that restarted: it starts afresh, in data mode, and keeps
// the commands it received.
struct RestartedRadio {
  radiosim::RadioSim sim{localMaster()};
  Lines received;
  RestartedRadio() {
    sim.setLog([this](const std::string& line) {
      if (line.rfind("< ", 0) == 0) received.push_back(line.substr(2));
    });
  }
};

TEST(Exchange, AConnectionLostUnderAnExchangeIsLoggedOnAgainBeforeTheCommandGoesOutAgain) {
  LinkRig rig;
  commandMode(rig);
  RestartedRadio fresh;
  fresh.sim.withNetwork([](radiosim::Network& n) { n.local()->preset(13, "42"); });
  bool dropped = false;
  rig.port.afterWrite = [&](const std::string& cmd) {
    if (cmd != "ATS13?" || std::exchange(dropped, true)) return;
    rig.port.loseConnection(fresh.sim);  // the server restarts before it answers
  };
  const R r = rig.mon().exchange(read(13));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.lines, (Lines{"42", "OK"}));
  EXPECT_EQ(rig.port.commands(), (Lines{"ATS13?", "+++", "ATS13?"}));
  EXPECT_EQ(fresh.received, (Lines{"+++", "ATS13?"}));
  // Nothing can come over a connection that is gone: the wait ends at its first empty step,
  // without the late-reply wait.
  EXPECT_EQ(rig.port.pollsPerWrite().front(), 1);
}

TEST(Exchange, AConnectionMadeAgainFindsEveryKindOfCommandInCommandMode) {
  // A write, a store and the hang-up that awaits nothing: each is preceded by the escape.
  const Texchange cases[] = {{"ATS0=23", 1, kAckOk, 4, kFixedTimeout},
                             {"AT&W", 1, kAckOk, 4, kFixedTimeout},
                             {"ATH", 0, kAckOk, 1, kFixedTimeout}};
  for (const Texchange& request : cases) {
    LinkRig rig;
    commandMode(rig);
    RestartedRadio fresh;
    rig.port.loseConnection(fresh.sim);
    EXPECT_TRUE(rig.mon().exchange(request).ok()) << request.command;
    EXPECT_EQ(fresh.received, (Lines{"+++", request.command})) << request.command;
  }
}

TEST(Exchange, ACommandForADialledRadioIsNotAnsweredByTheLocalOneAfterTheConnectionIsMadeAgain) {
  LinkRig rig;
  rig.addRemote(5, 1);
  commandMode(rig);
  ASSERT_TRUE(rig.mon().exchange({"ATD5", 1, kAckOk, 4, kFixedTimeout}).ok());
  RestartedRadio fresh;
  rig.port.loseConnection(fresh.sim);
  EXPECT_EQ(rig.mon().exchange(read(1)).outcome, R::NoAnswer);
  // The local radio is in command mode again, but the read meant for radio 5 never reaches it.
  EXPECT_EQ(fresh.received, (Lines{"+++"}));
  // The local master's own commands go out as usual: the next dial, and after a hang-up the
  // local radio's reads.
  ASSERT_TRUE(rig.mon().exchange({"ATD5", 1, kAckOk, 4, kFixedTimeout}).ok());
  rig.port.loseConnection(fresh.sim);
  EXPECT_TRUE(rig.mon().exchange({"ATD6", 1, kAckOk, 4, kFixedTimeout}).ok());
  ASSERT_TRUE(rig.mon().exchange({"ATD", 1, kAckOk, 1, kFixedTimeout}).ok());
  rig.port.loseConnection(fresh.sim);
  EXPECT_TRUE(rig.mon().exchange(read(1)).ok());
  EXPECT_EQ(fresh.received, (Lines{"+++", "ATD5", "+++", "ATD6", "ATD", "+++", "ATS1?"}));
}

TEST(Exchange, AnEscapeThatIsNotAnsweredAfterTheConnectionIsMadeAgainFailsTheExchange) {
  LinkRig rig;
  commandMode(rig);
  RestartedRadio fresh;
  fresh.sim.withNetwork([](radiosim::Network& n) { n.local()->fault = Fault::Silent; });
  rig.port.loseConnection(fresh.sim);
  EXPECT_EQ(rig.mon().exchange(read(1)).outcome, R::NoAnswer);
  EXPECT_EQ(fresh.received, (Lines{"+++", "+++", "+++", "+++"}));
}

// ---------------------------------------------------------------- register values

TEST(RegisterRead, PassesTheTextAndItsNumericValue) {
  struct Case {
    std::string reply;
    int value;
  };
  const Case cases[] = {
      {"-151", 0},       {"0042", 42}, {"99999999999", 0}, {"2147483647", 2147483647},
      {"2147483648", 0}, {"x", 0},     {"MSTR", 0},        {"12000", 12000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    LinkRig rig;
    rig.port.replaceReply("ATS1?", {c.reply, "OK"});
    rig.exec->startGetLocalParamsTask({{0, 1}});
    ASSERT_TRUE(rig.stepUntil([&] { return !rig.dialogs.texts().empty(); }));
    const auto readings = rig.main.readings();
    ASSERT_GE(readings.size(), 2u);
    // readings[0] is the identification; register 1 comes first in every table.
    EXPECT_EQ(readings[1], (FakeMainWindowLink::Reading{1, c.value, c.reply}));
  }
}

// ---------------------------------------------------------------- identification, mode

struct IdentCase {
  std::string line;
  bool monitoring;
  int type;             // -1: refused
  std::string message;  // the log-on's message when refused
};

TEST(LogOn, IdentifiesTheRadioInsideAndOutsideMonitoring) {
  const IdentCase cases[] = {
      {"QVE Z70 V3.10", false, 0, ""},
      {"QVE V2.01", false, 0, ""},  // both tokens: the first rule wins
      {"QV Z70 V2.05", false, 1, ""},
      {"QV Z70 1.12", false, 2, ""},
      {"Z70", false, -1, linktext::kInvalidRevision},
      {"V3", false, -1, linktext::kInvalidRevision},
      {"QVE Z70 V3.10", true, 0, ""},
      {"QV Z70 V2.05", true, 1, ""},
      {"QV Z70 1.12", true, -1, linktext::kV1NoMonitor},
      {"Z70", true, -1, linktext::kV1NoMonitor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + (c.monitoring ? " monitoring" : ""));
    LinkRig rig;
    rig.setLocalIdent(c.line);
    if (c.monitoring) {
      rig.exec->startMonitorTask({{5, 1}});
    } else {
      rig.exec->startGetLocalParamsTask({{0, 1}});
    }
    rig.steps(1);  // the log-on
    if (c.type >= 0) {
      EXPECT_EQ(rig.mon().state(), TMonThread::Executing);
      EXPECT_EQ(rig.exec->curRadioType(), c.type);
      ASSERT_FALSE(rig.main.readings().empty());
      EXPECT_EQ(rig.main.readings()[0], (FakeMainWindowLink::Reading{-1, c.type, c.line}));
      EXPECT_TRUE(rig.dialogs.texts().empty());
      EXPECT_EQ(rig.port.commands().back(), "ATS3?");
    } else {
      EXPECT_EQ(rig.mon().state(), TMonThread::Idle);
      EXPECT_EQ(rig.dialogs.texts(), (Lines{c.message}));
      EXPECT_EQ(rig.port.commands(), (Lines{"+++", "ATI"}));  // no "ATS3?" after a refusal
    }
  }
}

struct ModeCase {
  std::string line;
  bool monitoring;
  std::string message;  // empty: accepted
};

TEST(LogOn, ChecksTheRadioModeInsideAndOutsideMonitoring) {
  const ModeCase cases[] = {
      {"MSTR", false, ""},
      {"SLAV", false, ""},
      {"RPTR", false, ""},
      {"BOSS", false, linktext::kInvalidMode},
      {"MSTR", true, ""},
      {"SLAV", true, linktext::kNotMaster},
      {"RPTR", true, linktext::kNotMaster},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + (c.monitoring ? " monitoring" : ""));
    LinkRig rig;
    rig.port.replaceReply("ATS3?", {c.line, "OK"});
    if (c.monitoring) {
      rig.exec->startMonitorTask({{5, 1}});
    } else {
      rig.exec->startGetLocalParamsTask({{0, 1}});
    }
    rig.steps(1);
    EXPECT_EQ(rig.mon().state(), c.message.empty() ? TMonThread::Executing : TMonThread::Idle);
    EXPECT_EQ(rig.dialogs.texts(), c.message.empty() ? Lines{} : Lines{c.message});
  }
}

TEST(LogOn, AFailedLogOnEndsTheGetWithItsMessageOnlyAndTheCommandsEnabled) {
  LinkRig rig;
  rig.setLocalFault(Fault::Silent);
  rig.port.queueLines({"stale"});
  rig.exec->startGetLocalParamsTask({{0, 1}});
  rig.steps(2);  // log-on fails; the list finds the thread idle
  EXPECT_EQ(rig.port.commands(), (Lines{"+++", "+++", "+++", "+++"}));
  // No "complete" box after a failure, but the commands are enabled again.
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kUnableRadio}));
  EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
  EXPECT_FALSE(rig.exec->monitorBusy());
}

}  // namespace
}  // namespace z70::test
