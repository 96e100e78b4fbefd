// The text of a text box (its TXO record and CONTINUE records) with formatting runs: the runs the
// format wants around the text's own, their fonts through the workbook's font list, and the box's
// alignments and rotation in the values of the workbook interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/cells/FakeFontList.h"
#include "Core/drawing/ObjectRecords.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/TXO.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::WrittenTxo;
using Testing::FakeFontList;
using Testing::FontOfSize;

// The run entries written after the text: (first character, font index) each.
std::vector<std::pair<int32_t, int32_t>> RunEntries(const std::vector<std::pair<int32_t, Bytes>>& records,
                                                    size_t textRecords) {
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (size_t r = 1 + textRecords; r < records.size(); ++r) {
    EXPECT_EQ(records[r].second.size() % 8, 0u) << "runs in whole entries";
    for (size_t at = 0; at + 8 <= records[r].second.size(); at += 8)
      runs.emplace_back(GetUInt16At(records[r].second, at), GetUInt16At(records[r].second, at + 2));
  }
  return runs;
}

TEST(TextBoxText, RichTextsWriteTheRunsTheFormatWantsAndReadBackWithTheirFonts) {
  const TVxlFont big = FontOfSize(400), small = FontOfSize(160);
  struct Case {
    const char* what;
    std::u16string text;
    TRTFRuns runs;
    std::vector<std::pair<int32_t, int32_t>> entries;  // font indexes: 0 Arial, then big, small
    uint8_t option;
  };
  const std::vector<Case> cases = {
      {"no runs: a start and a closing run", u"abc", {}, {{0, 0}, {3, 0}}, 0},
      {"a run at character 2 gets a run before it", u"abc", {{2, big}}, {{0, 0}, {2, 1}, {3, 0}}, 0},
      {"runs from the start keep their fonts", u"abcd", {{0, big}, {1, small}}, {{0, 1}, {1, 2}, {4, 0}}, 0},
      {"a run past the end is dropped", u"ab", {{1, big}, {5, small}}, {{0, 0}, {1, 1}, {2, 0}}, 0},
      {"a character above 255 makes the text 16-bit", u"a\u0416", {}, {{0, 0}, {2, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFontList fonts;
    fonts.AddFont(TVxlFont::InitArial());
    TTXO txo;
    txo.SetRichText(TRichString::CreateWithRuns(c.text, c.runs), fonts);
    const auto records = WrittenTxo(txo);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(GetUInt16At(records[0].second, 10), c.text.size());
    EXPECT_EQ(GetUInt16At(records[0].second, 12), c.entries.size() * 8);
    EXPECT_EQ(records[1].second[0], c.option);
    EXPECT_EQ(RunEntries(records, 1), c.entries);
    // Read back: the runs of the text, in their fonts (the closing run is none of them).
    const TRichString read = txo.GetRichText(fonts);
    EXPECT_EQ(read.Value, c.text);
    ASSERT_EQ(read.RunCount(), int32_t(c.entries.size()) - 1);
    for (int32_t i = 0; i < read.RunCount(); ++i) {
      EXPECT_EQ(read.GetRun(i).FirstChar, c.entries[size_t(i)].first);
      EXPECT_EQ(read.GetRun(i).Font, fonts.GetFont(c.entries[size_t(i)].second));
    }
  }
}

TEST(TextBoxText, EmptyAndLongTextsAndManyRuns) {
  FakeFontList fonts;
  TTXO txo;
  txo.SetRichText(TRichString(u""), fonts);
  const auto empty = WrittenTxo(txo);
  ASSERT_EQ(empty.size(), 1u) << "an empty text has no CONTINUE";
  EXPECT_EQ(GetUInt16At(empty[0].second, 10), 0);
  EXPECT_EQ(GetUInt16At(empty[0].second, 12), 0);

  // 2000 runs take 16008 bytes: two records of whole entries, 1028 entries in the first.
  std::u16string text(4000, u'x');
  TRTFRuns runs;
  for (int32_t i = 0; i < 2000; ++i) runs.push_back({i * 2, FontOfSize(100 + i % 3 * 20)});
  txo.SetRichText(TRichString::CreateWithRuns(text, runs), fonts);
  const auto records = WrittenTxo(txo);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2].second.size(), 1028u * 8);
  EXPECT_EQ(records[3].second.size(), (2001u - 1028u) * 8);
  EXPECT_EQ(txo.GetRichText(fonts).RunCount(), 2000);

  EXPECT_THROW(txo.SetRichText(TRichString(std::u16string(65536, u'x')), fonts), ERangeError) << "refused, not wrapped";
}

TEST(TextBoxText, AlignmentsAndRotationMapToTheRecordsValues) {
  struct Case {
    int32_t api, stored;
  };
  // Horizontal in bits 1-3, vertical in bits 4-6 of the option word, rotation in the second word.
  const Case horizontal[] = {{1, 1}, {2, 2}, {3, 3}, {5, 4}, {7, 7}};
  const Case vertical[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 7}};
  const Case rotation[] = {{0, 0}, {1, 2}, {2, 3}, {3, 1}};
  TTXO txo;
  txo.SetText(u"t");
  for (const Case& c : horizontal) {
    txo.SetHAlign(c.api);
    EXPECT_EQ(txo.GetOptions() >> 1 & 7, c.stored) << c.api;
    EXPECT_EQ(txo.GetHAlign(), c.api);
  }
  for (const Case& c : vertical) {
    txo.SetVAlign(c.api);
    EXPECT_EQ(txo.GetOptions() >> 4 & 7, c.stored) << c.api;
    EXPECT_EQ(txo.GetVAlign(), c.api);
  }
  for (const Case& c : rotation) {
    txo.SetTextRotation(c.api);
    EXPECT_EQ(txo.GetRotation(), c.stored) << c.api;
    EXPECT_EQ(txo.GetTextRotation(), c.api);
  }
  // Unknown values: alignments written as left and top, a rotation leaves the record as it was.
  txo.SetHAlign(6);
  txo.SetVAlign(9);
  txo.SetTextRotation(7);
  EXPECT_EQ(txo.GetHAlign(), 1);
  EXPECT_EQ(txo.GetVAlign(), 0);
  EXPECT_EQ(txo.GetTextRotation(), 3);
  // Each setter keeps the other bits of the option word: the locked text among them.
  const TObjectTextProperties centred(false, 2, 1, 1);
  txo.ApplyTextProperties(&centred);
  EXPECT_FALSE(txo.GetLockText());
  EXPECT_EQ(txo.GetOptions(), 2 << 1 | 2 << 4);
  EXPECT_EQ(txo.GetRotation(), 2);
  txo.SetLockText(true);
  EXPECT_EQ(txo.GetOptions(), 0x200 | 2 << 1 | 2 << 4);
}

}  // namespace
}  // namespace Vexilo
