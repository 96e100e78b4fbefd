#include <gtest/gtest.h>

#include <stdexcept>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/CellTestUtil.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/records/SST.h"

namespace Vexilo {
namespace {

using testing::ReadRecords;
using testing::XlsErrorOf;

std::u16string IntText(int i) {
  const std::string digits = std::to_string(i);
  return std::u16string(digits.begin(), digits.end());
}

std::vector<uint8_t> Saved(TSST& sst) {
  MemOle2 stream;
  sst.SaveToStream(stream);
  return stream.GetBytes();
}

// The strings of a saved table read back through a fresh table.
std::vector<std::u16string> ReadBack(const std::vector<uint8_t>& bytes) {
  auto records = ReadRecords(bytes);
  TSST sst;
  sst.LoadFromSSTRecord(*records.at(0));
  std::vector<std::u16string> texts;
  for (int32_t i = 0; i < sst.Count(); ++i) texts.push_back(sst.Entry(i).Text());
  return texts;
}

TEST(SST, EmptyTableWritesEighteenBytes) {
  TSST sst;
  const auto bytes = Saved(sst);
  EXPECT_EQ(sst.TotalSize(), 18);
  ASSERT_EQ(bytes.size(), 18u);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFC, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 2, 0, 8, 0}));
}

TEST(SST, EqualStringsShareOneCountedEntry) {
  TSST sst;
  TSSTEntry* a = sst.AddText(u"abc");
  EXPECT_EQ(sst.AddText(u"abc"), a);
  EXPECT_EQ(a->Refs, 2);
  TSSTEntry* rich = sst.AddText(u"abc", {0, 0, 1, 0});
  EXPECT_NE(rich, a);
  EXPECT_EQ(sst.Count(), 2);
  rich->DecRef();
  sst.RemoveUnused();
  EXPECT_EQ(sst.Count(), 1);
}

// Thousands of texts, each as plain text and with runs, grow the index many times and survive the
// removal of half of them: every text still finds its own entry, and the removed ones come back as
// new entries.
TEST(SST, ManyEntriesStayFoundThroughGrowthAndRemoval) {
  TSST sst;
  constexpr int kTexts = 5000;
  const auto text = [](int i) { return u"Tekst \u00FC" + std::u16string(1, char16_t(u'a' + i % 26)) + IntText(i); };
  std::vector<TSSTEntry*> plain, rich;
  for (int i = 0; i < kTexts; ++i) {
    plain.push_back(sst.AddText(text(i)));
    rich.push_back(sst.AddText(text(i), {0, 0, 1, 0}));
  }
  ASSERT_EQ(sst.Count(), 2 * kTexts);
  sst.RemoveUnused();  // nothing unused: nothing changes
  ASSERT_EQ(sst.Count(), 2 * kTexts);
  for (int i = 0; i < kTexts; ++i) ASSERT_EQ(&sst.Entry(2 * i), plain[size_t(i)]);  // the order of adding
  EXPECT_EQ(&sst.Entry(2 * kTexts - 1), rich.back());
  EXPECT_THROW(sst.Entry(2 * kTexts), std::out_of_range);
  for (int i = 0; i < kTexts; i += 2) {
    plain[size_t(i)]->DecRef();
    rich[size_t(i) + 1]->DecRef();
  }
  sst.RemoveUnused();
  EXPECT_EQ(sst.Count(), kTexts);
  // The entries left keep their order: rich 0, plain 1, rich 2, plain 3 ...
  for (int k = 0; k < kTexts; ++k) ASSERT_EQ(&sst.Entry(k), k % 2 == 0 ? rich[size_t(k)] : plain[size_t(k)]) << k;
  for (int i = 0; i < kTexts; ++i) {
    const bool even = i % 2 == 0;
    SCOPED_TRACE(i);
    TSSTEntry* p = sst.AddText(text(i));
    TSSTEntry* r = sst.AddText(text(i), {0, 0, 1, 0});
    EXPECT_NE(p, r);
    if (!even) { EXPECT_EQ(p, plain[size_t(i)]); }
    if (even) { EXPECT_EQ(r, rich[size_t(i)]); }
    EXPECT_EQ(p->Text(), text(i));
    EXPECT_TRUE(r->HasRichText());
    EXPECT_EQ((even ? p : r)->Refs, 1);  // the removed ones came back new
  }
  EXPECT_EQ(sst.Count(), 2 * kTexts);
}

TEST(SST, ValuesBecomeTheirPlainText) {
  TSST sst;
  TSSTEntry* text = sst.AddText(u"12.5");
  EXPECT_EQ(sst.AddValue(TCellValue::CreateNumber(12.5), nullptr), text);
  EXPECT_EQ(sst.AddValue(TCellValue::CreateString(u"12.5"), nullptr), text);
  EXPECT_EQ(text->Refs, 3);
  EXPECT_EQ(sst.AddValue(TCellValue::CreateBoolean(true), nullptr)->Text(), u"TRUE");
}

TEST(SST, StringLengthLimit) {
  TSST sst;
  sst.AddText(std::u16string(32767, u'x'));
  EXPECT_EQ(ReadBack(Saved(sst)).at(0).size(), 32767u);
  EXPECT_EQ(XlsErrorOf([&] { sst.AddText(std::u16string(32768, u'x')); }), 60);
  // The message quotes the start and the end of the text, not all of it.
  try {
    sst.AddText(std::u16string(32770, u'x'));
    ADD_FAILURE();
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.Message(), u"The string \"" + std::u16string(60, u'x') + u"..." + std::u16string(17, u'x') +
                               u"\" is longer than the maximum allowed by Excel (32767 characters).");
  }
}

TEST(SST, WideEntryWithOnlyLatinCharactersIsWrittenNarrow) {
  TSST sst;
  TExcelString s = TExcelString::Create(2, u"abc", true);
  ASSERT_EQ(s.Options & 1, 1);
  sst.AddExcelString(s);
  const auto bytes = Saved(sst);
  // header 4, total 4, unique 4, count 2, options 1
  EXPECT_EQ(bytes[12 + 2] & 1, 0);
  EXPECT_EQ(bytes[15], 'a');
}

// Long texts cross records: each CONTINUE holding characters starts with its width flag; sizes agree
// with the bytes written; the text reads back whole.
TEST(SST, LongTextsCrossRecordsAndReadBack) {
  TSST sst;
  std::u16string wide;
  for (int i = 0; i < 9000; ++i) wide += char16_t(i % 3 == 0 ? 0x0151 : u'a' + i % 26);
  std::u16string latinThenWide = std::u16string(8180, u'b') + u"\u20ACend";
  const std::vector<std::u16string> texts = {u"first", wide, latinThenWide, std::u16string(20000, u'z'), u"last"};
  for (const auto& t : texts) sst.AddText(t);
  const auto bytes = Saved(sst);
  EXPECT_EQ(int64_t(bytes.size()), sst.TotalSize());
  EXPECT_EQ(ReadBack(bytes), texts);


  // One text alone: every CONTINUE record starts inside it, with its width flag.
  TSST single;
  single.AddText(wide + wide);
  const auto records = ReadRecords(Saved(single));
  int continues = 0;
  for (const TxBaseRecord* r = records[0]->Continue.get(); r; r = r->Continue.get()) {
    ++continues;
    ASSERT_LE(r->Data.size(), 8223u);
    EXPECT_EQ(r->Data[0], 1);
    EXPECT_EQ(r->Data.size() % 2, 1u);  // the flag, then whole characters
  }
  EXPECT_EQ(continues, 4);  // 36000 bytes of characters
  EXPECT_EQ(ReadBack(Saved(single)).at(0), wide + wide);
}

// A string header is never begun with fewer than 32 free bytes: the next record then starts with
// the next string's character count, not a width flag.
TEST(SST, StringHeaderNeedsThirtyTwoFreeBytes) {
  TSST sst;
  // First record: 8 bytes of counts, then one string of 3 + 8190 bytes: 8201 used, 22 free.
  sst.AddText(std::u16string(8190, u'q'));
  sst.AddText(u"next");
  const auto records = ReadRecords(Saved(sst));
  ASSERT_TRUE(records[0]->Continue);
  EXPECT_EQ(records[0]->Data.size(), 8201u);
  const TBytes& cont = records[0]->Continue->Data;
  EXPECT_EQ(cont[0], 4);  // count of "next", low byte
  EXPECT_EQ(cont[1], 0);
}

TEST(SST, RunsContinueFourBytesAtATime) {
  TSST sst;
  TBytes runs;
  for (int i = 0; i < 100; ++i) runs.insert(runs.end(), {uint8_t(i), 0, uint8_t(i % 4), 0});
  // 8 + 2 + 1 + 2 + 8190 = 8203 used: the runs start with 20 free bytes, 5 runs fit.
  sst.AddText(std::u16string(8190, u'r'), runs);
  const auto bytes = Saved(sst);
  const auto records = ReadRecords(bytes);
  EXPECT_EQ(records[0]->Data.size(), 8223u);
  EXPECT_EQ(records[0]->Continue->Data.size(), 95u * 4);
  TSST back;
  back.LoadFromSSTRecord(*records[0]);
  EXPECT_EQ(TBytes(back.Entry(0).RichRuns().begin(), back.Entry(0).RichRuns().end()), runs);
  EXPECT_EQ(int64_t(bytes.size()), sst.TotalSize());
}

TEST(SST, ExtSSTBuckets) {
  struct Case {
    int n, dsst, buckets;
  };
  for (const Case c : {Case{0, 8, 0}, Case{1000, 8, 125}, Case{2000, 16, 125}, Case{9, 8, 2}}) {
    TSST sst;
    for (int i = 0; i < c.n; ++i) sst.AddText(u"s" + std::u16string(1, char16_t(0x100 + i)));
    const auto records = ReadRecords(Saved(sst));
    const TxBaseRecord& ext = *records.back();
    ASSERT_EQ(ext.Id, 0xFF);
    EXPECT_EQ(GetUInt16At(ext.Data, 0), c.dsst) << c.n;
    EXPECT_EQ(ext.DataSize(), c.buckets * 8 + 2) << c.n;
    EXPECT_EQ(sst.ExtSSTSize(), c.buckets * 8 + 6);
    if (c.n > 0) {
      // The first bucket points at the first string: stream position 12, offset 12 in its record.
      EXPECT_EQ(GetUInt32At(ext.Data, 2), 12u);
      EXPECT_EQ(GetUInt16At(ext.Data, 6), 12);
    }
  }
}

TEST(SST, LoadingKeepsOneEntryPerStringAndChecksIndexes) {
  TSST source;
  source.AddText(u"one");
  source.AddText(u"two");
  auto records = ReadRecords(Saved(source));
  // The same string twice in a file: both indexes give the one entry.
  TxBaseRecord& sstRecord = *records[0];
  sstRecord.Data.insert(sstRecord.Data.end(), {3, 0, 0, 'o', 'n', 'e'});
  TSST sst;
  sst.LoadFromSSTRecord(sstRecord);
  EXPECT_EQ(sst.Count(), 2);
  EXPECT_EQ(sst.GetEntry(0), sst.GetEntry(2));
  EXPECT_EQ(sst.GetEntry(0)->Refs, 3);
  EXPECT_EQ(XlsErrorOf([&] { sst.GetEntry(3); }), 4);
  // Unused strings are dropped before a save; the total written is the number of cells.
  sst.RemoveUnused();
  EXPECT_EQ(sst.Count(), 1);
  const auto saved = ReadRecords(Saved(sst));
  EXPECT_EQ(GetUInt32At(saved[0]->Data, 0), 3u);
  EXPECT_EQ(GetUInt32At(saved[0]->Data, 4), 1u);
}

// A second SST record replaces the indexes; entries that cells hold stay valid.
TEST(SST, SecondTableKeepsTheStringsCellsShow) {
  TSST sst;
  sst.LoadFromSSTRecord(TxBaseRecord(0xFC, {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 'a', 1, 0, 0, 'b'}));
  TSSTEntry* a = sst.GetEntry(0);
  sst.LoadFromSSTRecord(TxBaseRecord(0xFC, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 'c'}));
  EXPECT_EQ(a->Text(), u"a");
  EXPECT_EQ(sst.Count(), 2);
  EXPECT_EQ(sst.GetEntry(0)->Text(), u"c");
  EXPECT_EQ(testing::XlsErrorOf([&] { sst.GetEntry(1); }), 4);
}

TEST(SST, DamagedRecordsRaiseFileErrors) {
  // A unique count of 4 billion must not be trusted for reserving; the data holds one string.
  TxBaseRecord huge(0xFC, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 'x'});
  TSST sst;
  sst.LoadFromSSTRecord(huge);
  EXPECT_EQ(sst.Count(), 1);
  TxBaseRecord cut(0xFC, {1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 'x'});
  EXPECT_EQ(XlsErrorOf([&] { sst.LoadFromSSTRecord(cut); }), 14);
  TxBaseRecord tiny(0xFC, {1, 0});
  EXPECT_EQ(XlsErrorOf([&] { sst.LoadFromSSTRecord(tiny); }), 14);
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

std::vector<uint8_t> SavedSorted(TSST& sst) {
  MemOle2 stream;
  sst.SaveToStream(stream, true);
  EXPECT_EQ(sst.TotalSize(true), int64_t(stream.GetBytes().size()));
  return stream.GetBytes();
}

TEST(SST, SortedSaveIsTheSameForEveryOrderOfAdding) {
  const std::vector<std::u16string> texts = {u"pere", u"Õun", u"\u0416uk", u"ab", u"a", u"b", u"aa", u"tekst", u"Z", u"zz"};
  TSST forward, backward;
  for (const auto& t : texts) forward.AddText(t);
  for (auto t = texts.rbegin(); t != texts.rend(); ++t) backward.AddText(*t);
  forward.AddText(u"ab", {0, 0, 1, 0});  // the same text with runs sorts after the plain one
  backward.AddText(u"ab", {0, 0, 1, 0});
  // The default keeps the order of adding.
  EXPECT_EQ(ReadBack(Saved(forward)).front(), u"pere");
  const auto bytes = SavedSorted(forward);
  EXPECT_EQ(bytes, SavedSorted(backward));
  // Narrow strings (option 0) by code unit, then the 16-bit one (option 1), then the rich one (8).
  EXPECT_EQ(ReadBack(bytes), (std::vector<std::u16string>{u"Z", u"a", u"aa", u"ab", u"b", u"pere", u"tekst",
                                                           u"zz", u"Õun", u"\u0416uk", u"ab"}));
  // Cells and EXTSST follow the written order: the second bucket names the ninth string written.
  const auto records = ReadRecords(bytes);
  const TxBaseRecord& ext = *records.at(1);
  int found = 0;
  for (int32_t i = 0; i < forward.Count(); ++i) {
    const TSSTEntry& e = forward.Entry(i);
    if (e.Index != 8) continue;
    ++found;
    EXPECT_EQ(e.Text(), u"Õun");
    // The bucket's stream position and offset inside the SST record (the first, at 0) both point
    // at the string: its count 3, narrow option 0, then "Õ".
    const uint32_t at = GetUInt32At(ext.Data, 10);
    ASSERT_LT(size_t(at) + 4, bytes.size());
    EXPECT_EQ(GetUInt16At(bytes, at), 3u);
    EXPECT_EQ(bytes[at + 2], 0u);
    EXPECT_EQ(bytes[at + 3], 0xD5u);
    EXPECT_EQ(GetUInt16At(ext.Data, 14), at);
  }
  EXPECT_EQ(found, 1);
}

// An entry keeps its characters one byte each when none is above 255 and two bytes otherwise, its
// runs and phonetic data beside them; each reads back exactly (also as records hold strings), finds
// itself again, and survives the removal of most of the table, which moves the strings that stay.
TEST(SST, EntriesOfEveryWidthKeepTextRunsAndPhoneticsThroughRemoval) {
  struct TCase {
    std::u16string Text;
    uint8_t Options;
    TBytes Runs, Phonetic;
  };
  const TCase cases[] = {
      {u"", 0, {}, {}},
      {u"plain", 0, {}, {}},
      {u"\u00FC\u00FF latin", 0, {}, {}},  // above 127, still one byte each
      {u"\u0416uk", 1, {}, {}},            // above 255: two bytes each
      {u"wide flag", 1, {}, {}},           // one byte each, stored 16-bit by a file: kept as read
      {u"runs", 8, {0, 0, 1, 0, 2, 0, 2, 0}, {}},
      {u"\u0416 ph", 5, {}, {1, 2, 3, 4, 5, 6}},
      {u"both", 12, {1, 0, 1, 0}, {9, 9, 9, 9}},
      {std::u16string(40000, u'x') + u"\u0416", 1, {}, {}},  // a block of the arena of its own
  };
  const auto excel = [](const TCase& c) {
    TExcelString s;
    s.LengthSize = 2;
    s.Options = c.Options;
    s.Text = c.Text;
    s.RichRuns = c.Runs;
    s.FarEastData = c.Phonetic;
    return s;
  };
  TSST sst;
  std::vector<TSSTEntry*> entries;
  for (const TCase& c : cases) entries.push_back(sst.AddExcelString(excel(c)));
  // Fillers that nothing holds: after their removal most of the arena is garbage.
  for (int i = 0; i < 4000; ++i) sst.AddText(u"filler " + IntText(i) + std::u16string(30, u'f'))->DecRef();
  const auto expectKept = [&] {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(i);
      const TCase& c = cases[i];
      const TSSTEntry& e = *entries[i];
      EXPECT_EQ(e.Text(), c.Text);
      EXPECT_EQ(e.Length(), c.Text.size());
      EXPECT_TRUE(e.TextEquals(c.Text));
      EXPECT_FALSE(e.TextEquals(c.Text + u"\u0416"));
      EXPECT_EQ(e.Options(), c.Options);
      EXPECT_EQ(TBytes(e.RichRuns().begin(), e.RichRuns().end()), c.Runs);
      EXPECT_EQ(TBytes(e.FarEastData().begin(), e.FarEastData().end()), c.Phonetic);
      EXPECT_TRUE(e.ToExcelString() == excel(c));
      for (size_t k = 0; k < c.Text.size(); k += 997) EXPECT_EQ(e.CharAt(k), c.Text[k]);
      EXPECT_EQ(sst.AddExcelString(excel(c)), entries[i]);
    }
  };
  expectKept();
  sst.RemoveUnused();
  EXPECT_EQ(sst.Count(), int32_t(std::size(cases)));
  expectKept();
  // A plain text is found by its text alone; one that a file stored 16-bit is another entry.
  EXPECT_EQ(sst.AddText(u"plain"), entries[1]);
  EXPECT_EQ(sst.AddText(u"\u0416uk"), entries[3]);
  EXPECT_NE(sst.AddText(u"wide flag"), entries[4]);
}

TEST(SST, EntryOrderComparesOptionsTextRunsThenPhonetics) {
  TSST sst;
  auto entry = [&](uint8_t options, std::u16string text, TBytes runs, TBytes phonetic) {
    TExcelString s;
    s.LengthSize = 2;
    s.Options = options;
    s.Text = std::move(text);
    s.RichRuns = std::move(runs);
    s.FarEastData = std::move(phonetic);
    return sst.AddExcelString(std::move(s));
  };
  struct Case {
    const TSSTEntry* a;
    const TSSTEntry* b;
    int expected;
  };
  const Case cases[] = {
      {entry(0, u"b", {}, {}), entry(1, u"a", {}, {}), -1},
      {entry(0, u"B", {}, {}), entry(0, u"a", {}, {}), -1},
      {entry(8, u"a", {9, 0, 0, 0}, {}), entry(8, u"a", {0, 0, 1, 0, 2, 0, 1, 0}, {}), -1},
      {entry(8, u"a", {0, 0, 2, 0}, {}), entry(8, u"a", {0, 0, 1, 0}, {}), 1},
      {entry(4, u"a", {}, {1}), entry(4, u"a", {}, {}), 1},
      {entry(0, u"a", {}, {}), entry(0, u"a", {}, {}), 0},
      {entry(1, u"ab", {}, {}), entry(1, u"a\u0416", {}, {}), -1},  // one text narrow, the other 16-bit
      {entry(1, u"a", {}, {}), entry(1, u"a\u0416", {}, {}), -1},   // a prefix first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TSST::CompareEntries(*c.a, *c.b), c.expected) << &c - cases;
    EXPECT_EQ(TSST::CompareEntries(*c.b, *c.a), -c.expected) << &c - cases;
  }
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// The strings of a package part loaded one by one, plain or with runs, into a table that may hold
// entries already: each index names the entry of its text, whether the strings came in the order of
// new entries, repeated one, or met entries made before.
TEST(SST, PackageStringsKeepTheirIndexesWhateverTheTableHeld) {
  struct Case {
    std::vector<std::u16string> before;  // added as a cell would add them
    std::vector<std::u16string> loaded;
  } cases[] = {
      {{}, {u"a", u"b", u"c"}},
      {{}, {u"a", u"b", u"a", u"c", u"b"}},
      {{u"a"}, {u"a", u"x", u"y"}},
      {{u"q"}, {u"a", u"q", u"b"}},
      {{u"q", u"r"}, {u"r", u"q", u"s", u"s"}},
  };
  for (const Case& c : cases) {
    TSST sst;
    std::vector<TSSTEntry*> held;
    for (const std::u16string& text : c.before) held.push_back(sst.AddText(text));
    sst.ReserveForXlsxLoad(int64_t(c.loaded.size()));
    for (size_t i = 0; i < c.loaded.size(); ++i) {
      if (i % 2 == 0) sst.LoadPlainFromXlsx(c.loaded[i]);
      else sst.LoadFromXlsx(c.loaded[i], {});
    }
    for (size_t i = 0; i < c.loaded.size(); ++i) {
      TSSTEntry* entry = sst.GetEntry(int64_t(i));
      EXPECT_EQ(entry->Text(), c.loaded[i]) << i;
      // The entry is the one every other way of adding the text finds.
      EXPECT_EQ(entry, sst.AddText(c.loaded[i])) << i;
      for (size_t k = 0; k < c.before.size(); ++k) {
        if (c.before[k] == c.loaded[i]) {
          EXPECT_EQ(entry, held[k]) << i;
        }
      }
    }
    EXPECT_EQ(testing::XlsErrorOf([&] { sst.GetEntry(int64_t(c.loaded.size())); }), 4);
    // Ended, the load's indexes are gone.
    sst.EndLoading();
    EXPECT_EQ(testing::XlsErrorOf([&] { sst.GetEntry(0); }), 4);
  }
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// A load that announces more strings than a few huge pages of entries hold takes its memory in large
// pieces: every string stays found by index and by text, and through the removal of the unused ones
// and the repacking of their texts.
TEST(SST, LargeAnnouncedLoadsKeepEveryString) {
  constexpr int32_t kStrings = 150000;
  const auto text = [](int32_t i) {
    return (i % 7 == 0 ? u"\u20AC wide " : u"narrow ") + FromUtf8(std::to_string(i));
  };
  TSST sst;
  sst.ReserveForXlsxLoad(kStrings);
  for (int32_t i = 0; i < kStrings; ++i) sst.LoadPlainFromXlsx(text(i));
  sst.LoadPlainFromXlsx(text(5));  // a repeat after them all
  EXPECT_EQ(sst.Count(), kStrings);
  for (int32_t i = 0; i < kStrings; i += 3) sst.GetEntry(i);  // a cell shows every third
  // Two more show the repeated string, by either of its indexes.
  EXPECT_EQ(sst.GetEntry(kStrings), sst.GetEntry(5));
  sst.EndLoading();
  sst.RemoveUnused();
  EXPECT_EQ(sst.Count(), (kStrings + 2) / 3 + 1);
  for (int32_t i = 0; i < kStrings; ++i) {
    TSSTEntry* entry = sst.AddText(text(i));
    ASSERT_EQ(entry->Text(), text(i)) << i;
    // Kept entries are found again; removed ones are made anew, with the one reference just added.
    EXPECT_EQ(entry->Refs, i == 5 ? 3 : (i % 3 == 0 ? 2 : 1)) << i;
  }
  EXPECT_EQ(sst.Count(), kStrings);
}

}  // namespace
}  // namespace Vexilo
