#include <gtest/gtest.h>

#include "link/LinkTexts.h"
#include "link/Protocol.h"
#include "unit/link/LinkRig.h"

namespace z70::test {
namespace {

using Lines = std::vector<std::string>;

// A radio that answers each command with the next scripted reply.
void script(LinkRig& rig, std::vector<Lines> replies) {
  auto shared = std::make_shared<std::vector<Lines>>(std::move(replies));
  auto next = std::make_shared<size_t>(0);
  rig.port.setResponder([shared, next](const std::string&) {
    return *next < shared->size() ? (*shared)[(*next)++] : Lines{};
  });
}

TEST(Exchange, WritesTheCommandWithOneCrAndKeepsTheReplyLines) {
  LinkRig rig;
  script(rig, {{"0042", "OK"}});
  rig.mon().setExchange(kAckOk, 2, 4, kFixedTimeout);
  ASSERT_TRUE(rig.mon().send("ATS5?"));
  EXPECT_EQ(rig.port.written(), (Lines{"ATS5?\r"}));
  EXPECT_EQ(rig.mon().respStrArr(), (Lines{"0042", "OK"}));
  EXPECT_EQ(rig.port.echoed(), (Lines{" < ATS5?\r"}));
  ASSERT_FALSE(rig.port.statuses().empty());
  EXPECT_EQ(rig.port.statuses().back().first, "Sending: ATS5?\r");
  EXPECT_EQ(rig.port.statuses().back().second, TstatusKind::Info);
  EXPECT_EQ(rig.dialogs.count(), 0u);  // the sending status shows no box
}

TEST(Exchange, ASilentRadioGetsEveryAttemptWithAllItsPolls) {
  LinkRig rig;
  rig.net.answersPlus = false;
  rig.mon().setExchange(kAckOkOrError, 1, 4, kFixedTimeout);
  EXPECT_FALSE(rig.mon().send("+++"));
  EXPECT_EQ(rig.port.commands(), (Lines{"+++", "+++", "+++", "+++"}));
  EXPECT_EQ(rig.port.pollsPerWrite(), (std::vector<int>{26, 26, 26, 26}));
}

TEST(Exchange, LogOnTimeOutsFollowTheBaudRate) {
  LinkRig rig;
  rig.port.setBaud(9600);
  // "+++" answers, then the radio falls silent: ATI gets 4 attempts of 7 polls.
  script(rig, {{"OK"}});
  EXPECT_FALSE(rig.mon().logon());
  EXPECT_EQ(rig.port.commands(), (Lines{"+++", "ATI", "ATI", "ATI", "ATI"}));
  EXPECT_EQ(rig.port.pollsPerWrite(), (std::vector<int>{1, 7, 7, 7, 7}));

  LinkRig rig2;
  rig2.port.setBaud(9600);
  script(rig2, {{"OK"}, {"QV Z70 V2.05", "OK"}});
  EXPECT_FALSE(rig2.mon().logon());
  EXPECT_EQ(rig2.port.pollsPerWrite(), (std::vector<int>{1, 2, 6, 6, 6, 6}));
}

TEST(Exchange, EarlyTerminatorRestartsTheGathering) {
  LinkRig rig;
  // A lone "OK" to a two-line read is discarded; the lines that follow make the reply.
  script(rig, {{"OK", "17", "OK"}});
  rig.mon().setExchange(kAckOk, 2, 4, kFixedTimeout);
  ASSERT_TRUE(rig.mon().send("ATS10?"));
  EXPECT_EQ(rig.mon().respStrArr(), (Lines{"17", "OK"}));
  EXPECT_EQ(rig.port.written().size(), 1u);
}

TEST(Exchange, ALoneTerminatorUsesUpThePollsAndTheCommandIsSentAgain) {
  LinkRig rig;
  script(rig, {{"OK"}, {"17", "OK"}});
  rig.mon().setExchange(kAckOk, 2, 4, kFixedTimeout);
  ASSERT_TRUE(rig.mon().send("ATS10?"));
  EXPECT_EQ(rig.port.commands(), (Lines{"ATS10?", "ATS10?"}));
  EXPECT_EQ(rig.port.pollsPerWrite()[0], 26);
  EXPECT_EQ(rig.mon().respStrArr(), (Lines{"17", "OK"}));
}

TEST(Exchange, SurplusLinesBeforeTheTerminatorKeepTheLatestOnes) {
  LinkRig rig;
  script(rig, {{"noise", "more noise", "99", "OK"}, {"echo", "OK"}});
  rig.mon().setExchange(kAckOk, 2, 4, kFixedTimeout);
  ASSERT_TRUE(rig.mon().send("ATS16?"));
  EXPECT_EQ(rig.mon().respStrArr(), (Lines{"99", "OK"}));
  rig.mon().setExchange(kAckOk, 1, 4, kFixedTimeout);
  ASSERT_TRUE(rig.mon().send("ATS5=3"));
  EXPECT_EQ(rig.mon().respStrArr(), (Lines{"OK"}));
}

TEST(Exchange, ErrorIsAcceptedOnlyWhereTheMaskAllowsIt) {
  LinkRig rig;
  script(rig, {{"ERROR"}});
  rig.mon().setExchange(kAckOkOrError, 1, 4, kFixedTimeout);
  EXPECT_TRUE(rig.mon().send("+++"));

  LinkRig rig2;
  rig2.port.setResponder([](const std::string&) { return Lines{"ERROR"}; });
  rig2.mon().setExchange(kAckOk, 1, 4, kFixedTimeout);
  EXPECT_FALSE(rig2.mon().send("ATS5=3"));
  EXPECT_EQ(rig2.port.written().size(), 4u);
}

TEST(Exchange, AClosedPortFailsAtOnceWithoutSendingOrEcho) {
  LinkRig rig;
  rig.port.setOpen(false);
  rig.mon().setExchange(kAckOk, 2, 4, kFixedTimeout);
  EXPECT_FALSE(rig.mon().send("ATI"));
  EXPECT_TRUE(rig.port.written().empty());
  EXPECT_TRUE(rig.port.echoed().empty());
  EXPECT_EQ(rig.dialogs.count(), 0u);
}

TEST(Exchange, ALineErrorFailsEveryAttempt) {
  LinkRig rig;
  rig.port.setCommErrFlag(true);
  rig.mon().setExchange(kAckOk, 2, 4, kFixedTimeout);
  EXPECT_FALSE(rig.mon().send("ATS1?"));
  EXPECT_EQ(rig.port.written().size(), 4u);
}

TEST(Exchange, NoReplyAwaitedSucceedsAfterTheWrite) {
  LinkRig rig;
  rig.mon().setExchange(kAckOk, 0, 1, kFixedTimeout);
  EXPECT_TRUE(rig.mon().send("AT&R"));
  EXPECT_EQ(rig.port.pollsPerWrite(), (std::vector<int>{0}));
  EXPECT_TRUE(rig.mon().respStrArr().empty());
}

TEST(Exchange, APendingCommErrorStopsTheAttemptsAndDropsLines) {
  LinkRig rig;
  rig.port.afterWrite = [&](const std::string&) { rig.mon().setCommError(5); };
  rig.mon().setExchange(kAckOk, 2, 4, kFixedTimeout);
  EXPECT_FALSE(rig.mon().send("ATS1?"));
  EXPECT_EQ(rig.port.written().size(), 1u);            // no second attempt
  EXPECT_EQ(rig.mon().respStrArr(), (Lines{"", ""}));  // the reply was dropped
}

TEST(Exchange, AFailedWriteCountsAsAFailedAttempt) {
  LinkRig rig;
  rig.port.setWriteSucceeds(false);
  rig.mon().setExchange(kAckOk, 1, 4, kFixedTimeout);
  EXPECT_FALSE(rig.mon().send("AT&W"));
  EXPECT_TRUE(rig.port.echoed().empty());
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
    rig.net.values[1] = c.reply;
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
    rig.net.identOverride = c.line;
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
    rig.net.localMode = c.line;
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

TEST(LogOn, FlushesTheReceiveSideFirstAndReportsAFailedExchange) {
  LinkRig rig;
  rig.net.answersPlus = false;
  rig.port.queueLines({"stale"});
  rig.exec->startGetLocalParamsTask({{0, 1}});
  rig.steps(2);  // log-on fails; the list finds the thread idle
  EXPECT_EQ(rig.port.flushes(), 1);
  EXPECT_EQ(rig.port.commands(), (Lines{"+++", "+++", "+++", "+++"}));
  EXPECT_EQ(rig.events("error:"), (Lines{linktext::kUnableRadio}));
  // The completion procedure still runs, after the error.
  EXPECT_EQ(rig.dialogs.texts(), (Lines{linktext::kUnableRadio, linktext::kGetLocalComplete}));
  EXPECT_EQ(rig.main.procsEnables(), (std::vector<bool>{true}));
}

}  // namespace
}  // namespace z70::test
