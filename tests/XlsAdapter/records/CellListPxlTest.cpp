/*
 * Saves small cell lists as Pocket Excel bytes and compares them with records spelled out by hand.
 * Pxl runs a list's SaveToPxl into a memory stream, and Append builds the expected bytes record by
 * record. TPxlFormula stands in for a formula so that the bytes around its body can be checked.
 * The save data, built with a count of formats, decides which XF numbers reach the output.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SST.h"

namespace Vexilo {
namespace {

// A formula-like record: the cell list hands it its own place in the Pocket Excel stream.
class TPxlFormula final : public TCellRecord {
 public:
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPxlFormula>(*this); }
  int32_t GetId() const override { return 0x0006; }
  void SaveToStream(IDataStream&, TSaveData*, int32_t) const override {}
  int64_t TotalSizeNoHeaders() const override { return 0; }
  int32_t GetPxlId() const override { return 6; }
  bool IsFormulaRecord() const override { return true; }
  TCellValue GetValue() const override { return TCellValue::CreateNumber(0); }
  void SaveCell(IDataStream&, TSaveData*, int32_t, int32_t, int32_t) const override {}
  // The lone 0xAB marks where the record's own output starts. In the expected 6, 40, 0, 0, 4, 0,
  // 0xAB the six bytes before it are not written here.
  void SaveToPxl(TPxlStream& stream, TPxlSaveData*) const override { stream.WriteByte(0xAB); }
};

TBytes Pxl(const TCellList& cells, TPxlSaveData* saveData) {
  TMemoryStream out;
  TPxlStream pxl(out);
  cells.SaveToPxl(pxl, saveData);
  return out.Bytes();
}

void Append(TBytes& bytes, std::initializer_list<uint8_t> more) { bytes.insert(bytes.end(), more); }

// Rows 0 and 1 share a block, so both ROW records come before the cells of either, while row 40
// falls in a later block and its ROW follows those cells. The whole stream is compared, so a
// record out of order fails as surely as a wrong byte.
TEST(CellListPxl, RowRecordsOfEachBlockPrecedeItsCellsAndLimitsDropCells) {
  TSST sst;
  TCellList cells(sst);
  TRowRecord& row0 = cells.EnsureRowRecord(0);
  row0.SetHeight(300);
  row0.SetHidden(true);
  row0.SetXF(2);
  cells.SetNumber(0, 0, 1.5, 3);
  cells.SetString(0, 1, u"ab", 99);  // no such XF: written as 0
  cells.SetValue(0, 2, TCellValue::CreateBoolean(true));
  cells.SetValue(0, 3, TCellValue::CreateError(7));
  cells.SetXF(0, 4, 5);
  cells.SetNumber(0, 300, 9);  // beyond Pocket Excel's columns
  cells.EnsureRowRecord(1);
  cells.SetNumber(1, 0, 2);
  cells.EnsureRowRecord(40).SetHidden(true);  // hidden without a format of its own
  cells.SetCellRecord(40, 0, std::make_unique<TPxlFormula>(), 4);
  cells.EnsureRowRecord(16384);  // beyond Pocket Excel's rows
  cells.SetNumber(16384, 0, 1);
  // The last row and column that are kept. Row 16383 never had a row record made, so its cell is
  // expected without a ROW before it.
  cells.SetNumber(16383, 255, 1);

  TBytes expected;
  Append(expected, {8, 0, 0, 0x2C, 0x01, 1, 0, 2, 0});   // ROW 0: height 300, hidden, XF 2
  Append(expected, {8, 1, 0, 0xFF, 0x00, 0, 0, 0, 0});   // ROW 1: default
  Append(expected, {3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
  Append(expected, {4, 0, 0, 1, 0, 0, 2, 0, 'a', 0, 'b', 0});
  Append(expected, {5, 0, 0, 2, 0, 0, 1, 0});
  Append(expected, {5, 0, 0, 3, 0, 0, 7, 1});
  Append(expected, {1, 0, 0, 4, 5, 0});
  Append(expected, {3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40});
  Append(expected, {8, 40, 0, 0xFF, 0x00, 1, 0, 0, 0});  // ROW 40: the hidden flag is kept
  Append(expected, {6, 40, 0, 0, 4, 0, 0xAB});
  Append(expected, {3, 0xFF, 0x3F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});  // row 16383, column 255
  // Ten formats make 0 to 9 valid: XF 5 is kept and 99 becomes 0.
  TPxlSaveData saveData(10);
  EXPECT_EQ(Pxl(cells, &saveData), expected);
}

TEST(CellListPxl, TextsAreCutTo255AndXFsPassWithoutSaveContext) {
  TSST sst;
  TCellList cells(sst);
  cells.SetString(2, 7, std::u16string(300, u'x'), 700);
  const TBytes bytes = Pxl(cells, nullptr);
  // Eight bytes precede the text, then two for each of the 255 characters kept from 300. XF 700 is
  // 0x02BC, low byte first, and stays as it is because there is no save data to check it against.
  ASSERT_EQ(bytes.size(), 8u + 2 * 255);
  EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 8), (TBytes{4, 2, 0, 7, 0xBC, 0x02, 0xFF, 0}));
  EXPECT_EQ(bytes.back(), 0);
  EXPECT_EQ(bytes[bytes.size() - 2], 'x');
}

// With four formats the valid numbers are 0 to 3, so 4 is the first to fall back to 0, as do
// negative ones.
TEST(CellListPxl, ValidXFNamesOnlyExistingFormats) {
  TPxlSaveData saveData(4);
  for (auto [xf, written] : {std::pair{0, 0}, {3, 3}, {4, 0}, {-1, 0}, {100, 0}})
    EXPECT_EQ(saveData.ValidXF(xf), written) << xf;
}

}  // namespace
}  // namespace Vexilo
