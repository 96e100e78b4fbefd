#pragma once
// The texts a formula needs of the workbook while it is written into a package: sheet names of 3-D
// references (through the EXTERNSHEET entries of the globals) and defined names. References into
// other workbooks and their names are written as the package stores them, "[n]Sheet1!A1" and
// "[n]!Name", n being the number of the book's external link part; add-in functions by their name.
// An entry or name that is not there raises XlsErr 10, so the caller writes that formula's value
// only rather than a formula that points nowhere.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/formula/FormulaTextWriter.h"

namespace Vexilo {

class TWorkbookGlobals;

class TXlsxFormulaGlobals final : public IFormulaTextGlobals {
 public:
  // Reads the EXTERNSHEET entries and which SUPBOOK each names; the globals must outlive this.
  explicit TXlsxFormulaGlobals(const TWorkbookGlobals& globals);

  int32_t ExternSheetCount() const override { return int32_t(entries_.size()); }
  void AppendSheetRefText(std::u16string& out, int32_t externSheet, bool macroSheet, bool fileMode) const override;
  bool ExternSheetHasSheet(int32_t externSheet) const override;
  void AppendNameText(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const override;
  void AppendNamePrefix(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const override;

 private:
  struct TEntry {
    bool ThisWorkbook = false;  // the SUPBOOK of this workbook's own sheets
    bool OtherBook = false;     // another workbook or a link, with its external link part
    int32_t First = -1;         // 0-based sheets; negative: deleted
    int32_t Last = -1;
  };
  // The entry, when it refers to this workbook or (allowOther) has an external link; XlsErr 10 for
  // any other.
  const TEntry& ValidEntry(int32_t externSheet, bool allowOther) const;
  std::u16string SheetName(int32_t sheet) const;

  const TWorkbookGlobals& globals_;
  std::vector<TEntry> entries_;
};

}  // namespace Vexilo
