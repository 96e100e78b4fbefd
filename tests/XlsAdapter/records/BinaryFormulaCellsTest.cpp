// Formula cells of binary files: token bytes load into tokens and are written back from them,
// shared formulas are held once and give every cell of the block its own formula (no SHRFMLA is
// written again), bytes the converter cannot read, and shared formulas that cannot be expanded,
// stay as they were read;
// formulas of one shape down a column share one token array and act as formulas of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Core/formula/FormulaTextUtil.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/records/CellTestUtil.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SheetsBook.h"

using namespace Vexilo;
using namespace Vexilo::Testing;
using Vexilo::testing::AppendRecord;
using Vexilo::testing::Bytes;
using Vexilo::testing::SplitRecords;

namespace {

// A FORMULA body at (row, col) with a number result, the options and the token bytes (cce first).
Bytes FormulaAt(int32_t row, int32_t col, uint16_t options, const Bytes& tokens) {
  Bytes body = {uint8_t(row), uint8_t(row >> 8), uint8_t(col), uint8_t(col >> 8), 15, 0, 0, 0, 0, 0, 0, 0, 0xF0,
                0x3F, uint8_t(options), uint8_t(options >> 8), 0, 0, 0, 0,
                uint8_t(tokens.size()), uint8_t(tokens.size() >> 8)};
  body.insert(body.end(), tokens.begin(), tokens.end());
  return body;
}

// ptgExp to the master cell.
Bytes PointerTo(int32_t row, int32_t col) {
  return {0x01, uint8_t(row), uint8_t(row >> 8), uint8_t(col), uint8_t(col >> 8)};
}

// A SHRFMLA over rows first..last of one column, with its token bytes.
Bytes SharedBody(int32_t first, int32_t last, int32_t col, const Bytes& tokens) {
  Bytes body = {uint8_t(first), uint8_t(first >> 8), uint8_t(last), uint8_t(last >> 8), uint8_t(col), uint8_t(col),
                0, uint8_t(last - first + 1), uint8_t(tokens.size()), uint8_t(tokens.size() >> 8)};
  body.insert(body.end(), tokens.begin(), tokens.end());
  return body;
}

// ptgRefN one column to the left, same row (both parts relative), then + 1.
const Bytes kLeftPlusOne = {0x2C, 0, 0, 0xFF, 0xC0, 0x1E, 1, 0, 0x03};

class BinaryFormulaCells : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }
  TScopedSystemFormatSettings Settings{"en-US"};
  TSheetsBook Book{1};

  void Load(const Bytes& stream) { LoadInto(Book, stream); }
  static void LoadInto(TSheetsBook& book, const Bytes& stream) {
    book.Cells().BeginLoading();
    for (const auto& loaded : Vexilo::testing::ReadRecords(stream)) book.Cells().LoadRecord(*loaded);
    book.Cells().EndLoading();
  }
  static std::u16string TextIn(TSheetsBook& book, int32_t row, int32_t col) {
    const TFormulaRecord* record = book.Cells().FormulaRecordAt(row, col);
    if (record == nullptr || record->Tokens() == nullptr) return u"(kept as read)";
    return TokensToFormulaText(*record->Tokens(), row, col, TFormulaTextOptions());
  }
  // The FORMULA records (and what follows them) the book's cells write.
  static std::vector<std::pair<int32_t, Bytes>> SavedFormulas(TSheetsBook& book) {
    MemOle2 out;
    book.Cells().SaveToStream(out);
    std::vector<std::pair<int32_t, Bytes>> kept;
    for (auto& record : SplitRecords(out.GetBytes()))
      if (record.first == 0x0006 || record.first == 0x04BC || record.first == 0x0221) kept.push_back(record);
    return kept;
  }
  std::u16string TextAt(int32_t row, int32_t col) {
    const TCell& cell = Book.Cells().GetCell(row, col);
    const auto* record =
        cell.Kind == TCellKind::Record ? dynamic_cast<const TFormulaRecord*>(cell.Payload.Record) : nullptr;
    if (record == nullptr || record->Tokens() == nullptr) return u"(kept as read)";
    return TokensToFormulaText(*record->Tokens(), row, col, TFormulaTextOptions());
  }
  std::vector<std::pair<int32_t, Bytes>> Saved() {
    MemOle2 out;
    Book.Cells().SaveToStream(out);
    EXPECT_EQ(Book.Cells().TotalSize(), int64_t(out.GetBytes().size()));
    std::vector<std::pair<int32_t, Bytes>> kept;
    for (auto& record : SplitRecords(out.GetBytes()))
      if (record.first == 0x0006 || record.first == 0x04BC || record.first == 0x0221) kept.push_back(record);
    return kept;
  }
};

TEST_F(BinaryFormulaCells, SharedFormulasGiveEveryCellItsOwnTokens) {
  Bytes stream;
  AppendRecord(stream, 0x0006, FormulaAt(0, 1, 0x0008, PointerTo(0, 1)));
  AppendRecord(stream, 0x04BC, SharedBody(0, 2, 1, kLeftPlusOne));
  AppendRecord(stream, 0x0006, FormulaAt(1, 1, 0x0008, PointerTo(0, 1)));
  AppendRecord(stream, 0x0006, FormulaAt(2, 1, 0x0008, PointerTo(0, 1)));
  Load(stream);
  for (int32_t row = 0; row < 3; ++row) Book.Cells().SetNumber(row, 0, 10 * (row + 1));
  EXPECT_EQ(TextAt(0, 1), u"=A1+1");
  EXPECT_EQ(TextAt(1, 1), u"=A2+1");
  EXPECT_EQ(TextAt(2, 1), u"=A3+1");
  Book.RecalcAll();
  EXPECT_EQ(Book.ResultAt(1, 2, 1).Number, 1);  // loaded formulas keep their results

  // Written back, every cell holds its own ptgRef (row, relative column word) and no SHRFMLA
  // follows; the shared option bit is gone.
  const auto saved = Saved();
  ASSERT_EQ(saved.size(), 3u);
  for (int32_t row = 0; row < 3; ++row) {
    const Bytes& body = saved[size_t(row)].second;
    EXPECT_EQ(saved[size_t(row)].first, 0x0006);
    EXPECT_EQ(GetUInt16At(body, 14) & 0x0008, 0);
    const Bytes tokens(body.begin() + 20, body.end());
    EXPECT_EQ(tokens, (Bytes{9, 0, 0x24, uint8_t(row), 0, 0, 0xC0, 0x1E, 1, 0, 0x03}));
  }
}

// A shared formula is held once: its cells read the master's token array at their own offsets.
// Where a relative reference wraps around the BIFF8 sheet (256 columns, 65536 rows) the array would
// read off the sheet, so that cell takes its own copy; every cell reads, calculates and saves as a
// formula of its own tokens.
TEST_F(BinaryFormulaCells, SharedFormulasAreHeldOnceWhereTheirCellsReadThem) {
  struct TCase {
    const char* Name;
    std::pair<int32_t, int32_t> Master;
    std::vector<std::pair<int32_t, int32_t>> Members;  // after the master, in the order written
    Bytes Tokens;                                     // the SHRFMLA's (relative) tokens
    std::vector<const char16_t*> Texts;               // the master's and the members'
    std::vector<bool> Shared;
  };
  // As Excel writes them: ptgRefN (value class) one or two columns to the left or one row up, then
  // + 1; ptgAreaN of the two cells to the left in SUM.
  const Bytes leftPlusOne = {0x4C, 0, 0, 0xFF, 0xC0, 0x1E, 1, 0, 0x03};
  const Bytes twoLeftPlusOne = {0x4C, 0, 0, 0xFE, 0xC0, 0x1E, 1, 0, 0x03};
  const Bytes oneUpPlusOne = {0x4C, 0xFF, 0xFF, 0, 0xC0, 0x1E, 1, 0, 0x03};
  const Bytes sumTwoLeft = {0x2D, 0, 0, 0, 0, 0xFE, 0xC0, 0xFF, 0xC0, 0x42, 1, 4, 0};
  const TCase cases[] = {
      {"down a column", {0, 1}, {{1, 1}, {2, 1}}, leftPlusOne, {u"=A1+1", u"=A2+1", u"=A3+1"}, {true, true, true}},
      {"area down a column", {0, 2}, {{1, 2}, {2, 2}}, sumTwoLeft,
       {u"=SUM(A1:B1)", u"=SUM(A2:B2)", u"=SUM(A3:B3)"}, {true, true, true}},
      // Column A's left neighbour wraps to IV for every cell of the column alike.
      {"wrapped alike", {0, 0}, {{1, 0}}, leftPlusOne, {u"=IV1+1", u"=IV2+1"}, {true, true}},
      // B1's reference wraps to IV1, C1's and D1's do not: they hold their own tokens.
      {"wrapped at the master", {0, 1}, {{0, 2}, {0, 3}}, twoLeftPlusOne, {u"=IV1+1", u"=A1+1", u"=B1+1"},
       {true, false, false}},
      {"wrapped rows", {0, 4}, {{1, 4}, {2, 4}}, oneUpPlusOne, {u"=E65536+1", u"=E1+1", u"=E2+1"},
       {true, false, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto [masterRow, masterCol] = c.Master;
    Bytes stream;
    AppendRecord(stream, 0x0006, FormulaAt(masterRow, masterCol, 0x0008, PointerTo(masterRow, masterCol)));
    Bytes shared = {uint8_t(masterRow), 0, uint8_t(c.Members.back().first), 0, uint8_t(masterCol),
                    uint8_t(c.Members.back().second), 0, uint8_t(c.Members.size() + 1),
                    uint8_t(c.Tokens.size()), 0};
    shared.insert(shared.end(), c.Tokens.begin(), c.Tokens.end());
    AppendRecord(stream, 0x04BC, shared);
    for (const auto& [row, col] : c.Members)
      AppendRecord(stream, 0x0006, FormulaAt(row, col, 0x0008, PointerTo(masterRow, masterCol)));
    TSheetsBook book{1};
    LoadInto(book, stream);

    // The same formulas made from their texts, each with tokens of its own.
    TSheetsBook own{1};
    std::vector<std::pair<int32_t, int32_t>> cells = {c.Master};
    cells.insert(cells.end(), c.Members.begin(), c.Members.end());
    for (size_t i = 0; i < cells.size(); ++i) {
      const auto [row, col] = cells[i];
      EXPECT_EQ(book.Cells().FormulaRecordAt(row, col)->SharesTokens(), c.Shared[i]) << row << "," << col;
      own.SetFormula(1, row, col, ParseText(&own, c.Texts[i]));
    }
    for (TSheetsBook* b : {&book, &own}) {
      for (int32_t row = 0; row < 4; ++row)
        for (int32_t col : {0, 1, 255})
          if (b->Cells().FormulaRecordAt(row, col) == nullptr) b->Cells().SetNumber(row, col, 10 * (row + 1) + col);
      b->RecalcAll(true);
    }
    for (const auto& [row, col] : cells) EXPECT_EQ(book.ResultAt(1, row, col), own.ResultAt(1, row, col));
    // Saved, each writes the bytes of its own tokens (the results aside).
    const auto saved = SavedFormulas(book), expected = SavedFormulas(own);
    ASSERT_EQ(saved.size(), expected.size());
    for (size_t i = 0; i < saved.size(); ++i)
      EXPECT_EQ(Bytes(saved[i].second.begin() + 20, saved[i].second.end()),
                Bytes(expected[i].second.begin() + 20, expected[i].second.end()));
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(TextIn(book, cells[i].first, cells[i].second), c.Texts[i]);
  }
}

TEST_F(BinaryFormulaCells, SharedFormulasThatCannotBeExpandedStayAsRead) {
  // A relative 3-D reference (ptgRef3d read as relative) stays shared: master, SHRFMLA and member
  // are written back as they were read.
  const Bytes relative3d = {0x3A, 0, 0, 0, 0, 0xFF, 0xC0};
  const Bytes master = FormulaAt(0, 1, 0x0008, PointerTo(0, 1));
  const Bytes shared = SharedBody(0, 1, 1, relative3d);
  const Bytes member = FormulaAt(1, 1, 0x0008, PointerTo(0, 1));
  Bytes stream;
  AppendRecord(stream, 0x0006, master);
  AppendRecord(stream, 0x04BC, shared);
  AppendRecord(stream, 0x0006, member);
  Load(stream);
  // The member keeps its pointer to the master.
  const TFormulaRecord* memberRecord = Book.Cells().FormulaRecordAt(1, 1);
  ASSERT_NE(memberRecord, nullptr);
  int32_t masterRow = -1, masterCol = -1;
  EXPECT_TRUE(memberRecord->PointsToMaster(masterRow, masterCol));
  EXPECT_EQ(masterRow, 0);
  EXPECT_EQ(masterCol, 1);
  const auto saved = Saved();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0], std::make_pair(0x0006, master));
  EXPECT_EQ(saved[1], std::make_pair(0x04BC, shared));
  EXPECT_EQ(saved[2], std::make_pair(0x0006, member));

  // A SHRFMLA after a formula that points nowhere is a damaged file.
  TSheetsBook other(1);
  Bytes bad;
  AppendRecord(bad, 0x0006, FormulaAt(0, 1, 0, {0x1E, 1, 0}));
  AppendRecord(bad, 0x04BC, SharedBody(0, 1, 1, kLeftPlusOne));
  const auto records = Vexilo::testing::ReadRecords(bad);
  other.Cells().LoadRecord(*records[0]);
  EXPECT_EQ(Vexilo::testing::XlsErrorOf([&] { other.Cells().LoadRecord(*records[1]); }), 4);
}

TEST_F(BinaryFormulaCells, TokensReadFromBytesWriteTheSameBytes) {
  // Bytes the converter cannot read (no such token 0xFF) are kept with the cached result.
  const Bytes cases[] = {
      {0x1E, 7, 0},                                     // 7
      {0x24, 4, 0, 2, 0xC0, 0x1E, 2, 0, 0x05},          // C5*2
      {0x17, 2, 0, 'h', 'i', 0x41, 0x1F, 0x00},         // LEN("hi") as a fixed-argument call
      {0x25, 0, 0, 9, 0, 0, 0xC0, 1, 0xC0, 0x22, 1, 4, 0}, // SUM(A1:B10)
      {0xFF, 0, 0},                                     // unreadable
  };
  for (const Bytes& tokens : cases) {
    const Bytes body = FormulaAt(3, 2, 0, tokens);
    auto record = TFormulaRecord::CreateFromData(body);
    MemOle2 out;
    record->SaveCell(out, nullptr, 3, 2, 15);
    const auto written = SplitRecords(out.GetBytes());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].second, body);
    EXPECT_EQ(record->TotalSize(), int64_t(out.GetBytes().size()));
    EXPECT_EQ(record->Tokens() == nullptr, tokens[0] == 0xFF);
  }
}

// Other programs give every cell of a column its own FORMULA, most of them the one above with other
// rows; each must read as its own bytes do, whatever the one above it was.
TEST_F(BinaryFormulaCells, FormulasDownAColumnReadAsTheirOwnBytes) {
  // One column each, from row 0 down.
  const std::vector<std::vector<Bytes>> columns = {
      {{0x24, 4, 0, 2, 0xC0, 0x1E, 2, 0, 0x05},  // C5*2, C6*2, C7*2, C7*3
       {0x24, 5, 0, 2, 0xC0, 0x1E, 2, 0, 0x05},
       {0x24, 6, 0, 2, 0xC0, 0x1E, 2, 0, 0x05},
       {0x24, 6, 0, 2, 0xC0, 0x1E, 3, 0, 0x05}},
      {{0x1E, 7, 0}, {0x1E, 8, 0}, {0x1E, 9, 0}},  // numbers are no rows
      {{0x25, 0, 0, 9, 0, 0, 0xC0, 1, 0xC0, 0x22, 1, 4, 0},  // SUM(A1:B10), SUM(A2:B11), SUM(A2:$B$12)
       {0x25, 1, 0, 10, 0, 0, 0xC0, 1, 0xC0, 0x22, 1, 4, 0},
       {0x25, 1, 0, 11, 0, 0, 0xC0, 1, 0x00, 0x22, 1, 4, 0}},
      {{0x24, 0xFE, 0xFF, 2, 0xC0}, {0x24, 0xFF, 0xFF, 2, 0xC0}, {0x24, 0, 0, 2, 0xC0}},  // the last row word
      {{0x24, 4, 0, 2, 0}, {0x24, 5, 0, 2, 0}, {0x24, 5, 0, 3, 0}},                    // $C$5, $C$6, $D$6
      {{0x24, 4, 0, 2, 0xC0}, {0xFF, 5, 0, 2, 0xC0}, {0x24, 6, 0, 2, 0xC0}},           // unreadable between
      {{0x2A, 4, 0, 2, 0xC0}, {0x2A, 5, 0, 2, 0xC0}},                                 // #REF! references
      {{0x3A, 0, 0, 4, 0, 2, 0xC0}, {0x3A, 0, 0, 5, 0, 2, 0xC0}, {0x3A, 1, 0, 5, 0, 2, 0xC0}},  // 3-D
  };
  Bytes stream;
  for (size_t r = 0; r < 4; ++r)
    for (size_t c = 0; c < columns.size(); ++c)
      if (r < columns[c].size()) AppendRecord(stream, 0x0006, FormulaAt(int32_t(r), int32_t(c), 0, columns[c][r]));
  Load(stream);
  for (size_t c = 0; c < columns.size(); ++c)
    for (size_t r = 0; r < columns[c].size(); ++r) {
      SCOPED_TRACE(::testing::Message() << "column " << c << " row " << r);
      const Bytes body = FormulaAt(int32_t(r), int32_t(c), 0, columns[c][r]);
      const auto expected = TFormulaRecord::CreateFromData(body);
      const TFormulaRecord* read = Book.Cells().FormulaRecordAt(int32_t(r), int32_t(c));
      ASSERT_NE(read, nullptr);
      ASSERT_EQ(read->Tokens() == nullptr, expected->Tokens() == nullptr);
      if (expected->Tokens() != nullptr) {
        EXPECT_TRUE(read->Tokens()->SameTokens(*expected->Tokens()));
      }
      MemOle2 out;
      read->SaveCell(out, nullptr, int32_t(r), int32_t(c), 15);
      const auto written = SplitRecords(out.GetBytes());
      ASSERT_EQ(written.size(), 1u);
      EXPECT_EQ(written[0].second, body);
    }
  EXPECT_EQ(TextAt(2, 2), u"=SUM(A2:$B$12)");
  EXPECT_EQ(TextAt(1, 3), u"=C1048576");
}

// Formulas of one shape whose rows move with their cell share the tokens read for the first of
// them; each calculates, reports, saves, reads as text and follows inserted rows as a formula of
// its own tokens does.
TEST_F(BinaryFormulaCells, FormulasDownAColumnShareTokensAndActAsTheirOwn) {
  const auto row = [](int32_t r) { return IntToString(r + 1); };
  struct TShape {
    std::function<std::u16string(int32_t)> Text;  // for the 0-based row
    bool Shared;                                  // the rows after the first share its tokens
  };
  const TShape shapes[] = {
      {[&](int32_t r) { return u"=A" + row(r) + u"*2+$A$1"; }, true},
      {[&](int32_t r) { return u"=SUM(A" + row(r) + u":A$9)+SUM($A" + row(r + 1) + u":A" + row(r + 2) + u")"; }, true},
      {[&](int32_t r) { return u"=ROW()*10+COLUMN()+A" + row(r); }, true},
      {[&](int32_t r) { return u"=IF(A" + row(r) + u">4,A" + row(r) + u",-A" + row(r) + u")"; }, true},
      // Not evaluated: reported, naming its own cell.
      {[&](int32_t r) { return u"=PHONETIC(A" + row(r) + u")"; }, true},
      {[&](int32_t r) { return u"=A" + row(2 * r) + u"+1"; }, false},  // rows that do not follow the cell
      {[&](int32_t r) { return u"=$A$" + row(r) + u"+1"; }, false},    // absolute rows that change
  };
  constexpr int32_t kRows = 8;
  TSheetsBook source{1};
  for (int32_t r = 0; r < 2 * kRows; ++r) source.Cells().SetNumber(r, 0, r * 1.5 - 2);
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < int32_t(std::size(shapes)); ++c)
      source.SetFormula(1, r, c + 1, ParseText(&source, shapes[c].Text(r)));
  source.RecalcAll(true);  // the file holds the results the formulas give
  MemOle2 written;
  source.Cells().SaveToStream(written);
  Load(written.GetBytes());
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < int32_t(std::size(shapes)); ++c)
      EXPECT_EQ(Book.Cells().FormulaRecordAt(r, c + 1)->SharesTokens(), shapes[c].Shared && r > 0) << r << "," << c;

  source.Unsupported.clear();
  for (TSheetsBook* book : {&source, &Book}) {
    book->Collecting = true;
    book->RecalcAll(true);
  }
  EXPECT_TRUE(Book.Cells().FormulaRecordAt(kRows - 1, 1)->SharesTokens());  // calculating keeps them shared
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 1; c <= int32_t(std::size(shapes)); ++c)
      EXPECT_EQ(Book.ResultAt(1, r, c), source.ResultAt(1, r, c)) << r << "," << c;
  EXPECT_EQ(Book.ReportedCells, source.ReportedCells);
  EXPECT_EQ(Book.Unsupported, source.Unsupported);
  EXPECT_EQ(std::count(Book.Unsupported.begin(), Book.Unsupported.end(), kUnsupportedFunction), kRows)
      << "PHONETIC is reported once a cell";
  EXPECT_EQ(SavedFormulas(Book), SavedFormulas(source));
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < int32_t(std::size(shapes)); ++c) EXPECT_EQ(TextIn(Book, r, c + 1), shapes[c].Text(r));

  // Rows inserted between the formulas: the shared ones move as their own tokens would.
  TSheetsBook moved{1};
  LoadInto(moved, written.GetBytes());
  for (TSheetsBook* book : {&source, &moved}) {
    book->Cells().InsertRows(3, 2);
    book->RecalcAll(true);
  }
  for (int32_t r = 0; r < kRows + 2; ++r)
    for (int32_t c = 1; c <= int32_t(std::size(shapes)); ++c) {
      EXPECT_EQ(TextIn(moved, r, c), TextIn(source, r, c)) << r << "," << c;
      EXPECT_EQ(moved.ResultAt(1, r, c), source.ResultAt(1, r, c)) << r << "," << c;
    }
}

TEST_F(BinaryFormulaCells, FormulasMadeFromTextAreWrittenAsBinaryTokens) {
  TFormulaRecord& made = Book.SetFormula(1, 4, 0, ParseText(&Book, u"=SUM(B1:B3)*2+\"x\"&1"));
  MemOle2 out;
  made.SaveCell(out, nullptr, 4, 0, 15);
  EXPECT_EQ(made.TotalSize(), int64_t(out.GetBytes().size()));
  const auto written = SplitRecords(out.GetBytes());
  ASSERT_EQ(written.size(), 1u);
  auto again = TFormulaRecord::CreateFromData(written[0].second);
  ASSERT_NE(again->Tokens(), nullptr);
  EXPECT_TRUE(again->Tokens()->SameTokens(*made.Tokens()));
}

}  // namespace
