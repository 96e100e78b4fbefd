#pragma once
// The abstract workbook interface of the engine. Sheets, rows and columns are numbered from 1.
// The workbook object implements it; the formula engine reads cells, sheets and linked workbooks
// only through these operations.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

struct TCellValue;
class TCalcState;
class TParsedTokenList;
class TBaseAggregate;
class TFunctionCache;
class TFormulaValue;
class INameRecordList;
struct TUdfEventArgs;

class TExcelFile {
 public:
  virtual ~TExcelFile() = default;

  // Sheets.
  virtual int32_t GetSheetCount() const = 0;
  virtual std::u16string GetSheetName(int32_t sheet) const = 0;
  // The 1-based index of the sheet with that name (ignoring case); 0 when there is none, or an
  // engine error when raiseIfMissing is set.
  virtual int32_t FindSheetIndex(std::u16string_view name, bool raiseIfMissing) const = 0;
  // The open workbook with that file name in this workbook's workspace, or nullptr.
  virtual TExcelFile* GetLinkedFile(std::u16string_view fileName) const = 0;
  virtual bool GetOptions1904Dates() const = 0;

  // Cells as formulas read them.
  // The value of a cell; a formula cell whose result is not current is calculated first.
  virtual void GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value,
                                         uint8_t options, TCalcState& calcState) = 0;
  // The number of rows of the sheet's cell list (the last used row).
  virtual int32_t GetRowCountOnSheet(int32_t sheet) const = 0;
  // The 1-based position of the column among the row's stored cells; the insert position when the
  // column has no cell; 0 for an empty row.
  virtual int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const = 0;
  // The column of the index-th stored cell of the row; 0 when there is none.
  virtual int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const = 0;
  // The row is hidden (range folds that skip hidden rows pass it over).
  virtual bool GetRowHiddenOnSheet(int32_t /*sheet*/, int32_t /*row*/) const { return false; }

  // Appends an entry to the list of formulas the engine could not evaluate, when one is attached.
  virtual void AddUnsupportedFormula(int32_t code, std::u16string_view text) = 0;
  // A list of unsupported formulas is attached.
  virtual bool IsCollectingUnsupportedFormulas() const { return false; }
  // The cell (sheet name, 1-based row and column) whose formula is being calculated, for the
  // entries of that list.
  virtual void SetUnsupportedFormulaCell(std::u16string_view /*sheetName*/, int32_t /*row*/, int32_t /*col*/) {}

  // Calculation settings: iterative calculation of circular references, its maximum number of
  // passes and its maximum change; results rounded as the cells show them.
  virtual bool GetOptionsIterate() const { return false; }
  virtual int32_t GetOptionsIterateCount() const { return 100; }
  virtual double GetOptionsIterateDelta() const { return 0.001; }
  virtual bool GetOptionsPrecisionAsDisplayed() const { return false; }
  // The number format code of the cell's effective format (1-based), for precision as displayed.
  virtual std::u16string GetCellEffectiveFormatCode(int32_t /*sheet*/, int32_t /*row*/, int32_t /*col*/) const {
    return {};
  }

  // EXTERNSHEET entries and defined names.
  // The sheets of an EXTERNSHEET entry (0-based; negative for a sheet that was deleted) and, for an
  // entry into another workbook, isExternal and that workbook's file name; false when the workbook
  // has no entry with that index.
  virtual bool GetExternSheetInfo(int32_t externSheet, int32_t& firstSheet, std::u16string& fileName,
                                  bool& isExternal, int32_t& lastSheet) const = 0;
  // The 1-based index of the defined name visible with that name in the scope (a 1-based sheet, or
  // 0 for the workbook's own names); -1 when there is none.
  virtual int32_t FindNamedRange(std::u16string_view name, int32_t sheetScope) const = 0;
  // The parsed formula of the defined name with that 1-based index, owned by the workbook (nullptr
  // when it has none). An index outside the names sets missing; a function or macro name gives its
  // text, sets isFunction and no formula.
  virtual TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                                bool& isFunction) = 0;
  // A name through an EXTERNSHEET entry. For an entry of this workbook the same as
  // GetNamedRangeTokens with fileName left empty; for another workbook no formula but the name's
  // text, the file name of that workbook and the name's sheet scope there (-1 when none); for an
  // add-in entry the function's name with isFunction set. A name or entry that does not exist sets
  // missing.
  virtual TParsedTokenList* GetNamedRangeTokensByRef(int32_t externSheet, int32_t nameIndex, bool& missing,
                                                     bool& isFunction, int32_t& sheetScope, std::u16string& nameText,
                                                     std::u16string& fileName) = 0;
  // Evaluates a defined name of this workbook (1-based index) as a formula of the scope sheet and
  // gives its single value; #N/A when the name does not exist or has no formula. Implementations
  // evaluate through EvaluateNameFormula (Core/formula/NameToken.h), which stops names that refer
  // to themselves across workbooks.
  virtual void EvaluateNamedRange(int32_t nameIndex, int32_t sheetScope, TCellValue& value, uint8_t options,
                                  TCalcState& calcState, TBaseAggregate& aggregate) = 0;
  // A user-defined function of that internal name is registered (add-ins, the workbook, the
  // process); location tells where.
  virtual bool IsUserDefinedFunction(std::u16string_view name, int32_t& location) const = 0;

  // What formula text needs of a workbook (parsing and the calls of user-defined functions). The
  // defaults answer for a workbook without names, external references or user-defined functions.

  // 1 when formula texts are read in R1C1 notation, else A1.
  virtual int32_t GetFormulaReferenceStyle() const { return 0; }
  // The defined names as the formula parser sees them; nullptr for none.
  virtual const INameRecordList* GetNameRecordList() const { return nullptr; }
  // The function tokens and white-space tokens the workbook's formulas share; nullptr for none.
  virtual TFunctionCache* GetFunctionCache() { return nullptr; }
  // String constants longer than 255 characters are refused while formulas are parsed.
  virtual bool CheckStringConstantLength() const { return false; }
  // Damaged parts of a file are skipped and reported instead of failing the whole load.
  virtual bool GetRecoveryMode() const { return false; }
  // The name of the file the workbook was read from, for reports; empty when it has none.
  virtual std::u16string GetActiveFileName() const { return {}; }
  // A new defined name with an empty formula (scope: a 1-based sheet or 0 for the workbook):
  // its 0-based index, -1 when the workbook keeps no names.
  virtual int32_t AddEmptyNamedRange(std::u16string_view /*name*/, int32_t /*sheet*/, int32_t /*options*/) {
    return -1;
  }
  // A registered user-defined function of that display or internal name: where it is registered
  // (1 the workbook itself) and its internal name.
  virtual bool GetUserFunction(std::u16string_view /*name*/, int32_t& /*location*/,
                               std::u16string& /*internalName*/) const {
    return false;
  }
  // The registered function's display name for an internal name; false when none is registered.
  virtual bool GetUserFunctionByInternalName(std::u16string_view /*internalName*/, std::u16string& /*name*/) const {
    return false;
  }
  // The 0-based index of the workbook name that carries a function name (flag 1 for the "_xlfn."
  // names of newer functions), added when missing; -1 when the workbook keeps no names.
  virtual int32_t FindOrAddFunctionName(std::u16string_view /*name*/, int32_t /*flag*/) { return -1; }
  // The add-in reference of a function name (EXTERNSHEET index, 0-based external-name index).
  virtual bool AddAddInFunction(std::u16string_view /*name*/, int32_t& /*externSheet*/, int32_t& /*nameIndex*/) {
    return false;
  }
  // The EXTERNSHEET index of a sheet, a sheet range "First:Last" or "[Book]Sheet" text, added when
  // missing; engine error 23 or 9 for a text that names no sheet. Without references: error 23.
  virtual int32_t GetExternSheetIndex(std::u16string_view sheetText, bool fileMode, bool macroSheet);
  // As GetExternSheetIndex, also telling the 1-based sheet and whether it lies in this workbook;
  // with allowRanges clear a sheet range is engine error 23.
  virtual int32_t ParseExternSheetReference(std::u16string_view sheetText, bool allowRanges, int32_t& sheet,
                                            bool& isLocal, bool macroSheet, bool fileMode);
  // The 0-based index of the external name in the EXTERNSHEET entry's book, added when missing.
  virtual int32_t AddExternSheetName(int32_t /*externSheet*/, std::u16string_view /*name*/) { return -1; }
  // The EXTERNSHEET entry of one sheet (1-based) of this workbook, added when missing.
  virtual int32_t GetLocalRef(int32_t sheet);
  virtual int32_t GetActiveSheet() const { return 1; }
  virtual void SetActiveSheet(int32_t /*sheet*/) {}
  // The calculation in progress, kept while a user-defined function runs.
  virtual void PushCalcState(TCalcState& /*calcState*/, uint8_t /*options*/) {}
  virtual void PopCalcState() {}
  // Runs the registered user-defined function of that internal name; #NAME? when there is none.
  virtual void EvaluateUserDefinedFunction(std::u16string_view name, const TUdfEventArgs& args, TFormulaValue& result,
                                           std::vector<TFormulaValue>& arguments);
};

}  // namespace Vexilo
