// Sheet sections with their setting holders: the records a sheet writes and their order, what a
// dialog sheet leaves out, copies, and the row and column accessors answered from the holders.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/sheets/settings/GutsRecord.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/sheets/SheetTestHost.h"
#include "XlsAdapter/sheets/WorkSheet.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Le16;
using testing::SplitRecords;
using testing::WrittenBy;

class TTestWorkbook : public ISheetWorkbook {
 public:
  TSST& SharedStrings() override { return sst_; }
  TCalcOptions* WorkbookCalcOptions() override { return &Calc; }
  TCalcOptions Calc;

 private:
  TSST sst_;
};

std::vector<int32_t> IdsOf(const Bytes& written) {
  std::vector<int32_t> ids;
  for (const auto& record : SplitRecords(written)) ids.push_back(record.first);
  return ids;
}

Bytes SectionSaved(const TSheet& sheet) { return WrittenBy([&](IDataStream& s) { sheet.SaveToStream(s, nullptr); }); }

// Builds the record of the id from the body and lets it place itself in the sheet.
void Load(TSheet& sheet, int32_t id, const Bytes& body) {
  TRecordStreamLoader loader(Bytes{}, false);
  TSheetLoadState state;
  std::unique_ptr<TBaseRecord> record = CreateRecordFromData(id, body);
  record->LoadIntoSheet(record, sheet, nullptr, loader, state);
}

TEST(SheetSection, ANewWorksheetWritesItsRecordsInTheFixedOrder) {
  TTestWorkbook workbook;
  TWorkSheet sheet(workbook);
  sheet.InitNewSheet();
  const Bytes written = SectionSaved(sheet);
  const std::vector<int32_t> expected = {
      0x0809,                                      // BOF
      0x0D,   0x0C,  0x0F,  0x11,  0x10,  0x5F,    // calculation settings
      0x2A,   0x2B,  0x82,  0x80,  0x225, 0x81,    // PRINTHEADERS .. WSBOOL
      0x14,   0x15,  0x83,  0x84,  0xA1,           // HEADER, FOOTER, HCENTER, VCENTER, SETUP
      0x55,                                        // DEFCOLWIDTH (no STANDARDWIDTH: none is set)
      0x200,                                       // DIMENSIONS of the empty cell table
      0x23E,                                       // WINDOW2 (no selection)
      0x0A};
  EXPECT_EQ(IdsOf(written), expected);
  EXPECT_EQ(int64_t(written.size()), sheet.TotalSize(nullptr, false));
}

TEST(SheetSection, TheWorkbooksCalculationOptionsAreWrittenInEverySheet) {
  TTestWorkbook workbook;
  TWorkSheet first(workbook), second(workbook);
  first.InitNewSheet();
  second.InitNewSheet();
  // Read from one sheet, they belong to the workbook: the other sheet writes them too.
  Load(first, kCalcModeRecordId, Le16({0}));
  Load(first, kCalcCountRecordId, Le16({7}));
  EXPECT_EQ(workbook.Calc.CalcMode, 0);
  EXPECT_EQ(workbook.Calc.IterationCount, 7);
  const auto records = SplitRecords(SectionSaved(second));
  EXPECT_EQ(records[1], (std::pair<int32_t, Bytes>{kCalcModeRecordId, Le16({0})}));
  EXPECT_EQ(records[2], (std::pair<int32_t, Bytes>{kCalcCountRecordId, Le16({7})}));
}

TEST(SheetSection, SettingRecordsGoToTheHoldersAndComeBackOnce) {
  TTestWorkbook workbook;
  TWorkSheet sheet(workbook);
  Load(sheet, 0x7D, Le16({2, 4, 3000, 15, 0x0001, 0}));  // COLINFO C:E hidden
  Load(sheet, 0x99, Le16({2560}));                      // STANDARDWIDTH
  Load(sheet, 0xA0, Le16({3, 2}));                      // SCL 150 %
  sheet.InitNewSheet();
  EXPECT_EQ(sheet.OtherRecords.Count(), 0);
  EXPECT_TRUE(sheet.IsColHidden(3));
  EXPECT_EQ(sheet.GetColWidth(3, true), 0);
  EXPECT_EQ(sheet.GetColWidth(3, false), 3000);
  EXPECT_EQ(sheet.GetColWidth(7, false), 2560);  // the standard width is the default
  const std::vector<int32_t> ids = IdsOf(SectionSaved(sheet));
  for (int32_t id : {0x7D, 0x99, 0xA0}) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
  // STANDARDWIDTH stands after the window records, COLINFO after DEFCOLWIDTH.
  const auto at = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_LT(at(0x55), at(0x7D));
  EXPECT_LT(at(0x23E), at(0x99));
}

TEST(SheetSection, ADialogSheetLeavesOutWhatDialogsDoNotHave) {
  TTestWorkbook workbook;
  TWorkSheet sheet(workbook);
  Load(sheet, 0x81, Le16({0x04D1}));                     // WSBOOL with the dialog option
  Load(sheet, 0x7D, Le16({2, 4, 3000, 15, 0, 0}));       // COLINFO
  Load(sheet, 0xA0, Le16({3, 2}));                       // SCL
  Load(sheet, 0x88B, Le16({0x088B, 0, 0, 0, 0, 0, 100, 0}));  // PLV
  Load(sheet, 0x90, Bytes(6, 0));                        // SORT
  Load(sheet, 0x12, Le16({1}));                          // PROTECT
  Load(sheet, 0xDD, Le16({1}));                          // SCENPROTECT
  Load(sheet, 0xE9, Bytes(8, 0));                        // BGPIC
  sheet.InitNewSheet();
  ASSERT_EQ(sheet.SheetType(), TSheetType::Dialog);
  const Bytes written = SectionSaved(sheet);
  EXPECT_EQ(int64_t(written.size()), sheet.TotalSize(nullptr, false));
  const std::vector<int32_t> ids = IdsOf(written);
  for (int32_t absent : {0x7D, 0xA0, 0x88B, 0x90, 0xDD, 0xE9}) EXPECT_EQ(std::count(ids.begin(), ids.end(), absent), 0) << absent;
  for (int32_t present : {0x12, 0x55, 0x23E}) EXPECT_EQ(std::count(ids.begin(), ids.end(), present), 1) << present;

  // As a worksheet the same records are all written.
  sheet.SheetGlobals().SetWsBoolOption(TWsBoolOption::Dialog, false);
  const std::vector<int32_t> worksheetIds = IdsOf(SectionSaved(sheet));
  for (int32_t id : {0x7D, 0xA0, 0x88B, 0x90, 0xDD, 0xE9}) EXPECT_EQ(std::count(worksheetIds.begin(), worksheetIds.end(), id), 1) << id;
}

TEST(SheetSection, ACopyOwnsItsSettingsHasNoCodeNameAndIsNotSelected) {
  TTestWorkbook workbook, other;
  TWorkSheet sheet(workbook);
  sheet.InitNewSheet();
  sheet.SetSelected(true);
  sheet.SetCodeName(u"Data");
  sheet.SetColWidth(2, 5000);
  sheet.SetRowHeight(4, 600);
  sheet.SheetGlobals().HPageBreaks.AddBreak(10, false);
  sheet.Cells.SetNumber(4, 2, 1.5);

  const std::unique_ptr<TSheet> copy = sheet.CopyTo(other, nullptr);
  EXPECT_FALSE(copy->IsSelected());
  EXPECT_EQ(copy->GetCodeName(), u"");
  EXPECT_EQ(copy->GetColWidth(2, false), 5000);
  EXPECT_EQ(copy->GetRowHeight(4, false), 600);
  EXPECT_EQ(copy->SheetGlobals().HPageBreaks.Count(), 1);
  // The copy writes what the source writes without its selection and code name.
  sheet.SetSelected(false);
  sheet.SetCodeName(u"");
  EXPECT_EQ(SectionSaved(*copy), SectionSaved(sheet));

  copy->SetColWidth(2, 1000);
  copy->SheetGlobals().HPageBreaks.Clear();
  copy->Window().Window2->TopRow = 9;
  EXPECT_EQ(sheet.GetColWidth(2, false), 5000);
  EXPECT_EQ(sheet.SheetGlobals().HPageBreaks.Count(), 1);
  EXPECT_EQ(sheet.Window().Window2->TopRow, 0);
}

// Protection, pivot-table views and the protection feature header stand where the sheet's order puts
// them, whatever order they were read in; a copy owns its own.
TEST(SheetSection, ProtectionAndPivotViewsStandInTheirPlaces) {
  TTestWorkbook workbook, other;
  TWorkSheet sheet(workbook);
  const Bytes protectionFeature = TSheetProtectRecord::CreateNew()->Data;
  Bytes tableFeature(19, 0);
  PutUInt16At(tableFeature, 0, 0x0867);
  tableFeature[12] = 5;
  Load(sheet, 0x0867, protectionFeature);
  Load(sheet, 0x0867, tableFeature);
  Load(sheet, 0x00B0, Bytes(44, 1));    // SXVIEW
  Load(sheet, 0x0013, Le16({0x83AF}));  // PASSWORD
  Load(sheet, 0x0063, Le16({1}));       // OBJPROTECT
  Load(sheet, 0x0012, Le16({1}));       // PROTECT
  Load(sheet, 0x00DD, Le16({0}));       // SCENPROTECT holding 0: still written
  Load(sheet, 0x00B1, Bytes(10, 2));    // SXVD
  Load(sheet, 0x0858, Bytes(8, 3));     // SXVIEWLINK
  sheet.InitNewSheet();
  sheet.SetSelected(false);
  EXPECT_EQ(sheet.OtherRecords.Count(), 0);
  EXPECT_EQ(sheet.PivotViews.Count(), 3);
  EXPECT_EQ(sheet.Features.Count(), 1);
  ASSERT_NE(sheet.Protection().SheetProtect, nullptr);
  const Bytes written = SectionSaved(sheet);
  EXPECT_EQ(int64_t(written.size()), sheet.TotalSize(nullptr, false));
  std::vector<int32_t> ids;
  for (int32_t id : IdsOf(written))
    if (id == 0x12 || id == 0xDD || id == 0x63 || id == 0x13 || id == 0x55 || id == 0x200 || id == 0xB0 ||
        id == 0xB1 || id == 0x858 || id == 0x23E || id == 0x867 || id == 0x0A)
      ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int32_t>{0x12, 0xDD, 0x63, 0x13, 0x55, 0x200, 0xB0, 0xB1, 0x858, 0x23E, 0x867, 0x867,
                                       0x0A}));
  const auto records = SplitRecords(written);
  const auto feature = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.first == 0x867; });
  EXPECT_EQ(feature->second, protectionFeature);  // the protection header before the other features

  auto range = std::make_unique<TProtectedRange>();
  range->Name = u"Input";
  sheet.SheetGlobals().ProtectedRanges->Add(std::move(range));

  const std::unique_ptr<TSheet> copy = sheet.CopyTo(other, nullptr);
  EXPECT_EQ(SplitRecords(SectionSaved(*copy)), records);
  ASSERT_EQ(copy->SheetGlobals().ProtectedRanges->Count(), 1);
  EXPECT_NE(&copy->SheetGlobals().ProtectedRanges->GetItem(0), &sheet.SheetGlobals().ProtectedRanges->GetItem(0));
  EXPECT_EQ(copy->SheetGlobals().ProtectedRanges->GetItem(0).Name, u"Input");
  copy->Protection().Protect->SetProtected(false);
  copy->PivotViews.Clear();
  EXPECT_TRUE(sheet.Protection().Protect->GetProtected());
  EXPECT_EQ(sheet.PivotViews.Count(), 3);
  // Unprotected, PROTECT is left out.
  const std::vector<int32_t> copyIds = IdsOf(SectionSaved(*copy));
  EXPECT_EQ(std::count(copyIds.begin(), copyIds.end(), 0x12), 0);
  EXPECT_EQ(std::count(copyIds.begin(), copyIds.end(), 0xB0), 0);
}

TEST(SheetSection, RowsAnswerFromTheirRecordOrTheDefaultHeight) {
  const struct {
    const char* name;
    int32_t defaultFlags;
    bool hideRow;
    int32_t heightOfMissingRow, heightOfRow, heightOfRowHiddenIsZero;
  } cases[] = {
      {"plain", 0, false, 255, 400, 400},
      {"rows hidden by default", 0x0002, false, 0, 400, 400},
      {"hidden row", 0, true, 255, 400, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestWorkbook workbook;
    TWorkSheet sheet(workbook);
    EXPECT_EQ(sheet.GetDefaultRowHeight(), 255);  // no DEFAULTROWHEIGHT yet
    sheet.InitNewSheet();
    sheet.SetDefaultRowHeightFlags(c.defaultFlags);
    sheet.SetRowHeight(3, 400);
    sheet.SetRowHidden(3, c.hideRow);
    EXPECT_EQ(sheet.GetRowHeight(8, false), c.heightOfMissingRow);
    EXPECT_EQ(sheet.GetRowHeight(3, false), c.heightOfRow);
    EXPECT_EQ(sheet.GetRowHeight(3, true), c.heightOfRowHiddenIsZero);
    EXPECT_EQ(sheet.IsRowHidden(3), c.hideRow);
    EXPECT_FALSE(sheet.IsRowHidden(8));
    EXPECT_EQ(sheet.GetRowFormat(3), -1);  // a ROW record without a format
    EXPECT_EQ(sheet.GetRowFormat(8), -1);
  }
}

TEST(SheetSection, ColumnChangesMakeRunsOnlyWhereSomethingChanges) {
  TTestWorkbook workbook;
  TWorkSheet sheet(workbook);
  sheet.InitNewSheet();
  const int32_t defaultWidth = sheet.GetColWidth(0, false);
  sheet.SetColWidth(1, defaultWidth);
  sheet.SetColHidden(1, false);
  sheet.SetColFormat(1, -1, false);
  EXPECT_FALSE(sheet.HasColInfo(1));
  EXPECT_EQ(sheet.GetColFormat(1), -1);

  sheet.SetColHidden(2, true);
  EXPECT_TRUE(sheet.IsColHidden(2));
  EXPECT_EQ(sheet.GetColWidth(2, false), defaultWidth);
  sheet.SetColHidden(2, false);
  EXPECT_FALSE(sheet.IsColHidden(2));

  sheet.SetColWidth(3, 4000);
  sheet.SetColFormat(3, 17, false);
  EXPECT_EQ(sheet.GetColWidth(3, false), 4000);  // the format keeps the width ...
  sheet.SetColHidden(3, true);
  EXPECT_EQ(sheet.GetColFormat(3), 17);          // ... and hiding the format
  EXPECT_EQ(sheet.GetColWidth(3, false), 4000);
}

TEST(SheetSection, ColumnFormatsReachOnlyExistingCells) {
  TTestWorkbook workbook;
  TWorkSheet sheet(workbook);
  for (int32_t col : {1, 2, 4, 5, 6}) sheet.Cells.SetNumber(0, col, col, 3);
  sheet.Cells.SetNumber(7, 3, 1, 3);
  sheet.SetColsFormat(2, 5, true, 20);
  for (int32_t col : {2, 4, 5}) EXPECT_EQ(sheet.Cells.GetXF(0, col), 20) << col;
  for (int32_t col : {1, 6}) EXPECT_EQ(sheet.Cells.GetXF(0, col), 3) << col;
  EXPECT_EQ(sheet.Cells.GetXF(7, 3), 20);
  EXPECT_EQ(sheet.Cells.GetXF(0, 3), -1);  // no cell was made
  EXPECT_EQ(sheet.Cells.CellTotal(), 6);
  for (int32_t col = 2; col <= 5; ++col) EXPECT_EQ(sheet.GetColFormat(col), 20);

  // A row format over the cells: a blank cell that only repeats its column's format goes.
  sheet.Cells.SetXF(0, 3, 9);  // blank under column format 20
  sheet.SetRowFormat(0, 20, true);
  EXPECT_EQ(sheet.Cells.GetXF(0, 3), -1);
  EXPECT_EQ(sheet.Cells.GetXF(0, 1), 20);
  EXPECT_EQ(sheet.GetRowFormat(0), 20);
}

TEST(SheetSection, OutlineLevelsMarkGutsAndASaveRecomputesIt) {
  TTestWorkbook workbook;
  TWorkSheet sheet(workbook);
  sheet.InitNewSheet();
  sheet.SetRowOutlineLevel(5, 0);  // level 0 of a missing row makes nothing
  EXPECT_EQ(sheet.Cells.GetRowRecord(5), nullptr);
  sheet.SetRowOutlineLevel(2, 2);
  sheet.SetColOutlineLevel(1, 3, 3);
  EXPECT_EQ(sheet.GetRowOutlineLevel(2), 2);
  EXPECT_EQ(sheet.GetColOutlineLevel(2), 3);
  const auto records = SplitRecords(SectionSaved(sheet));
  const auto guts = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.first == kGutsRecordId; });
  ASSERT_NE(guts, records.end());
  EXPECT_EQ(GetUInt16At(guts->second, 4), 3);  // levels in use: the highest level + 1
  EXPECT_EQ(GetUInt16At(guts->second, 6), 4);
  EXPECT_FALSE(sheet.SheetGlobals().Guts->NeedsRecalc);
}

TEST(SheetSection, CollapsingAColumnOutline) {
  // Columns 1..4 have levels 1, 2, 3, 0; collapse to level 2.
  TTestWorkbook workbook;
  TWorkSheet sheet(workbook);
  sheet.SetColOutlineLevel(1, 1, 1);
  sheet.SetColOutlineLevel(2, 2, 2);
  sheet.SetColOutlineLevel(3, 3, 3);
  for (int32_t col = 1; col <= 4; ++col) sheet.CollapseOutlineCol(col, 2, true, 1);
  EXPECT_FALSE(sheet.IsColHidden(1));
  EXPECT_TRUE(sheet.GetColOptions(1) & ColInfoOptions::Collapsed);  // level - 1 marks the collapsed group
  EXPECT_TRUE(sheet.IsColHidden(2));
  EXPECT_TRUE(sheet.IsColHidden(3));
  EXPECT_TRUE(sheet.GetColOptions(3) & ColInfoOptions::Collapsed);
  EXPECT_FALSE(sheet.HasColInfo(4));
}

}  // namespace
}  // namespace Vexilo
