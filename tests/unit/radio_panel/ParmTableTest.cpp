// The declaration of every panel parameter, walked row by row through both directions: a reply
// into the panel and back out as the written text, and a project key's text into the panel and
// back out. A row whose two directions disagree fails here.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "platform/BaudRates.h"
#include "radio/ParmTable.h"
#include "radio/ReplyValue.h"

namespace z70::test {
namespace {

// The replies a row can take and the text written back for each, on types 0/1 and type 2.
struct Sample {
  // For a selector this is a letter of the type 0/1 codes, whichever type the text is later
  // written for.
  std::string reply;
  std::string written;
  std::string writtenV1;
};

// Numbers are tried at both ends of their range, lists at each item the panel offers and selectors
// at each wire code. The panel is consulted only for list rows, whose items live in the control
// rather than in the row.
std::vector<Sample> samplesOf(const TparmRow& row, const TparmPanel& panel) {
  std::vector<Sample> out;
  switch (row.kind) {
    case TparmKind::Number:
      for (int32_t n : {row.min, row.max}) {
        // The radio keeps the flush time in tenths of a second.
        const std::string t = std::to_string(row.parmNo == pnFlushTime ? n * 10 : n);
        out.push_back({t, t, t});
      }
      break;
    case TparmKind::List:
      for (const std::string& item : (panel.*row.list).items()) {
        std::string t = item;
        // Items may be padded for display while replies are not: "  9600" in the list becomes the
        // reply "9600".
        std::erase(t, ' ');
        out.push_back({t, t, t});
      }
      break;
    case TparmKind::Selector:
      // The position ties the two code strings together: entry p is read by its letter in wire and
      // written to type 2 by the letter at the same place in wireV1. An empty wireV1 means both
      // use the same letters.
      for (int32_t p = 0; p < row.entryCount(); ++p) {
        const std::string w(1, row.wire[static_cast<size_t>(p)]);
        const std::string v1 =
            row.wireV1.empty() ? w : std::string(1, row.wireV1[static_cast<size_t>(p)]);
        out.push_back({w, w, v1});
      }
      break;
  }
  return out;
}

class EveryRow : public ::testing::TestWithParam<size_t> {
 protected:
  const TparmRow& row() const { return parmRows()[GetParam()]; }
};

TEST_P(EveryRow, AReplyIsWrittenBackAsItCame) {
  Panel p;
  // A master ID shows only while roaming is bound to a master.
  p.form.radioMode.setItemIndex(1);
  // Index 1 is Master ID. The mode was set to Slave first because roaming is disabled on a master.
  p.form.roaming.setItemIndex(1);
  for (const Sample& s : samplesOf(row(), p.form)) {
    p.values.setFormValue(row().parmNo, replyNumericValue(s.reply), s.reply);
    EXPECT_EQ(p.values.getFormValue(1, row().parmNo, false), s.written) << row().label;
    EXPECT_EQ(p.values.getFormValue(1, row().parmNo, true), s.writtenV1) << row().label;
    if (row().kind == TparmKind::Selector) {
      // Reading and writing could agree with each other and still show the wrong entry, so the
      // position itself is checked against the letter's place in wire.
      EXPECT_EQ((p.form.*row().selector).itemIndex(), static_cast<int>(row().wire.find(s.reply[0])))
          << row().label;
    }
  }
  // Both range ends and every entry must be accepted without an error box.
  EXPECT_EQ(p.dialogs.count(), 0u) << ::testing::PrintToString(p.dialogs.texts());
}

TEST_P(EveryRow, AProjectTextComesBackAsItWasRead) {
  if (!row().hasProjectKey()) GTEST_SKIP() << "no project key";
  Panel p;
  std::vector<std::string> texts;
  switch (row().kind) {
    case TparmKind::Number:
      // Unlike a radio reply, the project text of the flush time is not multiplied by ten.
      texts = {std::to_string(row().min), std::to_string(row().max)};
      break;
    case TparmKind::List:
      for (const auto& s : samplesOf(row(), p.form)) texts.push_back(s.reply);
      break;
    case TparmKind::Selector:
      for (int32_t i = 0; i < row().entryCount(); ++i)
        texts.emplace_back(row().projectTexts[static_cast<size_t>(i)]);
      break;
  }
  // The text assumed on reading must itself survive the round trip.
  if (!row().readDefault.empty()) texts.emplace_back(row().readDefault);
  for (const std::string& t : texts) {
    showProjectText(row(), p.form, t);
    EXPECT_EQ(projectText(row(), p.form), t) << row().label;
  }
}

TEST_P(EveryRow, SelectorEntriesWireCodesAndProjectTextsLineUp) {
  const TparmRow& r = row();
  Panel p;
  // Addresses are compared, so two rows sharing a parameter number or a control would fail here: a
  // lookup can return only one of them.
  EXPECT_EQ(rowOfParm(r.parmNo), &r);
  EXPECT_EQ(rowOfControl(p.form, controlOf(r, p.form)), &r);
  if (r.kind != TparmKind::Selector) return;
  ASSERT_GE(r.entryCount(), 2);
  // Both strings are indexed by the same entry position, so a non-empty wireV1 must match wire in
  // length.
  EXPECT_TRUE(r.wireV1.empty() || r.wireV1.size() == r.wire.size()) << r.label;
  std::vector<std::string> entries;
  for (int32_t i = 0; i < r.entryCount(); ++i) {
    EXPECT_FALSE(r.entries[static_cast<size_t>(i)].empty()) << r.label;
    EXPECT_FALSE(r.projectTexts[static_cast<size_t>(i)].empty()) << r.label;
    entries.emplace_back(r.entries[static_cast<size_t>(i)]);
  }
  // The panel's selector shows exactly the declared entries.
  EXPECT_EQ((p.form.*r.selector).items(), entries);
}

// The range follows the table's size, so a row added to the table is tested without changes here.
INSTANTIATE_TEST_SUITE_P(ParmTable, EveryRow, ::testing::Range<size_t>(0, parmRows().size()),
                         [](const auto& info) {
                           std::string n(parmRows()[info.param].label);
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique, so labels may not differ in punctuation or spaces alone. The
                           // cast keeps negative char values out of isalnum, where they are
                           // undefined.
                           std::erase_if(n, [](char c) {
                             return !std::isalnum(static_cast<unsigned char>(c));
                           });
                           return n;
                         });

// ---- The rows' odd rules, each named where it applies

TEST(ParmTableRules, TextRepliesPickByTheirFirstLetter) {
  struct Case {
    int32_t parmNo;
    std::string reply;
    // -1 means that the reply matches no entry.
    int position;
  };
  const Case cases[] = {
      {pnRadioMode, "MSTR", 0},  {pnRadioMode, "SLAV", 1},   {pnRadioMode, "RPTR", 2},
      {pnRepeaters, "YES", 0},   {pnRepeaters, "NO", 1},     {pnRoaming, "YES", 0},
      {pnRoaming, "NO", 1},      {pnParity, "NONE", 0},      {pnParity, "EVEN", 1},
      {pnParity, "ODD", 2},      {pnHandShaking, "NONE", 0}, {pnHandShaking, "HARD", 1},
      {pnProtocol, "NONE", 0},   {pnProtocol, "MODBUS", 1},  {pnProtocol, "DF1", 2},
      {pnProtocol, "2", 2},      {pnProtocol, "7", -1},      {pnBufferMode, "CHAR", 0},
      {pnBufferMode, "PACK", 1}, {pnDataBits, "X", -1},      {pnDataBits, "9", -1},
      {pnStopBits, "2", 1},
  };
  for (const Case& c : cases) {
    // Dereferenced unchecked, so each number listed above needs a row in the table.
    const TparmRow& row = *rowOfParm(c.parmNo);
    EXPECT_EQ(replyPosition(row, replyNumericValue(c.reply), c.reply), c.position)
        << row.label << " " << c.reply;
  }
}

TEST(ParmTableRules, ProjectTextsTheKeysDoNotNameReadAsTheOtherEntry) {
  struct Case {
    int32_t parmNo;
    std::string text;
    std::string readBack;
  };
  // The fallback depends on the text as well as the row: data bits "9" reads back as 7, but
  // "eight" as 8.
  const Case cases[] = {
      {pnRadioMode, "master", "Master"},
      {pnProtocol, "whatever", "MODBUS RTU"},
      {pnDataBits, "9", "7"},
      {pnDataBits, "eight", "8"},
      {pnStopBits, "3", "2"},
      {pnParity, "odd", "Odd"},
      {pnHandShaking, "Hardware", "Yes"},
      {pnBufferMode, "", "Packet"},
      {pnRepeaters, "yes", "No"},
  };
  for (const Case& c : cases) {
    // A new panel for each case keeps one case's selection from passing as the next one's result.
    Panel p;
    const TparmRow& row = *rowOfParm(c.parmNo);
    showProjectText(row, p.form, c.text);
    EXPECT_EQ(projectText(row, p.form), c.readBack) << row.label << " " << c.text;
  }
}

TEST(ParmTableRules, TheBaudListIsStatedOnce) {
  Panel p;
  // The leading spaces belong to the items, so they are compared exactly.
  EXPECT_EQ(p.form.baudRate.items(),
            (std::vector<std::string>{"    300", "    600", "  1200", "  2400", "  4800", "  9600",
                                      "19200", "38400"}));
  EXPECT_EQ(baudRateItems().size(), baudRates.size());
}

TEST(ParmTableRules, TheMasterIDRowServesTheTypeTwoMasterID) {
  EXPECT_EQ(rowOfParm(pnAttachedMaster), rowOfParm(pnMasterID));
  // A parameter without a row yields null, which callers must check before using the result.
  EXPECT_EQ(rowOfParm(pnV1Register4), nullptr);
  EXPECT_EQ(rowOfParm(pnRssi), nullptr);
}

}  // namespace
}  // namespace z70::test
