/*
 * Sits between a workbook interface and a concrete test workbook, and fills in the operations that
 * formula tests have no use for. Every override goes straight to one private helper that throws,
 * so nothing is stored and no argument is read. A test workbook derives from the template and
 * overrides again whatever it does want to answer.
 */
#pragma once
// The workbook object's operations for test workbooks that only answer what formulas read: each
// raises, so a test that reaches one by mistake fails loudly.

#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/UIColor.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

// TBase has to declare each of these operations as virtual with the same signature, or its
// override does not compile. A pure virtual that is not overridden here is left to the derived
// class, which stays abstract until it supplies one.
template <class TBase>
class TFormulaOnlyWorkbook : public TBase {
 public:
  void NewFile(int32_t, int32_t) override { Unused(); }
  void OpenFile(std::u16string_view, TFileFormats) override { Unused(); }
  void OpenStream(TStream&, TFileFormats) override { Unused(); }
  void SaveFile(std::u16string_view, TFileFormats) override { Unused(); }
  void SaveStream(TStream&, TFileFormats) override { Unused(); }
  // A body without a return statement is valid here because Unused is marked as never returning.
  // No placeholder result exists that a test could take for a real answer.
  TFileFormats GetFileFormat() const override { Unused(); }
  void SetActiveFileName(std::u16string_view) override { Unused(); }
  bool GetIsXltTemplate() const override { Unused(); }
  // Setters keep nothing, so a setter and its getter cannot be used as a pair: the first call of
  // either already raises.
  void SetIsXltTemplate(bool) override { Unused(); }
  int32_t GetVisibleSheetCount() const override { Unused(); }
  int32_t GetSheetListCount() const override { Unused(); }
  std::u16string GetActiveSheetName() const override { Unused(); }
  void SetActiveSheetName(std::u16string_view) override { Unused(); }
  void SetActiveSheetByName(std::u16string_view) override { Unused(); }
  std::u16string GetActiveSheetCodeName() const override { Unused(); }
  void SetActiveSheetCodeName(std::u16string_view) override { Unused(); }
  TXlsSheetVisible GetSheetVisible(int32_t) const override { Unused(); }
  TXlsSheetVisible GetActiveSheetVisible() const override { Unused(); }
  void SetActiveSheetVisible(TXlsSheetVisible) override { Unused(); }
  TSheetType GetSheetTypeOfSheet(int32_t) const override { Unused(); }
  int32_t GetFirstSheetVisible() const override { Unused(); }
  void SetFirstSheetVisible(int32_t) override { Unused(); }
  bool GetSheetSelected(int32_t) const override { Unused(); }
  void SetSheetSelected(int32_t, bool) override { Unused(); }
  void InsertAndCopySheets(int32_t, int32_t, int32_t) override { Unused(); }
  void ClearSheet() override { Unused(); }
  void DeleteSheet(int32_t) override { Unused(); }
  // The throw comes before any write, so the reference argument keeps the value the caller gave
  // it.
  TCellValue GetCellValue(int32_t, int32_t, int32_t&) const override { Unused(); }
  TCellValue GetCellValueOnSheet(int32_t, int32_t, int32_t, int32_t&) const override { Unused(); }
  TCellValue GetCellValueByIndexOnSheet(int32_t, int32_t, int32_t, int32_t&) const override { Unused(); }
  void SetCellValue(int32_t, int32_t, const TCellValue&, int32_t) override { Unused(); }
  void SetCellValueOnSheet(int32_t, int32_t, int32_t, const TCellValue&, int32_t) override { Unused(); }
  TCellValue ConvertStringToCellValue(const TRichString&, int32_t&, const std::vector<std::u16string>&) override { Unused(); }
  void SetCellFromString(int32_t, int32_t, const TRichString&, int32_t, const std::vector<std::u16string>&) override { Unused(); }
  TRichString GetCellString(int32_t, int32_t, TUIColor&) const override { Unused(); }
  // Raises before the source workbook is looked at, so a null pointer fails in the same way as a
  // real one.
  void CopyCell(TExcelFile*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { Unused(); }
  TVxlFormat GetFormat(int32_t) const override { Unused(); }
  int32_t AddFormat(const TVxlFormat&) override { Unused(); }
  int32_t GetFormatCount() const override { Unused(); }
  int32_t GetCellFormat(int32_t, int32_t) const override { Unused(); }
  // Raising is stricter than returning 0: a loop over zero rows would do nothing, and the test
  // would pass without having checked a cell.
  int32_t GetRowCount() const override { Unused(); }
  int32_t GetColCount() const override { Unused(); }
  int32_t GetColCountOfCells() const override { Unused(); }
  int32_t GetColCountInRow(int32_t) const override { Unused(); }
  int32_t GetColCountInRowOnSheet(int32_t, int32_t) const override { Unused(); }
  int32_t GetColFromIndex(int32_t, int32_t) const override { Unused(); }
  int32_t GetIndexFromCol(int32_t, int32_t) const override { Unused(); }
  int32_t GetRowHeight(int32_t) const override { Unused(); }
  int32_t GetRowHeightOnSheet(int32_t, int32_t, bool) const override { Unused(); }
  void SetRowHeight(int32_t, int32_t) override { Unused(); }
  bool GetRowHidden(int32_t) const override { Unused(); }
  void SetRowHidden(int32_t, bool) override { Unused(); }
  bool GetAutoRowHeight(int32_t) const override { Unused(); }
  void SetAutoRowHeight(int32_t, bool) override { Unused(); }
  int32_t GetColWidth(int32_t) const override { Unused(); }
  // No zero comes back here in spite of the name; it raises like the other width getters.
  int32_t GetColWidthOrZero(int32_t, bool) const override { Unused(); }
  int32_t GetColWidthOnSheet(int32_t, int32_t, bool) const override { Unused(); }
  void SetColWidth(int32_t, int32_t) override { Unused(); }
  bool GetColHidden(int32_t) const override { Unused(); }
  void SetColHidden(int32_t, bool) override { Unused(); }
  int32_t GetDefaultRowHeight() const override { Unused(); }
  int32_t GetDefaultColWidth() const override { Unused(); }
  TRecalcMode GetRecalcMode() const override { Unused(); }
  void SetRecalcMode(TRecalcMode) override { Unused(); }
  bool GetInvalidateFormulas() const override { Unused(); }
  void SetInvalidateFormulas(bool) override { Unused(); }
  void Recalc(bool) override { Unused(); }
  // Even this plain query raises, so code that merely asks about the state of a recalculation
  // needs a derived class that answers.
  bool IsRecalculating() const override { Unused(); }

 private:
  // Static, so const and non-const operations can both call it, and private, so a derived class
  // needs its own throw for operations it adds. It must throw on every path, since returning from
  // a noreturn function is undefined behaviour. The message is the same for all operations; the
  // call stack tells which one was reached.
  [[noreturn]] static void Unused() { throw EAssertionFailed(u"not an operation of this test workbook"); }
};

}  // namespace Vexilo
