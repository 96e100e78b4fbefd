/*
 * Lets formula code run against a bare TWorkbookGlobals by forwarding sheet counts and sheet names
 * to it. Sheet numbers are 1-based here and 0-based in the globals, so methods that take or return
 * a sheet number shift it by one. Cell lists are made in the constructor only, one for each sheet
 * the globals hold at that moment.
 */
#pragma once
// A workbook over workbook globals that only evaluates formulas: names, references and sheet names
// for formula tests, and, when asked, a cell list per sheet.

#include <memory>
#include <string>
#include <vector>

#include "Core/text/StringUtils.h"
#include "../records/FormulaOnlyWorkbook.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/workbook/GlobalsExcelFile.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo::testing {

class TGlobalsBook : public TFormulaOnlyWorkbook<TGlobalsWorkbook<IEvaluationWorkbook>> {
 public:
  // The book keeps a reference, so globals must outlive it. Insert the sheets first: a sheet added
  // later is counted by GetSheetCount but gets no cell list.
  explicit TGlobalsBook(TWorkbookGlobals& globals, bool withCells = false) : globals_(globals) {
    for (int32_t i = 0; withCells && i < globals.SheetCount(); ++i)
      Sheets.push_back(std::make_unique<TCellList>(globals.SST));
  }
  std::vector<std::unique_ptr<TCellList>> Sheets;

  TWorkbookGlobals& FormulaGlobals() const override { return globals_; }
  TCellList* GetSheetCells(int32_t sheet) const override {
    // With two lists, 1 and 2 give Sheets[0] and Sheets[1], while 0 and 3 give nullptr; without
    // lists the answer is nullptr for any number.
    return sheet >= 1 && sheet <= int32_t(Sheets.size()) ? Sheets[size_t(sheet - 1)].get() : nullptr;
  }
  int32_t GetSheetCount() const override { return globals_.SheetCount(); }
  std::u16string GetSheetName(int32_t sheet) const override { return globals_.GetSheetName(sheet - 1); }
  int32_t FindSheetIndex(std::u16string_view name, bool) const override {
    for (int32_t i = 0; i < globals_.SheetCount(); ++i)
      if (StrEquals(globals_.GetSheetName(i), name, 3)) return i + 1;
    // 0 can mean "not found" because sheet numbers start at 1.
    return 0;
  }
  IEvaluationWorkbook* GetLinkedFile(std::u16string_view) const override { return nullptr; }
  bool GetOptions1904Dates() const override { return false; }
  void AddUnsupportedFormula(int32_t, std::u16string_view) override {}
  bool IsUserDefinedFunction(std::u16string_view, int32_t&) const override { return false; }

 private:
  TWorkbookGlobals& globals_;
};

}  // namespace Vexilo::testing
