#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/CellTestUtil.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"

namespace Vexilo {
namespace {

using testing::ReadRecords;
using testing::XlsErrorOf;

std::vector<uint8_t> SavedCells(const TCellList& cells, const ICellXFMap* map = nullptr) {
  MemOle2 stream;
  cells.SaveToStream(stream, map);
  return stream.GetBytes();
}

TEST(CellList, EntryIsSixteenBytes) { EXPECT_EQ(sizeof(TCell), 16u); }

TEST(CellList, ValuesAndFormatsByRowAndColumn) {
  TSST sst;
  TCellList cells(sst);
  cells.SetNumber(0, 0, 1.5, 3);
  cells.SetString(0, 2, u"tekst", 4);
  cells.SetValue(2, 1, TCellValue::CreateBoolean(true));
  cells.SetValue(2, 3, TCellValue::CreateError(7), 9);
  cells.SetXF(5, 5, 11);
  EXPECT_EQ(cells.GetValue(0, 0), TCellValue::CreateNumber(1.5));
  EXPECT_EQ(cells.GetValue(0, 2).AsStringValue().ToString(), u"tekst");
  EXPECT_TRUE(cells.GetValue(2, 1).AsBoolean());
  EXPECT_EQ(cells.GetValue(2, 3).AsError(), 7);
  EXPECT_TRUE(cells.GetValue(5, 5).IsEmpty());
  EXPECT_EQ(cells.GetXF(5, 5), 11);
  EXPECT_EQ(cells.GetXF(0, 2), 4);
  EXPECT_EQ(cells.GetXF(1, 1), -1);
  EXPECT_TRUE(cells.GetCell(7, 7).IsEmpty());
  // A new value keeps the format; replacing a string gives its reference back.
  cells.SetNumber(0, 2, 2);
  EXPECT_EQ(cells.GetXF(0, 2), 4);
  EXPECT_EQ(sst.Entry(0).Refs, 0);
  EXPECT_EQ(cells.ColCount(), 6);
  EXPECT_EQ(cells.CellTotal(), 5);
  EXPECT_THROW(cells.SetNumber(1048576, 0, 1), EVexiloCoreException);
  EXPECT_THROW(cells.SetNumber(0, 16384, 1), EVexiloCoreException);
}

TEST(CellList, EmptyStringsOption) {
  TSST sst;
  TCellList cells(sst);
  cells.SetString(0, 0, u"", 2);
  EXPECT_EQ(cells.GetCell(0, 0).Kind, TCellKind::Blank);
  EXPECT_EQ(cells.GetXF(0, 0), 2);
  cells.AllowEmptyStrings = true;
  cells.SetValue(0, 1, TCellValue::CreateString(u""));
  EXPECT_EQ(cells.GetCell(0, 1).Kind, TCellKind::String);
  EXPECT_TRUE(cells.GetValue(0, 1).IsString());
}

TEST(CellList, FindsCellsByColumn) {
  TSST sst;
  TCellList cells(sst);
  for (int col : {7, 0, 2, 1}) cells.SetNumber(0, col, col);
  const TCellRow& row = *cells.GetRow(0);
  for (int col : {0, 1, 2, 7}) {
    bool found;
    const int32_t i = row.Find(col, found);
    ASSERT_TRUE(found) << col;
    EXPECT_EQ(row.Cells[size_t(i)].Col, col);
  }
  bool found;
  EXPECT_EQ(row.Find(5, found), 3);
  EXPECT_FALSE(found);
}

// A row without gaps is answered by position: every shape of row gives what a search of its
// columns gives, for columns before, inside, between and after its cells.
TEST(CellList, FindAnswersAsASearchOfTheColumnsDoes) {
  const std::vector<std::vector<int>> shapes = {
      {0, 1, 2, 3, 4, 5},        // from the first column, no gaps
      {4, 5, 6, 7},              // no gaps, from a later column
      {0, 1, 2, 4, 5, 6, 7},     // one gap: the columns after it stand one place early
      {3, 9, 10, 11, 12},        // a gap after the first cell
      {0, 2, 4, 6, 8},           // every other column
      {5},                       // one cell
      {16380, 16381, 16383},     // the last columns of a sheet
  };
  for (const std::vector<int>& shape : shapes) {
    TSST sst;
    TCellList cells(sst);
    for (int col : shape) cells.SetNumber(0, col, col);
    const TCellRow& row = *cells.GetRow(0);
    for (int col = 0; col <= TCellList::MaxCol; ++col) {
      const auto expected = std::lower_bound(shape.begin(), shape.end(), col);
      bool found = false;
      EXPECT_EQ(row.Find(col, found), expected - shape.begin()) << "column " << col << " of a row from " << shape[0];
      EXPECT_EQ(found, expected != shape.end() && *expected == col) << "column " << col << " of a row from " << shape[0];
    }
    for (int col : shape) {
      bool found = false;
      EXPECT_EQ(row.Cells[size_t(row.Find(col, found))].Col, col);
      EXPECT_TRUE(found);
    }
  }
}

// A BOOLERR with an unknown code reads #N/A but keeps its byte in the file.
TEST(CellList, LoadsEveryCellRecordKind) {
  TSST sst;
  sst.LoadFromSSTRecord(TxBaseRecord(0xFC, {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 'h', 'i'}));
  TCellList cells(sst);
  const std::vector<TxBaseRecord> records = {
      {0x0203, {1, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},          // NUMBER 1.5 at A2
      {0x027E, {1, 0, 1, 0, 16, 0, 0x0E, 0, 0, 0}},                        // RK 3 at B2
      {0x00BD, {2, 0, 2, 0, 20, 0, 7, 0, 0, 0, 21, 0, 1, 0, 0xF0, 0x3F, 22, 0, 0, 0, 0xF0, 0x3F, 4, 0}},  // MULRK C3:E3
      {0x00BE, {3, 0, 0, 0, 5, 0, 6, 0, 1, 0}},                            // MULBLANK A4:B4
      {0x0205, {4, 0, 0, 0, 0, 0, 99, 1}},                                  // BOOLERR code 99
      {0x00FD, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                             // LABELSST "hi"
      {0x0204, {6, 0, 0, 0, 0, 0, 2, 0, 0, 'h', 'i'}},                      // LABEL "hi"
      {0x00D6, {7, 0, 0, 0, 0, 0, 2, 0, 0, 'h', 'o', 1, 0, 1, 0, 1, 0}},    // RSTRING "ho", 1 run
      {0x0208, {9, 0, 0, 0, 0, 0, 0x2C, 1, 0, 0, 0, 0, 0xE0, 1, 17, 0}},   // ROW 9: hidden, custom 300
  };
  for (const auto& r : records) EXPECT_TRUE(cells.LoadRecord(r));
  EXPECT_FALSE(cells.LoadRecord(TxBaseRecord(0x0809, {})));
  EXPECT_EQ(cells.GetValue(1, 0).AsNumber(), 1.5);
  EXPECT_EQ(cells.GetXF(1, 0), 15);
  EXPECT_EQ(cells.GetValue(1, 1).AsNumber(), 3);
  EXPECT_EQ(cells.GetValue(2, 2).AsNumber(), 0.01);
  EXPECT_EQ(cells.GetValue(2, 3).AsNumber(), 0.01);
  EXPECT_EQ(cells.GetValue(2, 4).AsNumber(), 1);
  EXPECT_EQ(cells.GetXF(2, 4), 22);
  EXPECT_EQ(cells.GetXF(3, 1), 6);
  EXPECT_EQ(cells.GetValue(4, 0).AsError(), 42);
  // "hi" from the SST and from the LABEL are one entry with two references.
  EXPECT_EQ(cells.GetCell(5, 0).Payload.Entry, cells.GetCell(6, 0).Payload.Entry);
  EXPECT_EQ(cells.GetCell(5, 0).Payload.Entry->Refs, 2);
  const std::span<const uint8_t> runs = cells.GetCell(7, 0).Payload.Entry->RichRuns();
  EXPECT_EQ(TBytes(runs.begin(), runs.end()), (TBytes{1, 0, 1, 0}));
  ASSERT_NE(cells.GetRowRecord(9), nullptr);
  EXPECT_TRUE(cells.GetRowRecord(9)->IsHidden());
  EXPECT_EQ(cells.GetRowRecord(9)->GetHeight(), 300);
  EXPECT_EQ(cells.GetRowRecord(9)->GetXF(), 17);

  // Written back: the unknown error code 99 was mended to #N/A (42) when read, so that every save writes what the
  // cell shows; the RK cells of rows 1 and 2 form one MULRK each.
  std::vector<int32_t> mulRkRows;
  for (const auto& r : ReadRecords(SavedCells(cells))) {
    if (r->Id == 0x0205) {
      EXPECT_EQ(r->Data[6], 42);
    }
    if (r->Id == 0x00BD) mulRkRows.push_back(GetUInt16At(r->Data, 0));
  }
  EXPECT_EQ(mulRkRows, (std::vector<int32_t>{1, 2}));
  // Damaged records are file errors, not over-reads.
  EXPECT_EQ(XlsErrorOf([&] { cells.LoadRecord(TxBaseRecord(0x00FD, {1, 0, 0, 0, 0, 0, 5, 0, 0, 0})); }), 4);
  EXPECT_EQ(XlsErrorOf([&] { cells.LoadRecord(TxBaseRecord(0x00BE, {1, 0, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0})); }), 4);
}

// Every cell record cut short, whichever field is missing, is the one end-of-data error of the
// engine, and places no cell.
TEST(CellList, CellRecordCutShortIsEndOfData) {
  const struct {
    int32_t id;
    std::vector<uint8_t> body;
  } cases[] = {
      {0x0201, {1, 0, 0, 0, 15}},                    // BLANK without its whole XF
      {0x0203, {1, 0, 0, 0, 15, 0, 0}},              // NUMBER with one byte of its value
      {0x027E, {1, 0, 0, 0, 15, 0, 0, 0, 0}},        // RK with three
      {0x0205, {1, 0, 0, 0, 15, 0, 1}},              // BOOLERR without its error flag
      {0x00FD, {1, 0, 0, 0, 15, 0, 0, 0}},           // LABELSST with half an index
      {0x00D6, {1, 0, 0, 0, 0, 0, 1, 0, 0, 'h', 2, 0, 1, 0}},  // RSTRING with half of its two runs
      {0x0208, {1}},                                 // ROW without its whole row number
      {0x00BD, {1, 0}},                              // MULRK without its first column
  };
  for (const auto& c : cases) {
    TSST sst;
    TCellList cells(sst);
    int32_t code = -1;
    try {
      cells.LoadRecord(TxBaseRecord(c.id, c.body));
    } catch (const EVexiloCoreException& e) {
      code = e.ErrorCode();
    }
    EXPECT_EQ(code, 88) << std::hex << c.id;
    EXPECT_EQ(cells.CellTotal(), 0) << std::hex << c.id;
  }
}

TEST(CellList, RunsJoinIntoMultipleRecords) {
  TSST sst;
  TCellList cells(sst);
  for (int col = 0; col < 3; ++col) cells.SetNumber(0, col, col + 1);
  cells.SetNumber(0, 3, 0.123);  // not RK: ends the run
  cells.SetXF(0, 4, 1);
  cells.SetXF(0, 5, 2);
  cells.SetString(0, 7, u"x");
  const auto records = ReadRecords(SavedCells(cells));
  std::vector<int32_t> ids;
  for (const auto& r : records) ids.push_back(r->Id);
  EXPECT_EQ(ids, (std::vector<int32_t>{0x0200, 0x0208, 0x00BD, 0x0203, 0x00BE, 0x00FD}));
  EXPECT_EQ(records[2]->DataSize(), 24);
  EXPECT_EQ(GetUInt16At(records[2]->Data, 22), 2);  // colLast
  EXPECT_EQ(records[4]->DataSize(), 10);
  EXPECT_EQ(cells.TotalSize(), int64_t(SavedCells(cells).size()));
}

TEST(CellList, DimensionsAndRowGroups) {
  TSST sst;
  {
    TCellList empty(sst);
    const auto r = ReadRecords(SavedCells(empty));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->Data, (TBytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(empty.TotalSize(), 18);
  }
  TCellList cells(sst);
  cells.SetNumber(3, 2, 1);
  cells.SetNumber(10, 9, 1);
  cells.EnsureRowRecord(0);
  for (int row = 17; row <= 40; ++row) cells.SetNumber(row, 0, row);
  const auto records = ReadRecords(SavedCells(cells));
  EXPECT_EQ(GetUInt32At(records[0]->Data, 0), 0u);
  EXPECT_EQ(GetUInt32At(records[0]->Data, 4), 41u);
  EXPECT_EQ(GetUInt16At(records[0]->Data, 8), 0);
  EXPECT_EQ(GetUInt16At(records[0]->Data, 10), 10);
  // ROW records of rows 0..31 come before their cells, then rows 32..40.
  std::vector<int32_t> rowOrder;
  bool cellsSeen = false, rowAfterCells = false;
  for (size_t i = 1; i < records.size(); ++i) {
    const auto& r = *records[i];
    if (r.Id == 0x0208) {
      rowOrder.push_back(GetUInt16At(r.Data, 0));
      if (cellsSeen && GetUInt16At(r.Data, 0) < 32) rowAfterCells = true;
      if (GetUInt16At(r.Data, 0) < 16) {  // the group of rows 0..15 carries columns 2..10
        EXPECT_EQ(GetUInt16At(r.Data, 2), 2);
        EXPECT_EQ(GetUInt16At(r.Data, 4), 10);
      }
    } else {
      cellsSeen = true;
      if (GetUInt16At(r.Data, 0) < 32) {
        EXPECT_LT(rowOrder.back(), 32);
      }
    }
  }
  EXPECT_FALSE(rowAfterCells);
  EXPECT_EQ(rowOrder.size(), 27u);
}

TEST(CellList, BiffLimitsOnWrite) {
  TSST sst;
  TCellList cells(sst);
  cells.SetNumber(65536, 0, 1);
  MemOle2 stream;
  EXPECT_EQ(XlsErrorOf([&] { cells.SaveToStream(stream); }), 49);
  TCellList wide(sst);
  wide.SetNumber(0, 256, 1);
  MemOle2 stream2;
  EXPECT_EQ(XlsErrorOf([&] { wide.SaveToStream(stream2); }), 50);
  // DIMENSIONS clamps what lies beyond the file's limits.
  TCellList far(sst);
  far.SetNumber(70000, 0, 1);
  MemOle2 stream3;
  TCellList::SaveDimensions(stream3, far.CalcDimensions());
  const auto dims = ReadRecords(stream3.GetBytes());
  EXPECT_EQ(GetUInt32At(dims[0]->Data, 0), 65535u);
  EXPECT_EQ(GetUInt32At(dims[0]->Data, 4), 65536u);
}

// The grid A1:D3 filled with its own addresses (row * 10 + col).
void FillGrid(TCellList& cells) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) cells.SetNumber(r, c, r * 10 + c);
}

TEST(CellList, InsertingRowsInSomeColumnsKeepsTheOthers) {
  TSST sst;
  TCellList cells(sst);
  FillGrid(cells);
  cells.InsertRows(1, 2, 1, 2);  // rows 2..3 of B:C
  EXPECT_EQ(cells.GetValue(1, 0).AsNumber(), 10);  // A stays
  EXPECT_EQ(cells.GetValue(1, 3).AsNumber(), 13);  // D stays
  EXPECT_TRUE(cells.GetValue(1, 1).IsEmpty());
  EXPECT_EQ(cells.GetValue(3, 1).AsNumber(), 11);
  EXPECT_EQ(cells.GetValue(4, 2).AsNumber(), 22);
  cells.DeleteRows(1, 2, 1, 2);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cells.GetValue(r, c).AsNumber(), r * 10 + c);
  EXPECT_EQ(cells.RowCount(), 3);
}

TEST(CellList, WholeRowAndColumnOperations) {
  TSST sst;
  TCellList cells(sst);
  FillGrid(cells);
  cells.EnsureRowRecord(1).SetHeight(500);
  cells.InsertRows(1, 1);
  EXPECT_EQ(cells.GetRowRecord(2)->GetHeight(), 500);
  EXPECT_EQ(cells.GetValue(2, 0).AsNumber(), 10);
  cells.DeleteRows(0, 2);
  EXPECT_EQ(cells.GetValue(0, 3).AsNumber(), 13);
  cells.InsertCols(1, 2);
  EXPECT_EQ(cells.GetValue(0, 3).AsNumber(), 11);
  EXPECT_EQ(cells.GetValue(0, 0).AsNumber(), 10);
  cells.DeleteCols(0, 3);
  EXPECT_EQ(cells.GetValue(0, 0).AsNumber(), 11);
  EXPECT_EQ(cells.CellCount(0), 3);
}

// A block operation that cannot be done changes nothing.
TEST(CellList, FailedBlockOperationsLeaveTheSheetAsItWas) {
  TSST sst;
  TCellList cells(sst);
  FillGrid(cells);
  cells.SetNumber(TCellList::MaxRow, 1, 99);
  EXPECT_EQ(XlsErrorOf([&] { cells.InsertRows(0, 1, 0, 3); }), 43);
  EXPECT_EQ(XlsErrorOf([&] { cells.InsertRows(0, 1); }), 43);
  cells.SetNumber(2, TCellList::MaxCol, 98);
  EXPECT_EQ(XlsErrorOf([&] { cells.InsertCols(0, 1); }), 44);
  EXPECT_EQ(XlsErrorOf([&] { cells.MoveRange(TXlsCellRange::Create(0, 0, 2, 3), TCellList::MaxRow - 1, 0); }), 70);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cells.GetValue(r, c).AsNumber(), r * 10 + c);
  EXPECT_EQ(cells.GetValue(TCellList::MaxRow, 1).AsNumber(), 99);
  // The same insert in columns that have room moves them.
  cells.InsertRows(0, 1, 2, 3);
  EXPECT_EQ(cells.GetValue(1, 2).AsNumber(), 2);
}

TEST(CellList, CopyAndMoveBlocks) {
  TSST sst;
  TCellList cells(sst);
  FillGrid(cells);
  cells.SetString(0, 0, u"s");
  // Overlapping copy reads the source before writing.
  cells.CopyRange(cells, TXlsCellRange::Create(0, 0, 1, 1), 1, 1);
  EXPECT_EQ(cells.GetValue(1, 1).AsStringValue().ToString(), u"s");
  EXPECT_EQ(cells.GetValue(2, 2).AsNumber(), 11);
  EXPECT_EQ(cells.GetCell(0, 0).Payload.Entry->Refs, 2);
  cells.MoveRange(TXlsCellRange::Create(0, 0, 0, 3), 5, 5);
  EXPECT_TRUE(cells.GetCell(0, 0).IsEmpty());
  EXPECT_EQ(cells.GetValue(5, 8).AsNumber(), 3);
  EXPECT_EQ(cells.GetValue(5, 5).AsStringValue().ToString(), u"s");

  // To another workbook: the string goes into that workbook's table.
  TSST otherSst;
  TCellList other(otherSst);
  other.CopyRange(cells, TXlsCellRange::Create(5, 5, 5, 8), 0, 0);
  EXPECT_EQ(other.GetValue(0, 0).AsStringValue().ToString(), u"s");
  EXPECT_EQ(otherSst.Count(), 1);
  EXPECT_EQ(otherSst.Entry(0).Refs, 1);
  EXPECT_EQ(other.GetValue(0, 3).AsNumber(), 3);
}

// A saved sheet with its SST reads back to the same cells.
TEST(CellList, SavedCellsReadBackEqual) {
  TSST sst;
  TCellList cells(sst);
  for (int r = 0; r < 300; ++r)
    for (int c = 0; c < 12; ++c) {
      switch ((r + c) % 5) {
        case 0: cells.SetNumber(r, c, r * 0.07 + c, c); break;
        case 1: cells.SetNumber(r, c, r + c); break;
        case 2: cells.SetString(r, c, u"t" + std::u16string(size_t(c + 1), char16_t(0x100 + r))); break;
        case 3: cells.SetXF(r, c, 7); break;
        default: if (r % 3) cells.SetValue(r, c, TCellValue::CreateBoolean(r % 2)); break;
      }
    }
  MemOle2 stream;
  sst.RemoveUnused();
  sst.SaveToStream(stream);
  cells.SaveToStream(stream);
  TSST sst2;
  TCellList back(sst2);
  for (const auto& r : ReadRecords(stream.GetBytes())) {
    if (r->Id == 0xFC) sst2.LoadFromSSTRecord(*r);
    else back.LoadRecord(*r);
  }
  ASSERT_EQ(back.CellTotal(), cells.CellTotal());
  for (int r = 0; r < 300; ++r)
    for (int c = 0; c < 12; ++c) {
      EXPECT_EQ(back.GetValue(r, c), cells.GetValue(r, c)) << r << "," << c;
      EXPECT_EQ(back.GetXF(r, c), cells.GetXF(r, c));
    }
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// A formula-like record: the formula cache must see it arrive and leave exactly once.
class TFakeFormula final : public TCellRecord {
 public:
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFakeFormula>(*this); }
  int32_t GetId() const override { return 0x0006; }
  void SaveToStream(IDataStream&, TSaveData*, int32_t) const override {}
  int64_t TotalSizeNoHeaders() const override { return 6; }
  int32_t GetPxlId() const override { return 6; }
  bool IsFormulaRecord() const override { return true; }
  TCellValue GetValue() const override { return TCellValue::CreateNumber(42); }
  void SaveCell(IDataStream& stream, TSaveData*, int32_t row, int32_t col, int32_t xf) const override {
    stream.WriteHeader(0x0006, 6);
    stream.Write16(uint16_t(row));
    stream.Write16(uint16_t(col));
    stream.Write16(uint16_t(xf));
  }
};

class TCountingHooks final : public ICellListHooks {
 public:
  int Live = 0;
  void FormulaAdded(TCellRecord&) override { ++Live; }
  void FormulaRemoved(TCellRecord&) override { --Live; }
};

TEST(CellList, FormulaRecordsReachTheFormulaCacheOnce) {
  TSST sst;
  TCountingHooks hooks;
  {
    TCellList cells(sst, &hooks);
    cells.SetCellRecord(0, 0, std::make_unique<TFakeFormula>(), 3);
    cells.SetCellRecord(0, 1, std::make_unique<TFakeFormula>());
    EXPECT_EQ(hooks.Live, 2);
    EXPECT_EQ(cells.GetValue(0, 0).AsNumber(), 42);
    cells.InsertRows(0, 2, 0, 0);
    cells.MoveRange(TXlsCellRange::Create(2, 0, 2, 0), 5, 5);
    EXPECT_EQ(hooks.Live, 2);
    cells.CopyRange(cells, TXlsCellRange::Create(5, 5, 5, 5), 6, 6);
    EXPECT_EQ(hooks.Live, 3);
    cells.SetNumber(0, 1, 1);  // replaces a formula
    EXPECT_EQ(hooks.Live, 2);
    const auto records = ReadRecords(SavedCells(cells));
    EXPECT_EQ(records.back()->Id, 0x0006);
    EXPECT_EQ(GetUInt16At(records.back()->Data, 0), 6);
    EXPECT_EQ(cells.TotalSize(), int64_t(SavedCells(cells).size()));
  }
  EXPECT_EQ(hooks.Live, 0);
}

TEST(RowRecord, CopiesAreDeepAndFieldsRoundTrip) {
  TRowRecord row;
  row.AddFutureStorage(u"<x/>");
  row.SetHeight(9000);
  EXPECT_EQ(row.GetHeight(), 8192);
  row.SetXF(17);
  std::unique_ptr<TBaseRecord> copy = row.Clone();
  static_cast<TRowRecord&>(*copy).AddFutureStorage(u"<more/>");
  ASSERT_EQ(row.FutureStorage().size(), 1u);
  EXPECT_EQ(row.FutureStorage()[0], u"<x/>");
  EXPECT_EQ(static_cast<TRowRecord&>(*copy).FutureStorage().size(), 2u);
  MemOle2 stream;
  row.SaveRowRecord(stream, nullptr, 3, 1, 5);
  const auto back = TRowRecord::CreateFromData(ReadRecords(stream.GetBytes())[0]->Data, nullptr);
  EXPECT_EQ(back->GetHeight(), 8192);
  EXPECT_EQ(back->GetXF(), 17);
  EXPECT_TRUE(back->IsFormatted());
  MemOle2 stream2;
  EXPECT_EQ(XlsErrorOf([&] { row.SaveRowRecord(stream2, nullptr, 65536, 0, 1); }), 49);
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

TEST(RowRecord, CollapseToLevel) {
  struct Case {
    int32_t own, level, mode;
    bool mark, collapsedBefore, hidden, collapsed;
  };
  const Case cases[] = {
      {3, 2, 1, true, false, true, true},    // deeper: hidden and marked
      {3, 2, 2, true, true, true, false},    // mode 2 clears the mark
      {3, 2, 1, false, true, true, true},    // without mark the flag stays
      {1, 2, 1, true, false, false, true},   // one level above: shown and marked
      {1, 3, 1, true, true, false, false},   // further above: shown, mark cleared
      {1, 2, 1, false, true, false, false},  // shown without mark: cleared
  };
  for (const Case& c : cases) {
    TRowRecord row;
    row.SetOutlineLevel(c.own);
    row.SetCollapsed(c.collapsedBefore);
    row.SetHidden(!c.hidden);
    row.CollapseToLevel(c.level, c.mode, c.mark);
    EXPECT_EQ(row.IsHidden(), c.hidden) << &c - cases;
    EXPECT_EQ(row.IsCollapsed(), c.collapsed) << &c - cases;
    EXPECT_EQ(row.GetOutlineLevel(), c.own) << &c - cases;
  }
  TRowRecord flat;
  flat.CollapseToLevel(1, 1, true);
  EXPECT_FALSE(flat.IsHidden());
  EXPECT_FALSE(flat.IsCollapsed());
}

TEST(RowRecord, CreatedFromOpenXmlAttributesAndCopiedWhole) {
  auto row = TRowRecord::CreateNew({.XF = 20,
                                    .Formatted = true,
                                    .Height = 9000,
                                    .CustomHeight = true,
                                    .Hidden = true,
                                    .Collapsed = true,
                                    .OutlineLevel = 9,
                                    .ThickTop = true,
                                    .Phonetic = true});
  EXPECT_EQ(row->GetXF(), 20);
  EXPECT_EQ(row->GetHeight(), 8192);
  EXPECT_EQ(row->GetOptions(), 256 + 0x80 + 0x40 + 0x20 + 0x10 + 1);
  EXPECT_TRUE(row->GetThickTop());
  EXPECT_FALSE(row->GetThickBottom());
  EXPECT_TRUE(row->GetPhonetic());
  MemOle2 stream;
  row->SaveRowRecord(stream, nullptr, 0, 0, 1);
  EXPECT_EQ(GetUInt16At(ReadRecords(stream.GetBytes())[0]->Data, 14), 0x5014);
  // An XF outside the engine's range, or on a row without a format, is not kept.
  EXPECT_EQ(TRowRecord::CreateNew({.XF = 70000, .Formatted = true, .Height = 255})->XF, 0);
  EXPECT_EQ(TRowRecord::CreateNew({.XF = 20, .Height = -5})->XF, 0);
  EXPECT_EQ(TRowRecord::CreateNew({.XF = 20, .Height = -5})->GetHeight(), 0);

  row->SetAutofitMark1(true);
  row->SetAutofitMark2(true);
  row->SetAutofitSettings({1.25, 30, 200, 900});
  const auto copy = row->Clone();
  const auto& c = static_cast<const TRowRecord&>(*copy);
  EXPECT_TRUE(c.GetAutofitMark1() && c.GetAutofitMark2());
  EXPECT_EQ(c.AutofitSettings().Factor, 1.25);
  EXPECT_EQ(c.AutofitSettings().Added, 30);
  EXPECT_EQ(c.AutofitSettings().Min, 200);
  EXPECT_EQ(c.AutofitSettings().Max, 900);
  // The autofit marks stay out of the file's XF word.
  MemOle2 again;
  c.SaveRowRecord(again, nullptr, 0, 0, 1);
  EXPECT_EQ(GetUInt16At(ReadRecords(again.GetBytes())[0]->Data, 14), 0x5014);
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// A NUMBER body at (row, col).
testing::Bytes NumberBody(int32_t row, int32_t col, double value) {
  testing::Bytes b(14, 0);
  PutUInt16At(b, 0, uint16_t(row));
  PutUInt16At(b, 2, uint16_t(col));
  PutInt64At(b, 6, std::bit_cast<int64_t>(value));
  return b;
}

TEST(CellListLoading, CellsOutOfColumnOrderAreSortedOnceAndTheLastOfAColumnWins) {
  TSST sst;
  TCellList cells(sst);
  cells.BeginLoading();
  // A full row in descending column order: linear, not one insertion at the front per cell.
  for (int32_t col = TCellList::MaxBiff8Col; col >= 0; --col)
    for (int32_t row = 0; row < 64; ++row) cells.LoadCellBody(0x0203, NumberBody(row, col, col), nullptr);
  for (int32_t col = TCellList::MaxCol; col > TCellList::MaxBiff8Col; --col)
    cells.LoadCellBody(0x0203, NumberBody(1, col, col), nullptr);
  cells.LoadCellBody(0x0203, NumberBody(0, 5, -1), nullptr);  // read again later: replaces
  cells.EndLoading();
  EXPECT_EQ(cells.CellCount(0), TCellList::MaxBiff8Col + 1);
  EXPECT_EQ(cells.CellCount(1), TCellList::MaxCol + 1);
  for (int32_t i = 0; i < cells.CellCount(1); ++i) EXPECT_EQ(cells.CellAt(1, i).Col, i);
  EXPECT_EQ(cells.GetValue(0, 5).AsNumber(), -1.0);
  EXPECT_EQ(cells.GetValue(0, 6).AsNumber(), 6.0);
  // Outside loading, cells go to their place at once.
  cells.LoadCellBody(0x0203, NumberBody(100, 9, 9), nullptr);
  cells.LoadCellBody(0x0203, NumberBody(100, 3, 3), nullptr);
  EXPECT_EQ(cells.CellAt(100, 0).Col, 3);
}

// Cells of one row come one after another and go to the row the last one went to; a row the list
// dropped meanwhile is made again for the next cell rather than written through.
TEST(CellListLoading, ARowDroppedWhileLoadingIsMadeAgainForItsNextCell) {
  TSST sst;
  TCellList cells(sst);
  cells.BeginLoading();
  cells.LoadCellBody(0x0203, NumberBody(3, 1, 1), nullptr);
  cells.LoadCellBody(0x0203, NumberBody(3, 4, 4), nullptr);
  cells.Clear();
  cells.LoadCellBody(0x0203, NumberBody(3, 2, 2), nullptr);
  cells.LoadCellBody(0x0203, NumberBody(3, 0, 7), nullptr);
  cells.EndLoading();
  ASSERT_EQ(cells.CellCount(3), 2);
  EXPECT_EQ(cells.CellAt(3, 0).Col, 0);
  EXPECT_EQ(cells.GetValue(3, 0).AsNumber(), 7.0);
  EXPECT_EQ(cells.GetValue(3, 2).AsNumber(), 2.0);
  EXPECT_TRUE(cells.GetCell(3, 4).IsEmpty());
}

TEST(CellListLoading, OnlyRecordsWithoutTextAreReadFromTheirBody) {
  const struct {
    int32_t id;
    bool plain;
  } cases[] = {{0x0203, true}, {0x027E, true}, {0x00BD, true}, {0x0201, true}, {0x00BE, true}, {0x0205, true},
               {0x00FD, true}, {0x0208, true}, {0x0006, true}, {0x0204, false}, {0x00D6, false}, {0x023E, false}};
  for (const auto& c : cases) EXPECT_EQ(TCellList::IsPlainCellRecord(c.id), c.plain) << c.id;
}

}  // namespace
}  // namespace Vexilo
