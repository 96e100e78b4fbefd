#pragma once
// What reading a formula's text asks of the workbook it belongs to: its sheets by name, its defined
// names, its EXTERNSHEET entries (found or added), the user-defined functions it can call and the
// options of formula text. The workbook interface offers it as part of itself; a workbook being
// read offers it before it is open, over its globals (the package loader is given such a one, as
// the binary loader is given the workbook it fills). The defaults answer for a workbook without
// names, external references or user-defined functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

class INameRecordList;
class TFunctionCache;

class IFormulaParsingWorkbook {
 public:
  virtual ~IFormulaParsingWorkbook() = default;

  // The name of the 1-based sheet.
  virtual std::u16string GetSheetName(int32_t sheet) const = 0;
  // The 1-based sheet whose sheet-level names a formula sees without a sheet prefix.
  virtual int32_t GetActiveSheet() const { return 1; }
  // 1 when formula texts are read in R1C1 notation, else A1.
  virtual int32_t GetFormulaReferenceStyle() const { return 0; }
  // The defined names as the formula parser sees them; nullptr for none.
  virtual const INameRecordList* GetNameRecordList() const { return nullptr; }
  // The function tokens and white-space tokens the workbook's formulas share; nullptr for none.
  virtual TFunctionCache* GetFunctionCache() { return nullptr; }
  // String constants longer than 255 characters are refused while formulas are parsed.
  virtual bool CheckStringConstantLength() const { return false; }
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
  // A table of that name (without regard to case) is in the workbook.
  virtual bool HasTable(std::u16string_view /*name*/) { return false; }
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
  // The EXTERNSHEET entry of this workbook as a whole (through which formulas that allow no plain
  // name, a chart's, reach its workbook-level names), added when missing; -1 without references.
  virtual int32_t GetWorkbookRef() { return -1; }
};

}  // namespace Vexilo
