#pragma once
// The defined names and the EXTERNSHEET table of the workbook interface, answered from a workbook's
// globals: what formulas need to evaluate names and 3-D references, to be parsed (entries and names
// found or added) and to be printed. Workbook objects over cell lists and globals derive from it
// (TGlobalsExcelFile); workbooks that only evaluate formulas, from its form over IEvaluationWorkbook.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Core/formula/FormulaTextWriter.h"
#include "XlsAdapter/records/CellListExcelFile.h"

namespace Vexilo {

class TWorkbookGlobals;

// The sheet part of a 3-D reference into another workbook ("[Book.xlsx]Sheet1!", in file mode
// "[1]Sheet1!"), and the book and sheet of a name defined there with its "!"; the entry must name
// another workbook. Shared with the package writer, which prints formulas the same way.
void AppendExternalSheetRefText(std::u16string& out, const TWorkbookGlobals& globals, int32_t externSheet,
                                bool fileMode);
void AppendExternalNamePrefix(std::u16string& out, const TWorkbookGlobals& globals, int32_t externSheet,
                              int32_t nameIndex, bool fileMode);

// How formulas print the 3-D references and names of a workbook's globals.
class TGlobalsFormulaText final : public IFormulaTextGlobals {
 public:
  explicit TGlobalsFormulaText(const TWorkbookGlobals& globals) : globals_(globals) {}
  int32_t ExternSheetCount() const override;
  void AppendSheetRefText(std::u16string& out, int32_t externSheet, bool macroSheet, bool fileMode) const override;
  bool ExternSheetHasSheet(int32_t externSheet) const override;
  void AppendNameText(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const override;
  void AppendNamePrefix(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const override;

 private:
  const TWorkbookGlobals& globals_;
};

// How formula texts are read against a workbook's globals: sheets by name, defined names and
// EXTERNSHEET entries, found or added there. A workbook being read is given one over its own
// globals (it is not open yet); the options of formula text and the user-defined functions are
// those of owner, the workbook object that opens it (none: the defaults).
class TGlobalsFormulaParsing final : public IFormulaParsingWorkbook {
 public:
  // globals gives the globals at each question: a workbook being read replaces them as it goes.
  explicit TGlobalsFormulaParsing(std::function<TWorkbookGlobals&()> globals,
                                  const IFormulaParsingWorkbook* owner = nullptr)
      : globals_(std::move(globals)), owner_(owner) {}
  std::u16string GetSheetName(int32_t sheet) const override;
  // No sheet is active while a workbook is read: formulas see the sheet-level names of a sheet only
  // through its prefix.
  int32_t GetActiveSheet() const override { return 0; }
  int32_t GetFormulaReferenceStyle() const override;
  bool CheckStringConstantLength() const override;
  bool GetUserFunction(std::u16string_view name, int32_t& location, std::u16string& internalName) const override;
  const INameRecordList* GetNameRecordList() const override;
  int32_t AddEmptyNamedRange(std::u16string_view name, int32_t sheet, int32_t options) override;
  int32_t FindOrAddFunctionName(std::u16string_view name, int32_t flag) override;
  bool AddAddInFunction(std::u16string_view name, int32_t& externSheet, int32_t& nameIndex) override;
  int32_t AddExternSheetName(int32_t externSheet, std::u16string_view name) override;
  int32_t GetLocalRef(int32_t sheet) override;
  int32_t GetWorkbookRef() override;
  int32_t GetExternSheetIndex(std::u16string_view sheetText, bool fileMode, bool macroSheet) override;
  // "Sheet", "First:Last" (this workbook, engine error 9 for a sheet it lacks), "[Book]Sheet" or
  // "Folder\[Book]Sheet" (another workbook; in file mode "[n]" is the n-th external link).
  int32_t ParseExternSheetReference(std::u16string_view sheetText, bool allowRanges, int32_t& sheet, bool& isLocal,
                                    bool macroSheet, bool fileMode) override;

 private:
  std::function<TWorkbookGlobals&()> globals_;
  const IFormulaParsingWorkbook* owner_;
};

template <class TWorkbook>
class TGlobalsWorkbook : public TCellListWorkbook<TWorkbook>, public IFormulaTextGlobals {
 public:
  virtual TWorkbookGlobals& FormulaGlobals() const = 0;

  // EXTERNSHEET entries and defined names.
  bool GetExternSheetInfo(int32_t externSheet, int32_t& firstSheet, std::u16string& fileName, bool& isExternal,
                          int32_t& lastSheet) const override;
  // A sheet-level name of the scope wins over a workbook-level one; "_xlnm." texts find built-in names.
  int32_t FindNamedRange(std::u16string_view name, int32_t sheetScope) const override;
  TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                        bool& isFunction) override;
  TParsedTokenList* GetNamedRangeTokensByRef(int32_t externSheet, int32_t nameIndex, bool& missing, bool& isFunction,
                                             int32_t& sheetScope, std::u16string& nameText,
                                             std::u16string& fileName) override;
  void EvaluateNamedRange(int32_t nameIndex, int32_t sheetScope, TCellValue& value, uint8_t options,
                          TCalcState& calcState, TBaseAggregate& aggregate) override;
  // Names and EXTERNSHEET entries of formula texts: TGlobalsFormulaParsing over the globals.
  const INameRecordList* GetNameRecordList() const override { return Parsing().GetNameRecordList(); }
  int32_t AddEmptyNamedRange(std::u16string_view name, int32_t sheet, int32_t options) override {
    return Parsing().AddEmptyNamedRange(name, sheet, options);
  }
  int32_t FindOrAddFunctionName(std::u16string_view name, int32_t flag) override {
    return Parsing().FindOrAddFunctionName(name, flag);
  }
  bool AddAddInFunction(std::u16string_view name, int32_t& externSheet, int32_t& nameIndex) override {
    return Parsing().AddAddInFunction(name, externSheet, nameIndex);
  }
  int32_t AddExternSheetName(int32_t externSheet, std::u16string_view name) override {
    return Parsing().AddExternSheetName(externSheet, name);
  }
  int32_t GetLocalRef(int32_t sheet) override { return Parsing().GetLocalRef(sheet); }
  int32_t GetWorkbookRef() override { return Parsing().GetWorkbookRef(); }
  int32_t GetExternSheetIndex(std::u16string_view sheetText, bool fileMode, bool macroSheet) override {
    return Parsing().GetExternSheetIndex(sheetText, fileMode, macroSheet);
  }
  int32_t ParseExternSheetReference(std::u16string_view sheetText, bool allowRanges, int32_t& sheet, bool& isLocal,
                                    bool macroSheet, bool fileMode) override {
    return Parsing().ParseExternSheetReference(sheetText, allowRanges, sheet, isLocal, macroSheet, fileMode);
  }

  // IFormulaTextGlobals: TGlobalsFormulaText over the globals.
  int32_t ExternSheetCount() const override { return TGlobalsFormulaText(FormulaGlobals()).ExternSheetCount(); }
  void AppendSheetRefText(std::u16string& out, int32_t externSheet, bool macroSheet, bool fileMode) const override {
    TGlobalsFormulaText(FormulaGlobals()).AppendSheetRefText(out, externSheet, macroSheet, fileMode);
  }
  bool ExternSheetHasSheet(int32_t externSheet) const override {
    return TGlobalsFormulaText(FormulaGlobals()).ExternSheetHasSheet(externSheet);
  }
  void AppendNameText(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const override {
    TGlobalsFormulaText(FormulaGlobals()).AppendNameText(out, externSheet, nameIndex, fileMode);
  }
  void AppendNamePrefix(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const override {
    TGlobalsFormulaText(FormulaGlobals()).AppendNamePrefix(out, externSheet, nameIndex, fileMode);
  }

 private:
  TGlobalsFormulaParsing Parsing() const {
    return TGlobalsFormulaParsing([this]() -> TWorkbookGlobals& { return FormulaGlobals(); });
  }
};

extern template class TGlobalsWorkbook<IEvaluationWorkbook>;
extern template class TGlobalsWorkbook<TExcelFile>;
using TGlobalsExcelFile = TGlobalsWorkbook<TExcelFile>;

}  // namespace Vexilo
