/*
 * Implements in one class, over tables in memory, what evaluating, parsing and printing a formula
 * ask of a workbook. Reading a formula cell goes through GetCellValueRecalculating, which has a
 * TRecalcStack calculate it first; the cell's CalculateFormula evaluates its tokens against this
 * same workbook, so the cells it needs come back through the same method. The parser's calls add
 * names and EXTERNSHEET entries, and evaluation and printing later find them by index, so both
 * lists only grow. Cells and sheets are 1-based, while the sheets inside EXTERNSHEET entries are
 * 0-based.
 */
#pragma once
// A small workbook for formula tests: named sheets, stored cells, formula cells calculated on demand
// through the engine's recalculation stack, and linked workbooks by file name.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/text/StringUtils.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RecalcStack.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"
#include "Core/cells/CellAddress.h"
#include "Core/errors/CoreErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/FormulaParser.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/UserDefinedFunction.h"
#include "Core/formula/tokens/UserDefinedToken.h"
#include <functional>

namespace Vexilo {

// Also what formula text needs: defined names, EXTERNSHEET entries made from sheet texts, user-defined
// functions, and the texts of names and sheets for printing.
class TFakeWorkbook : public IEvaluationWorkbook, public INameRecordList, public IFormulaTextGlobals, public IFormulaTextCells {
 public:
  explicit TFakeWorkbook(std::vector<std::u16string> sheets, bool dates1904 = false)
      : sheets_(std::move(sheets)), dates1904_(dates1904) {}

  // Counts each start of a cell's evaluation, including those given up and repeated, so it can
  // exceed the number of formula cells.
  int64_t Evaluations = 0;
  std::vector<std::pair<int32_t, std::u16string>> Unsupported;

  // The linked workbook is not owned and must outlive its use here. GetLinkedFile finds it by the
  // exact file name, case included.
  void LinkFile(std::u16string name, IEvaluationWorkbook* book) { linked_[std::move(name)] = book; }
  // Changes the value alone. Formula cells that were already calculated from this one keep their
  // results, so inputs belong before the first Read.
  void SetValue(int32_t sheet, int32_t row, int32_t col, const TCellValue& value) { CellAt(sheet, row, col).Value = value; }
  void SetFormula(int32_t sheet, int32_t row, int32_t col, TParsedTokenList formula) {
    TCell& cell = CellAt(sheet, row, col);
    cell.Formula = std::make_unique<TParsedTokenList>(std::move(formula));
    // Makes the next read calculate the new formula; until then StoredValue still answers the old
    // value.
    cell.Calculated = false;
  }
  // The stored value without calculating.
  TCellValue StoredValue(int32_t sheet, int32_t row, int32_t col) const {
    auto it = cells_.find(Key(sheet, row, col));
    return it == cells_.end() ? TCellValue() : it->second->Value;
  }
  // The value as a formula of another workbook reads it.
  TCellValue Read(int32_t sheet, int32_t row, int32_t col) {
    // Each read from outside gets a state of its own, so nothing carries over from an earlier read
    // except the results stored in the cells.
    TCalcState state;
    TCellValue value;
    GetCellValueRecalculating(sheet, row, col, value, 0, state);
    return value;
  }

  int32_t GetSheetCount() const override { return int32_t(sheets_.size()); }
  std::u16string GetSheetName(int32_t sheet) const override {
    // A sheet number out of range gives an empty name instead of failing.
    return sheet >= 1 && sheet <= GetSheetCount() ? sheets_[size_t(sheet - 1)] : u"";
  }
  // Answers the 1-based sheet, or 0 when there is none. ParseExternSheetReference subtracts one,
  // which turns that 0 into a negative sheet and so into an entry of deleted sheets.
  int32_t FindSheetIndex(std::u16string_view name, bool) const override {
    for (size_t i = 0; i < sheets_.size(); ++i) {
      if (StrEquals(sheets_[i], name, 3)) return int32_t(i + 1);
    }
    return 0;
  }
  IEvaluationWorkbook* GetLinkedFile(std::u16string_view fileName) const override {
    auto it = linked_.find(std::u16string(fileName));
    return it == linked_.end() ? nullptr : it->second;
  }
  bool GetOptions1904Dates() const override { return dates1904_; }

  void GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value, uint8_t,
                                 TCalcState& calcState) override {
    // A cell that was never set reads as empty and is not created by the read, so it does not
    // count as stored afterwards.
    auto it = cells_.find(Key(sheet, row, col));
    if (it == cells_.end()) {
      value = TCellValue();
      return;
    }
    TCell& cell = *it->second;
    if (cell.NeedsCalc()) {
      // The cell is needed for its own result. Calculating covers an evaluation still running
      // further up the call chain; IsWaiting covers a cell whose evaluation was given up, since
      // CalculateFormula has cleared the flag by then while the cell still waits on the stack.
      if (cell.Calculating || (calcState.Recalc != nullptr && calcState.Recalc->IsWaiting(cell))) {
        calcState.CircularReference = true;
        value = TCellValue::CreateError(23);
        return;
      }
      // With no recalculation in progress this read starts one, and the stack lives until the cell
      // is done. A read made during a recalculation asks the existing stack instead, which may
      // refuse to nest deeper.
      if (calcState.Recalc == nullptr) {
        TRecalcStack stack;
        stack.Calculate(cell, calcState);
      } else if (!calcState.Recalc->CalculateNested(cell, calcState)) {
        value = TCellValue::CreateError(42);  // a stand-in: the evaluation reading it is repeated
        return;
      }
    }
    value = cell.Value;
  }
  int32_t GetRowCountOnSheet(int32_t sheet) const override {
    // The highest row in which a cell was ever set, or 0 for a sheet without cells.
    auto it = rowCounts_.find(sheet);
    return it == rowCounts_.end() ? 0 : it->second;
  }
  // Gives the 1-based position, among the stored columns of the row, of the first one at or after
  // col. With columns 2 and 5 stored, col 3 gives 2 and col 6 gives 3, one past the end; a row
  // without cells gives 0.
  int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const override {
    const std::vector<int32_t> cols = RowColumns(sheet, row);
    if (cols.empty()) return 0;
    int32_t index = 1;
    while (index <= int32_t(cols.size()) && cols[size_t(index - 1)] < col) ++index;
    return index;
  }
  // The way back from a position to its column: with columns 2 and 5 stored, index 2 gives 5. A
  // position outside the row, such as the 3 that GetIndexFromColOnSheet gives past the end,
  // answers 0.
  int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const override {
    const std::vector<int32_t> cols = RowColumns(sheet, row);
    return index >= 1 && index <= int32_t(cols.size()) ? cols[size_t(index - 1)] : 0;
  }
  // Hidden rows as (sheet, row), 1-based.
  std::vector<std::pair<int32_t, int32_t>> HiddenRows;
  bool GetRowHiddenOnSheet(int32_t sheet, int32_t row) const override {
    return std::find(HiddenRows.begin(), HiddenRows.end(), std::make_pair(sheet, row)) != HiddenRows.end();
  }
  void AddUnsupportedFormula(int32_t code, std::u16string_view text) override {
    Unsupported.emplace_back(code, std::u16string(text));
  }
  // What CELL and INFO read of a cell's format and column: not kept here.
  TCellValue GetCellValueOnSheet(int32_t, int32_t, int32_t, int32_t&) const override { Unused(); }
  int32_t GetCellFormatOnSheet(int32_t, int32_t, int32_t) const override { Unused(); }
  TVxlFormat GetFormat(int32_t) const override { Unused(); }
  int32_t GetColWidthOnSheet(int32_t, int32_t, bool) const override { Unused(); }
  // The number formats the workbook spells out, by id; no others.
  std::map<int32_t, std::u16string> NumberFormats;
  std::u16string GetNumberFormatText(int32_t formatId) const override {
    auto it = NumberFormats.find(formatId);
    return it == NumberFormats.end() ? std::u16string() : it->second;
  }

  // Defined names: scope 0 for the workbook, else a 1-based sheet. Each answers the 1-based index.
  int32_t AddName(std::u16string text, int32_t scope, TParsedTokenList formula) {
    // The index answered is 1-based, as FindNamedRange and GetNamedRangeTokens use it. The
    // INameRecordList methods and FindOrAddFunctionName count the same list from 0.
    names_.push_back({std::move(text), scope, std::make_unique<TParsedTokenList>(std::move(formula)), false});
    return int32_t(names_.size());
  }
  int32_t AddFunctionName(std::u16string text) {
    // A function name has workbook scope and no formula; EvaluateNamedRange answers error 42 for
    // it.
    names_.push_back({std::move(text), 0, nullptr, true});
    return int32_t(names_.size());
  }
  // Makes IsUserDefinedFunction recognise the name, with location 0, but gives it nothing to run:
  // unless an add-in function or a RegisterUdf entry has the same internal name, evaluating it
  // ends in error 29.
  void RegisterUserFunction(std::u16string name) { userFunctions_.push_back(std::move(name)); }
  using TUdf = std::function<void(const TUdfEventArgs&, std::vector<TFormulaValue>&, TFormulaValue&)>;
  // A function with a display name, an internal name and where it is registered (1: the workbook).
  void RegisterUdf(std::u16string name, std::u16string internalName, int32_t location, TUdf evaluate) {
    udfs_.push_back({std::move(name), std::move(internalName), location, std::move(evaluate)});
  }
  int32_t ReferenceStyle = 0;
  int32_t ActiveSheet = 1;
  // Pushes and pops are only counted, so a test can compare the two numbers; no state is kept.
  int32_t CalcStatePushes = 0;
  int32_t CalcStatePops = 0;
  bool CheckStrings = false;
  TFunctionCache Cache;
  // Looked up by row and column alone, like DataTables, so an entry applies whatever the sheet.
  std::map<std::pair<int32_t, int32_t>, TParsedTokenList*> ArrayFormulas;  // not owned
  std::map<std::pair<int32_t, int32_t>, TDataTableInputs> DataTables;
  int32_t NameCount() const { return int32_t(names_.size()); }
  const std::u16string& NameAt(int32_t index0) const { return names_[size_t(index0)].Text; }
  int32_t NameScopeAt(int32_t index0) const { return names_[size_t(index0)].Scope; }
  int32_t ExternEntryCount() const { return int32_t(entries_.size()); }

  // ---- names as the parser sees them ----
  int32_t Count() const override { return int32_t(names_.size()); }
  std::u16string_view GetName(int32_t index) const override { return names_[size_t(index)].Text; }
  // Turns the stored scope into a 0-based sheet: sheet 1 gives 0, and the workbook's scope 0 gives
  // -1.
  int32_t GetNameSheet(int32_t index) const override { return names_[size_t(index)].Scope - 1; }
  bool IsVbaFunction(int32_t index) const override { return names_[size_t(index)].IsFunction; }

  // ---- what formula text needs of a workbook ----
  int32_t GetFormulaReferenceStyle() const override { return ReferenceStyle; }
  const INameRecordList* GetNameRecordList() const override { return this; }
  TFunctionCache* GetFunctionCache() override { return &Cache; }
  bool CheckStringConstantLength() const override { return CheckStrings; }
  int32_t AddEmptyNamedRange(std::u16string_view name, int32_t sheet, int32_t) override {
    // The name gets an empty token list rather than none, which keeps it apart from a function
    // name. The index answered is 0-based, unlike that of AddName.
    names_.push_back({std::u16string(name), sheet, std::make_unique<TParsedTokenList>(), false});
    return int32_t(names_.size()) - 1;
  }
  // The add-in functions of the process come first, as a workbook finds them.
  bool GetUserFunction(std::u16string_view name, int32_t& location, std::u16string& internalName) const override {
    if (const TUserDefinedFunctionContainer* found = AddInFunctionList().FindByName(name)) {
      location = found->Location;
      internalName = found->Function->InternalName();
      return true;
    }
    for (const TUdfEntry& f : udfs_) {
      // A function is found by its display name or its internal name, and the caller gets the
      // internal one, by which EvaluateUserDefinedFunction looks it up.
      if (StrEquals(f.Name, name, 3) || StrEquals(f.Internal, name, 3)) {
        location = f.Location;
        internalName = f.Internal;
        return true;
      }
    }
    return false;
  }
  bool GetUserFunctionByInternalName(std::u16string_view internalName, std::u16string& name) const {
    if (const TUserDefinedFunctionContainer* found = AddInFunctionList().FindByInternalName(internalName)) {
      name = found->Function->Name();
      return true;
    }
    for (const TUdfEntry& f : udfs_) {
      if (StrEquals(f.Internal, internalName, 3)) {
        name = f.Name;
        return true;
      }
    }
    return false;
  }
  // Matches function names only, so a defined range with the same text does not stop a new
  // function name from being added. Subtracting one turns the 1-based answer of AddFunctionName
  // into the 0-based index used here.
  int32_t FindOrAddFunctionName(std::u16string_view name, int32_t) override {
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i].IsFunction && StrEquals(names_[i].Text, name, 1)) return int32_t(i);
    return AddFunctionName(std::u16string(name)) - 1;
  }
  bool AddAddInFunction(std::u16string_view name, int32_t& externSheet, int32_t& nameIndex) override {
    // All add-in functions share one entry, made on first use; if a test has added several, the
    // last one is taken. The name is stored in upper case and is printed that way.
    externSheet = -1;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].AddIn) externSheet = int32_t(i);
    if (externSheet < 0) externSheet = AddAddInEntry({});
    nameIndex = AddEntryName(externSheet, UpperCaseAscii(name));
    return true;
  }
  int32_t GetExternSheetIndex(std::u16string_view sheetText, bool fileMode, bool macroSheet) override {
    int32_t sheet = 0;
    bool isLocal = false;
    return ParseExternSheetReference(sheetText, true, sheet, isLocal, macroSheet, fileMode);
  }
  // "[Book]Sheet" is another workbook; "First:Last" a range of this one's sheets; a sheet that is not
  // there an entry of deleted sheets; the empty text the formula's own sheet (FormulaSheet).
  int32_t ParseExternSheetReference(std::u16string_view text, bool allowRanges, int32_t& sheet, bool& isLocal, bool,
                                    bool) override {
    // "[Book2]Data" splits into the file Book2 and the sheet text Data. The same pair finds its
    // entry again, so repeated references share one index.
    if (!text.empty() && text[0] == u'[' && text.find(u']') != std::u16string_view::npos) {
      const size_t close = text.find(u']');
      const std::u16string book(text.substr(1, close - 1)), sheets(text.substr(close + 1));
      isLocal = false;
      sheet = 0;
      for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].File == book && entries_[i].SheetText == sheets) return int32_t(i);
      const int32_t entry = AddExternalBook(book, 0, 0);
      // AddExternalBook does not take the sheet text. Without this line the search above would
      // miss the entry, and the printed reference would lack its sheet.
      entries_[size_t(entry)].SheetText = sheets;
      return entry;
    }
    // Without a colon the first name is the whole text and the last name equals it, so a single
    // sheet is a range of one: "Sheet1:Sheet2" becomes GetEntry(0, 1) and "Sheet1" becomes
    // GetEntry(0, 0).
    const size_t colon = text.find(u':');
    const std::u16string_view firstName = text.substr(0, colon);
    const std::u16string_view lastName = colon == std::u16string_view::npos ? firstName : text.substr(colon + 1);
    int32_t first = text.empty() ? FormulaSheet : FindSheetIndex(firstName, false);
    int32_t last = text.empty() ? FormulaSheet : FindSheetIndex(lastName, false);
    // Both checks come before GetEntry, so a refused text leaves no entry behind.
    if (UnknownSheetsFail && (first == 0 || last == 0)) RaiseCoreError(VxlErr::SheetNotFound, {text});
    if (!allowRanges && first != last) RaiseCoreError(VxlErr::InvalidCell, {text});
    isLocal = true;
    sheet = first;
    return GetEntry(first - 1, last - 1);
  }
  int32_t AddExternSheetName(int32_t externSheet, std::u16string_view name) override {
    return AddEntryName(externSheet, std::u16string(name));
  }
  int32_t GetLocalRef(int32_t sheet) override { return GetEntry(sheet - 1, sheet - 1); }
  int32_t GetActiveSheet() const override { return ActiveSheet; }
  void SetActiveSheet(int32_t sheet) override { ActiveSheet = sheet; }
  void PushCalcState(TCalcState&, uint8_t) override { ++CalcStatePushes; }
  void PopCalcState() override { ++CalcStatePops; }
  void EvaluateUserDefinedFunction(std::u16string_view name, const TUdfEventArgs& args, TFormulaValue& result,
                                   std::vector<TFormulaValue>& arguments) override {
    if (const TUserDefinedFunctionContainer* found = AddInFunctionList().FindByInternalName(name)) {
      result = found->Function->Evaluate(args, arguments);
      return;
    }
    for (const TUdfEntry& f : udfs_) {
      if (StrEquals(f.Internal, name, 3)) return f.Evaluate(args, arguments, result);
    }
    // Reached when neither an add-in function nor a registered one has this internal name.
    result.SetError(29);
  }
  int32_t FormulaSheet = 1;
  // A sheet text that names no sheet is an engine error instead of an entry of deleted sheets.
  bool UnknownSheetsFail = false;

  // ---- the texts of names and sheets for printing ----
  int32_t ExternSheetCount() const override { return int32_t(entries_.size()); }
  // False for deleted sheets and add-in entries, whose First is negative. An entry of another
  // workbook counts as having a sheet when its First is 0 or more.
  bool ExternSheetHasSheet(int32_t externSheet) const override {
    return externSheet >= 0 && externSheet < int32_t(entries_.size()) && entries_[size_t(externSheet)].First >= 0;
  }
  void AppendSheetRefText(std::u16string& out, int32_t externSheet, bool macroSheet, bool fileMode) const override {
    out += SheetRefText(externSheet, macroSheet, fileMode);
  }
  void AppendNameText(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const override {
    out += NameText(externSheet, nameIndex, fileMode);
  }
  void AppendNamePrefix(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const override {
    out += NamePrefix(externSheet, nameIndex, fileMode);
  }
  // Gives the text up to and including the exclamation mark. It is virtual and AppendSheetRefText
  // goes through it, so a derived workbook can print sheets in another way.
  virtual std::u16string SheetRefText(int32_t externSheet, bool, bool) const {
    const TExternEntry& e = entries_.at(size_t(externSheet));
    // File and sheet are quoted as one piece, so any quotes enclose the brackets too.
    if (!e.File.empty()) return QuoteSheetNameIfNeeded(u"[" + e.File + u"]" + e.SheetText) + u"!";
    if (e.First < 0) return u"#REF!";
    std::u16string text = GetSheetName(e.First + 1);
    if (e.Last != e.First) {
      const std::u16string last = GetSheetName(e.Last + 1);
      // If either name of a range needs quotes, one pair encloses the whole range and apostrophes
      // inside are doubled: A and O'Neil give 'A:O''Neil'!.
      const bool quote = QuoteSheetNameIfNeeded(text) != text || QuoteSheetNameIfNeeded(last) != last;
      text += u":" + last;
      if (quote) {
        std::u16string quoted(1, u'\'');
        quoted += StrReplace(text, u"'", u"''");
        quoted += u'\'';
        text = std::move(quoted);
      }
    } else {
      text = QuoteSheetNameIfNeeded(text);
    }
    return text + u"!";
  }
  // A name index counts from 0 here. It points into the entry's own names for another workbook or
  // an add-in, and otherwise into this workbook's names, as it does when externSheet is negative.
  std::u16string NameText(int32_t externSheet, int32_t nameIndex, bool) const {
    if (externSheet >= 0) {
      const TExternEntry& e = entries_.at(size_t(externSheet));
      if (!e.File.empty() || e.AddIn) return e.Names.at(size_t(nameIndex)).first;
    }
    return BuiltInNameToText(names_.at(size_t(nameIndex)).Text);
  }
  // The prefix comes from the scope of the name, not from the sheet of the entry: a name of sheet
  // 2 prints that sheet, and a workbook name gets no prefix. Unlike NameText, this needs a valid
  // externSheet, since at() throws on a negative one.
  std::u16string NamePrefix(int32_t externSheet, int32_t nameIndex, bool) const {
    const TExternEntry& e = entries_.at(size_t(externSheet));
    if (e.AddIn) return u"";
    if (!e.File.empty()) return QuoteSheetNameIfNeeded(u"[" + e.File + u"]" + e.SheetText) + u"!";
    const int32_t scope = names_.at(size_t(nameIndex)).Scope;
    return scope > 0 ? QuoteSheetNameIfNeeded(GetSheetName(scope)) + u"!" : u"";
  }
  bool UserFunctionName(std::u16string_view internalName, std::u16string& name) const override {
    return GetUserFunctionByInternalName(internalName, name);
  }
  const TParsedTokenList* ArrayFormulaAt(int32_t row, int32_t col) const override {
    auto it = ArrayFormulas.find({row, col});
    return it == ArrayFormulas.end() ? nullptr : it->second;
  }
  bool DataTableAt(int32_t row, int32_t col, TDataTableInputs& table) const override {
    auto it = DataTables.find({row, col});
    if (it == DataTables.end()) return false;
    table = it->second;
    return true;
  }
  // EXTERNSHEET entries (sheets 0-based): this workbook's sheets, another workbook's with the names
  // known of it (text, sheet scope there), or an add-in entry with its function names. Each answers
  // the entry's index.
  int32_t AddExternSheet(int32_t first, int32_t last) { return AddEntry({first, last, u"", false, {}}); }
  int32_t AddExternalBook(std::u16string fileName, int32_t first, int32_t last,
                          std::vector<std::pair<std::u16string, int32_t>> names = {}) {
    return AddEntry({first, last, std::move(fileName), false, std::move(names)});
  }
  int32_t AddAddInEntry(std::vector<std::u16string> functions) {
    // Sheet -2 keeps an add-in entry apart from deleted sheets, which are -1, while both stay
    // negative for ExternSheetHasSheet. Function names have no sheet scope, hence the -1 beside
    // each.
    TExternEntry entry{-2, -2, u"", true, {}};
    for (std::u16string& f : functions) entry.Names.emplace_back(std::move(f), -1);
    return AddEntry(std::move(entry));
  }

  bool GetExternSheetInfo(int32_t externSheet, int32_t& firstSheet, std::u16string& fileName, bool& isExternal,
                          int32_t& lastSheet) const override {
    // On failure the output arguments are left as they were.
    if (externSheet < 0 || externSheet >= int32_t(entries_.size())) return false;
    const TExternEntry& e = entries_[size_t(externSheet)];
    firstSheet = e.First;
    lastSheet = e.Last;
    fileName = e.File;
    isExternal = !e.File.empty();
    return true;
  }
  // A name of the given sheet wins over one of the workbook, so the search goes on after a global
  // match. With Rate as name 1 for the workbook and name 2 for sheet 2, scope 2 gives 2 and scope
  // 1 gives 1. No match gives -1.
  int32_t FindNamedRange(std::u16string_view name, int32_t sheetScope) const override {
    int32_t global = -1;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (!StrEquals(names_[i].Text, name, 3)) continue;
      if (sheetScope > 0 && names_[i].Scope == sheetScope) return int32_t(i + 1);
      if (names_[i].Scope == 0 && global < 0) global = int32_t(i + 1);
    }
    return global;
  }
  // Null with missing false means a function name, whose text is then filled in. The list returned
  // stays owned by the workbook.
  TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                        bool& isFunction) override {
    missing = nameIndex < 1 || nameIndex > int32_t(names_.size());
    if (missing) return nullptr;
    TName& name = names_[size_t(nameIndex - 1)];
    isFunction = name.IsFunction;
    if (name.IsFunction) text = name.Text;
    return name.Formula.get();
  }
  TParsedTokenList* GetNamedRangeTokensByRef(int32_t externSheet, int32_t nameIndex, bool& missing, bool& isFunction,
                                             int32_t& sheetScope, std::u16string& nameText,
                                             std::u16string& fileName) override {
    missing = externSheet < 0 || externSheet >= int32_t(entries_.size());
    if (missing) return nullptr;
    const TExternEntry& e = entries_[size_t(externSheet)];
    // An entry of this workbook's own sheets leads to the ordinary names, and sheetScope and
    // fileName are left untouched.
    if (e.File.empty() && !e.AddIn) return GetNamedRangeTokens(nameIndex, nameText, missing, isFunction);
    missing = nameIndex < 1 || nameIndex > int32_t(e.Names.size());
    if (missing) return nullptr;
    nameText = e.Names[size_t(nameIndex - 1)].first;
    sheetScope = e.Names[size_t(nameIndex - 1)].second;
    fileName = e.File;
    isFunction = e.AddIn;
    // Names of other workbooks and add-ins have no tokens here. With missing false, the text,
    // scope and file name filled in above tell the caller what the name refers to.
    return nullptr;
  }
  void EvaluateNamedRange(int32_t nameIndex, int32_t sheetScope, TCellValue& value, uint8_t options,
                          TCalcState& calcState, TBaseAggregate& aggregate) override {
    if (nameIndex < 1 || nameIndex > int32_t(names_.size()) || !names_[size_t(nameIndex - 1)].Formula) {
      value = TCellValue::CreateError(42);
      return;
    }
    // The name is evaluated as if it stood in the first cell of its sheet, or of sheet 1 for a
    // workbook name, so relative references count from there.
    TWorkbookInfo info(this, sheetScope > 0 ? sheetScope : 1, 0, 0, 0, 0, 0, 0, false);
    TFormulaValue result;
    EvaluateNameFormula(*names_[size_t(nameIndex - 1)].Formula, info, &aggregate, calcState, options, result);
    // A cell value holds a single item, so an array result is reduced to its top left one.
    value = TCellValue::FromSingleFormulaValue(result.IsScalar() ? result.ToSingle() : result.GetItem(0, 0));
  }
  // Compares internal names only; a display name is not recognised here, though GetUserFunction
  // accepts both.
  bool IsUserDefinedFunction(std::u16string_view name, int32_t& location) const override {
    location = 0;
    if (const TUserDefinedFunctionContainer* found = AddInFunctionList().FindByInternalName(name)) {
      location = found->Location;
      return true;
    }
    for (const std::u16string& f : userFunctions_) {
      if (StrEquals(f, name, 3)) return true;
    }
    for (const TUdfEntry& f : udfs_) {
      if (StrEquals(f.Internal, name, 3)) {
        location = f.Location;
        return true;
      }
    }
    return false;
  }

 private:
  // Throwing makes a test that strays into an operation not kept here fail at once instead of
  // going on with an invented value. Being noreturn, it lets the overrides above end without a
  // return.
  [[noreturn]] static void Unused() { throw EAssertionFailed(u"not an operation of this test workbook"); }

  // A stored cell and its place in the calculation. It needs calculating while it has a formula
  // and Calculated is false; once a result is kept, reads use Value until SetFormula replaces the
  // formula.
  struct TCell : IRecalcCell {
    TFakeWorkbook* Book = nullptr;
    int32_t Sheet = 0, Row = 0, Col = 0;
    TCellValue Value;
    std::unique_ptr<TParsedTokenList> Formula;
    bool Calculated = false;
    bool Calculating = false;

    bool NeedsCalc() const override { return Formula && !Calculated; }
    void CalculateFormula(TCalcState& calcState) override {
      ++Book->Evaluations;
      // Set while the tokens are evaluated, so that a read coming back to this cell is recognised
      // as circular.
      Calculating = true;
      TWorkbookInfo info(Book, Sheet, Row - 1, Col - 1, 0, 0, 0, 0, false);
      TFormulaValue result;
      Formula->EvaluateWithAggregate(info, &ErrorAggregate(), calcState, 0, result);
      Calculating = false;
      if (calcState.Recalc != nullptr && calcState.Recalc->Abandoned()) return;
      Value = TCellValue::FromSingleFormulaValue(result.IsScalar() ? result.ToSingle() : result.GetItem(0, 0));
      Calculated = true;
    }
  };

  // Packs a cell into one number: the column in the low 16 bits, the row in the next 24 and the
  // sheet above. Sheet 1, row 2, column 3 gives 2^40 + 131072 + 3. Row 1048576 and column 16384
  // fit; a row of 2^24 or more would run into the sheet.
  static uint64_t Key(int32_t sheet, int32_t row, int32_t col) {
    return (uint64_t(uint32_t(sheet)) << 40) | (uint64_t(uint32_t(row)) << 16) | uint64_t(uint16_t(col));
  }
  TCell& CellAt(int32_t sheet, int32_t row, int32_t col) {
    std::unique_ptr<TCell>& slot = cells_[Key(sheet, row, col)];
    if (!slot) {
      // The row count grows only when a cell is created, which is enough because cells are never
      // removed.
      int32_t& rowCount = rowCounts_[sheet];
      rowCount = std::max(rowCount, row);
      slot = std::make_unique<TCell>();
      slot->Book = this;
      slot->Sheet = sheet;
      slot->Row = row;
      slot->Col = col;
    }
    return *slot;
  }
  // The stored columns of a row, probed one by one: slow, but it costs the cells nothing.
  std::vector<int32_t> RowColumns(int32_t sheet, int32_t row) const {
    std::vector<int32_t> cols;
    // The map has no order, so going through the columns from 1 also gives the ascending list that
    // GetIndexFromColOnSheet relies on.
    for (int32_t col = 1; col <= 16384; ++col) {
      if (cells_.count(Key(sheet, row, col)) != 0) cols.push_back(col);
    }
    return cols;
  }

  // Scope is 0 for the workbook or a 1-based sheet. Formula is null for a function name.
  struct TName {
    std::u16string Text;
    int32_t Scope;
    std::unique_ptr<TParsedTokenList> Formula;
    bool IsFunction;
  };
  // One of three kinds: a non-empty File means another workbook, AddIn means add-in functions, and
  // otherwise First and Last are 0-based sheets of this workbook, both -1 when deleted.
  struct TExternEntry {
    int32_t First, Last;
    std::u16string File;
    bool AddIn;
    std::vector<std::pair<std::u16string, int32_t>> Names;
    std::u16string SheetText = {};  // of another workbook, as written
  };
  struct TUdfEntry {
    std::u16string Name, Internal;
    int32_t Location;
    TUdf Evaluate;
  };
  int32_t GetEntry(int32_t first, int32_t last) {
    // One missing end makes the whole range deleted: (-1, 2) becomes (-1, -1), so such references
    // share one entry.
    if (first < 0 || last < 0) first = last = -1;
    // File and AddIn are compared as well because another workbook's entry can hold the same sheet
    // numbers: one made from "[Book]Sheet" has 0 and 0, just like this workbook's first sheet.
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].File.empty() && !entries_[i].AddIn && entries_[i].First == first && entries_[i].Last == last)
        return int32_t(i);
    return AddExternSheet(first, last);
  }
  // Answers a 0-based index and reuses a name already in the entry; a new one gets -1 as its sheet
  // scope.
  int32_t AddEntryName(int32_t externSheet, std::u16string name) {
    auto& names = entries_.at(size_t(externSheet)).Names;
    for (size_t i = 0; i < names.size(); ++i)
      if (StrEquals(names[i].first, name, 3)) return int32_t(i);
    names.emplace_back(std::move(name), -1);
    return int32_t(names.size()) - 1;
  }
  std::vector<TUdfEntry> udfs_;
  int32_t AddEntry(TExternEntry entry) {
    entries_.push_back(std::move(entry));
    return int32_t(entries_.size() - 1);
  }

  std::vector<TName> names_;
  std::vector<std::u16string> userFunctions_;
  std::vector<TExternEntry> entries_;
  std::vector<std::u16string> sheets_;
  bool dates1904_;
  std::map<std::u16string, IEvaluationWorkbook*> linked_;
  std::unordered_map<uint64_t, std::unique_ptr<TCell>> cells_;
  std::map<int32_t, int32_t> rowCounts_;
};

}  // namespace Vexilo
