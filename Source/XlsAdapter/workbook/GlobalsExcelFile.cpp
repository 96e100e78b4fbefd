/*
 * Translates between formula text and the reference and name tables of the workbook globals.
 * Parsing splits text into book and sheets and turns it into the index of an extern sheet entry,
 * through calls that can add to the tables; the text side takes such an index and writes the
 * prefix back, in the numbered form "[1]Jan!" for file mode or with the book's name otherwise.
 * Names are looked up and evaluated against the same globals. Sheet numbers taken from callers
 * mostly count from 1 while the globals' lists count from 0, hence the shifts by one.
 */
#include "XlsAdapter/workbook/GlobalsExcelFile.h"

#include <algorithm>
#include <climits>

#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

// The sheet part of an entry of the workbook itself, quoted where the text needs it.
std::u16string LocalSheetText(const TWorkbookGlobals& globals, const TExternRef& e) {
  // An index outside the workbook's sheets shows as #REF! instead of reading past the list.
  const auto name = [&](int32_t sheet) {
    return sheet >= 0 && sheet < globals.SheetCount() ? globals.GetSheetName(sheet) : std::u16string(u"#REF!");
  };
  if (e.LastSheet == e.FirstSheet) return QuoteSheetNameIfNeeded(name(e.FirstSheet));
  const std::u16string first = name(e.FirstSheet), last = name(e.LastSheet);
  // A range is quoted as a whole, never end by end: Jan and Mar give Jan:Mar, while "My Jan" and
  // Mar give 'My Jan:Mar', with apostrophes inside doubled.
  if (QuoteSheetNameIfNeeded(first) == first && QuoteSheetNameIfNeeded(last) == last) return first + u":" + last;
  return u"'" + StrReplace(first + u":" + last, u"'", u"''") + u"'";
}

// The book of an external entry: "[n]" in file mode (the n-th external link), else the file name
// with its name part in brackets ("C:\Data\[Book1.xls]"); a book given by an address shows it once,
// as written, as Excel shows it ("file:///C:/dir/[Book.xlsx]").
std::u16string BookText(const TReferences& references, int32_t supBook, bool fileMode) {
  if (!fileMode) {
    std::u16string file = references.GetSupBookFileName(supBook);
    // In C:\Data\Book1.xls the last separator is at 7, so the bracket goes in at 8 and the result
    // is C:\Data\[Book1.xls]. Without a folder it goes in at 0.
    const size_t slash = file.find_last_of(u"\\/");
    file.insert(slash == std::u16string::npos ? 0 : slash + 1, u"[");
    return file + u"]";
  }
  return u"[" + IntToString(references.ExternalLinkNumber(supBook)) + u"]";
}

// A book named by its quoted address in brackets, on one sheet whose name needs no quotes, is written
// as it was: ['file:///dir/Book.xlsx']Sheet1! (the address's own quotes doubled). False (nothing
// written) otherwise: the book then shows as any other ('file:///dir/[Book.xlsx]Sheet 2'!).
bool AppendQuotedAddressPrefix(std::u16string& out, const TReferences& references, const TSupBookRecord& book,
                               const TExternRef& e) {
  // An entry for the whole book or for a range of sheets has no form with a quoted address, so the
  // caller goes on to the general one.
  if (!book.NamedByQuotedAddress || e.FirstSheet == kWholeBookSheet || e.LastSheet != e.FirstSheet) return false;
  const std::u16string sheet = book.GetSheetName(e.FirstSheet, nullptr);
  if (QuoteSheetNameIfNeeded(sheet) != sheet) return false;
  // An apostrophe in the address is doubled so that it does not end the quotes;
  // ParseExternSheetReference halves it again when it reads the text.
  out += u"['" + StrReplace(references.GetSupBookFileName(e.SupBook), u"'", u"''") + u"']" + sheet + u"!";
  return true;
}

// A DDE link's book is "application" U+0003 "topic", its items what follows the "!": it is written
// application|topic!item. False (nothing written) for any other book.
bool AppendDdeLinkPrefix(std::u16string& out, const TReferences& references, int32_t supBook) {
  // AppendExternalNamePrefix passes its book index on unchecked, so the range is tested here
  // before the list is read.
  if (supBook < 0 || supBook >= references.SupBooks.Count()) return false;
  const std::u16string link = references.SupBooks[supBook]->GetDdeOleLink();
  const size_t separator = link.find(u'\x0003');
  if (separator == std::u16string::npos) return false;
  // Application and topic are quoted each on its own, leaving the bar outside the quotes: Server
  // and "My topic" give Server|'My topic'!.
  out += QuoteSheetNameIfNeeded(link.substr(0, separator)) + u"|" + QuoteSheetNameIfNeeded(link.substr(separator + 1)) +
         u"!";
  return true;
}

}  // namespace

template <class TWorkbook>
bool TGlobalsWorkbook<TWorkbook>::GetExternSheetInfo(int32_t externSheet, int32_t& firstSheet, std::u16string& fileName,
                                                     bool& isExternal, int32_t& lastSheet) const {
  return FormulaGlobals().References.GetExternSheetInfo(externSheet, firstSheet, fileName, isExternal, lastSheet);
}

// Returns the name's number counted from 1, or -1 when there is none. A scope above 0 is a sheet
// counted from 1, and that sheet's own name wins over a workbook name of the same text: scope 2
// searches sheet index 1 first and then scope -1, the workbook. A local name found at index 4 is
// returned as 5.
template <class TWorkbook>
int32_t TGlobalsWorkbook<TWorkbook>::FindNamedRange(std::u16string_view name, int32_t sheetScope) const {
  bool builtIn = false;
  const std::u16string text = BuiltInNameFromText(name, builtIn);
  const TNameRecordList& names = FormulaGlobals().Names;
  if (sheetScope > 0) {
    const int32_t local = names.IndexOfName(sheetScope - 1, text);
    if (local >= 0) return local + 1;
  }
  const int32_t global = names.IndexOfName(-1, text);
  return global >= 0 ? global + 1 : -1;
}

// A null result has three meanings that the caller tells apart by the flags: missing for a number
// outside 1 to Count, isFunction for a VBA function (the one case that sets text), and neither for
// a name with an empty formula. Tokens returned are the name record's own, not a copy, so changing
// them changes the name.
template <class TWorkbook>
TParsedTokenList* TGlobalsWorkbook<TWorkbook>::GetNamedRangeTokens(int32_t nameIndex, std::u16string& text,
                                                                   bool& missing, bool& isFunction) {
  TNameRecordList& names = FormulaGlobals().Names;
  missing = nameIndex < 1 || nameIndex > names.Count();
  isFunction = false;
  if (missing) return nullptr;
  TNameRecord& name = *names[nameIndex - 1];
  if (name.IsVbaFunction()) {
    isFunction = true;
    text = name.Name;
    return nullptr;
  }
  return name.Formula().IsEmpty() ? nullptr : &name.Formula();
}

// Resolves a name through an extern sheet entry. A local entry is handed to GetNamedRangeTokens
// and can return tokens. An external one returns null even when the name is found, so missing, not
// the pointer, tells whether it exists; its text, scope and file come back in the out parameters.
template <class TWorkbook>
TParsedTokenList* TGlobalsWorkbook<TWorkbook>::GetNamedRangeTokensByRef(int32_t externSheet, int32_t nameIndex,
                                                                        bool& missing, bool& isFunction,
                                                                        int32_t& sheetScope, std::u16string& nameText,
                                                                        std::u16string& fileName) {
  const TReferences& references = FormulaGlobals().References;
  missing = externSheet < 0 || externSheet >= references.ExternRefCount();
  isFunction = false;
  if (missing) return nullptr;
  if (references.IsLocalRef(externSheet)) {
    fileName.clear();
    // On this path sheetScope keeps the value the caller gave it.
    return GetNamedRangeTokens(nameIndex, nameText, missing, isFunction);
  }
  const TSupBookRecord& book = *references.SupBooks[references.GetSupBookIndex(externSheet)];
  missing = nameIndex < 1 || nameIndex > book.ExternNames.Count();
  if (missing) return nullptr;
  int32_t sheet = 0;
  references.GetExternNameInfo(externSheet, nameIndex, nameText, sheet, fileName);
  // The sheet reported is shifted down by one, so 0 becomes -1 and 3 becomes 2.
  sheetScope = sheet - 1;
  isFunction = book.IsAddIn();
  return nullptr;
}

// A number outside the list and a name with an empty formula both give #N/A rather than raising an
// error. The number is checked first, as it is used to read the list.
template <class TWorkbook>
void TGlobalsWorkbook<TWorkbook>::EvaluateNamedRange(int32_t nameIndex, int32_t sheetScope, TCellValue& value,
                                                     uint8_t options, TCalcState& calcState,
                                                     TBaseAggregate& aggregate) {
  TNameRecordList& names = FormulaGlobals().Names;
  if (nameIndex < 1 || nameIndex > names.Count() || names[nameIndex - 1]->Formula().IsEmpty()) {
    value = TCellValue::CreateError(kErrorNA);
    return;
  }
  // The formula needs a sheet to be evaluated on, so a scope of 0 or less, which names no sheet,
  // uses sheet 1.
  TWorkbookInfo info(this, sheetScope > 0 ? sheetScope : 1, 0, 0, 0, 0, 0, 0, false);
  TFormulaValue result;
  EvaluateNameFormula(names[nameIndex - 1]->Formula(), info, &aggregate, calcState, options, result);
  // The caller takes a single value, so a result that is no scalar is cut down to its item at (0,
  // 0).
  value = TCellValue::FromSingleFormulaValue(result.IsScalar() ? result.ToSingle() : result.GetItem(0, 0));
}

std::u16string TGlobalsFormulaParsing::GetSheetName(int32_t sheet) const {
  return globals_().GetSheetName(sheet - 1);
}

// owner_ may be null. The reference style is then 0, and by the same test in the next two methods
// string constants are not checked for length and no user function is found.
int32_t TGlobalsFormulaParsing::GetFormulaReferenceStyle() const {
  return owner_ != nullptr ? owner_->GetFormulaReferenceStyle() : 0;
}

bool TGlobalsFormulaParsing::CheckStringConstantLength() const {
  return owner_ != nullptr && owner_->CheckStringConstantLength();
}

bool TGlobalsFormulaParsing::GetUserFunction(std::u16string_view name, int32_t& location,
                                             std::u16string& internalName) const {
  return owner_ != nullptr && owner_->GetUserFunction(name, location, internalName);
}

const INameRecordList* TGlobalsFormulaParsing::GetNameRecordList() const { return &globals_().Names; }

// Sheet 0 becomes scope -1, the workbook. The index returned counts from 0, as it subscripts the
// list directly, unlike the number FindNamedRange returns.
int32_t TGlobalsFormulaParsing::AddEmptyNamedRange(std::u16string_view name, int32_t sheet, int32_t options) {
  std::unique_ptr<TNameRecord> record = CreateEmptyNameRecord(std::u16string(name), sheet - 1);
  record->OptionFlags = uint16_t(options);
  int32_t index = -1;
  TNameRecordList& names = globals_().Names;
  // A name of the same text and scope keeps its place and is left as it is.
  if (names.AddOrFind(record, index)) names[index]->AddedForUse = true;
  return index;
}

// Only a flag of exactly 1 is passed on as true; other values count as false.
int32_t TGlobalsFormulaParsing::FindOrAddFunctionName(std::u16string_view name, int32_t flag) {
  return globals_().Names.AddMacroFunctionName(name, flag == 1);
}

// The result is true whenever the call returns; the entry and the name's number come back through
// the two references.
bool TGlobalsFormulaParsing::AddAddInFunction(std::u16string_view name, int32_t& externSheet, int32_t& nameIndex) {
  globals_().References.AddAddInFunction(name, externSheet, nameIndex);
  return true;
}

int32_t TGlobalsFormulaParsing::AddExternSheetName(int32_t externSheet, std::u16string_view name) {
  return globals_().References.AddExternSheetName(externSheet, name);
}

int32_t TGlobalsFormulaParsing::GetLocalRef(int32_t sheet) {
  return globals_().References.GetLocalRef(globals_().SheetCount(), sheet - 1);
}

// The whole-book marker stands at both ends, so the entry refers to the workbook itself and to no
// single sheet.
int32_t TGlobalsFormulaParsing::GetWorkbookRef() {
  return globals_().References.AddLocalRef(globals_().SheetCount(), kWholeBookSheet, kWholeBookSheet);
}

// Ranges are allowed here, so the -1 that ParseExternSheetReference returns for [0]! cannot come
// back. The first sheet and the local flag are dropped.
int32_t TGlobalsFormulaParsing::GetExternSheetIndex(std::u16string_view sheetText, bool fileMode, bool macroSheet) {
  int32_t sheet = 0;
  bool isLocal = false;
  return ParseExternSheetReference(sheetText, true, sheet, isLocal, macroSheet, fileMode);
}

// Returns the index of the entry for the text, or -1 for [0]! where ranges are not allowed. For
// sheets of this workbook isLocal is true and sheet is the first sheet counted from 1; for another
// book sheet is 0. Text that cannot be resolved raises InvalidCell or SheetNotFound.
int32_t TGlobalsFormulaParsing::ParseExternSheetReference(std::u16string_view text, bool allowRanges, int32_t& sheet,
                                                          bool& isLocal, bool, bool fileMode) {
  const TWorkbookGlobals& globals = globals_();
  TReferences& references = globals_().References;
  std::u16string_view sheets = text;
  std::u16string book;
  // "[Book]Sheet" or "C:\Folder\[Book]Sheet": the folder, then the book's file name in brackets; or
  // "['file:///dir/Book.xlsx']Sheet": the whole address in quotes in the brackets.
  const size_t open = text.find(u'['), close = text.find(u']');
  bool quotedAddress = false;
  if (open != std::u16string_view::npos && close != std::u16string_view::npos && open < close) {
    // Dropping the brackets joins folder and file: C:\Data\[Book1.xls]Jan gives the book
    // C:\Data\Book1.xls and leaves Jan as the sheets.
    book = std::u16string(text.substr(0, open)) + std::u16string(text.substr(open + 1, close - open - 1));
    sheets = text.substr(close + 1);
    // More than two characters are required so that something stands between the two quotes.
    quotedAddress = open == 0 && book.size() > 2 && book.front() == u'\'' && book.back() == u'\'';
    if (quotedAddress) book = StrReplace(book.substr(1, book.size() - 2), u"''", u"'");
  }
  // Searched only after the book is cut off, so the colon of a drive or address there is not taken
  // for a range. Without a colon the first name serves as the last too.
  const size_t colon = sheets.find(u':');
  const std::u16string_view firstName = sheets.substr(0, colon);
  const std::u16string_view lastName = colon == std::u16string_view::npos ? firstName : sheets.substr(colon + 1);
  // The names are compared, not the colon, so Jan:Jan passes as a single sheet.
  if (!allowRanges && firstName != lastName) RaiseCoreError(VxlErr::InvalidCell, {text});
  if (!book.empty()) {
    isLocal = false;
    sheet = 0;
    if (fileMode && !quotedAddress && book.find_first_not_of(u"0123456789") == std::u16string::npos) {
      // The n-th external link of the file; a number past any link (however long) names none.
      int64_t number = 0;
      // The cap is applied at each digit, which keeps the product within 64 bits however many
      // digits follow.
      for (char16_t digit : book) number = std::min<int64_t>(number * 10 + (digit - u'0'), INT32_MAX);
      // Book 0 is the workbook itself: [0]!Name is one of its own names (no sheet to refer to).
      if (number == 0 && !allowRanges && firstName.empty()) {
        isLocal = true;
        return -1;
      }
      const int32_t supBook = references.FindExternalLink(number);
      if (supBook < 0) RaiseCoreError(VxlErr::InvalidCell, {text});
      // A DDE or OLE link has items, no sheets: a sheet of one names nothing (and would turn the
      // link into a book whose path is the link's text).
      if (!firstName.empty() && !references.SupBooks[supBook]->GetDdeOleLink().empty())
        RaiseCoreError(VxlErr::InvalidCell, {text});
      return references.AddExternalRef(references.SupBooks[supBook]->GetFileName(), firstName, lastName);
    }
    const int32_t entry = references.AddExternalRef(book, firstName, lastName);
    // The mark is set after the entry is added, since the entry is what gives the book's index. It
    // makes AppendExternalSheetRefText write the address back in its quoted form.
    if (quotedAddress) references.SupBooks[references.ExternRefs.GetItem(entry).SupBook]->NamedByQuotedAddress = true;
    return entry;
  }
  // Sheets by their names in the globals: formulas are also parsed while a workbook loads, before
  // the workbook object counts as open.
  const int32_t first = globals.BoundSheets.Names.IndexOf(firstName) + 1;
  const int32_t last = globals.BoundSheets.Names.IndexOf(lastName) + 1;
  // After the shift by one, 0 means that the name was not found; both ends of a range must exist.
  if (first == 0 || last == 0) RaiseCoreError(VxlErr::SheetNotFound, {text});
  isLocal = true;
  sheet = first;
  return references.AddLocalRef(globals.SheetCount(), first - 1, last - 1);
}

int32_t TGlobalsFormulaText::ExternSheetCount() const { return globals_.References.ExternRefCount(); }

// An index outside the table counts as having no sheet, as does an entry with either end deleted.
// AppendSheetRefText relies on this test before it reads the entry.
bool TGlobalsFormulaText::ExternSheetHasSheet(int32_t externSheet) const {
  const TReferences& references = globals_.References;
  if (externSheet < 0 || externSheet >= references.ExternRefCount()) return false;
  const TExternRef& e = references.ExternRefs.GetItem(externSheet);
  return e.FirstSheet != kDeletedSheet && e.LastSheet != kDeletedSheet;
}

void TGlobalsFormulaText::AppendSheetRefText(std::u16string& out, int32_t externSheet, bool, bool fileMode) const {
  const TWorkbookGlobals& globals = globals_;
  const TReferences& references = globals.References;
  if (!ExternSheetHasSheet(externSheet)) {
    // This text already ends in the exclamation mark that the other branches add after the sheet.
    out += u"#REF!";
    return;
  }
  const TExternRef& e = references.ExternRefs.GetItem(externSheet);
  if (references.IsLocalSupBook(e.SupBook)) {
    out += LocalSheetText(globals, e);
    out += u'!';
    return;
  }
  AppendExternalSheetRefText(out, globals, externSheet, fileMode);
}

// The caller must pass the index of an existing external entry, as it is not checked here. Outside
// file mode the DDE form is tried first, then the quoted address, and then the general form; file
// mode goes straight to the book's number.
void AppendExternalSheetRefText(std::u16string& out, const TWorkbookGlobals& globals, int32_t externSheet,
                                bool fileMode) {
  const TReferences& references = globals.References;
  const TExternRef& e = references.ExternRefs.GetItem(externSheet);
  const TSupBookRecord& book = *references.SupBooks[e.SupBook];
  if (!fileMode && e.FirstSheet == kWholeBookSheet && AppendDdeLinkPrefix(out, references, e.SupBook)) return;
  if (!fileMode && AppendQuotedAddressPrefix(out, references, book, e)) return;
  std::u16string text = BookText(references, e.SupBook, fileMode);
  if (e.FirstSheet != kWholeBookSheet) text += book.GetSheetName(e.FirstSheet, &globals);
  if (e.FirstSheet == kWholeBookSheet || e.LastSheet == e.FirstSheet) {
    // Book and sheet are quoted together, so a space in either puts both inside one pair of
    // quotes: '[My Book.xls]Jan'!.
    out += QuoteSheetNameIfNeeded(text);
  } else {
    // A range of sheets is quoted as a whole, and only when one of its ends needs it: [1]Q1:Q4!
    const std::u16string last = book.GetSheetName(e.LastSheet, &globals);
    // Each end is tested by itself before the colon is added: [1]Jan with "Mar 1" gives
    // '[1]Jan:Mar 1'!.
    const bool quote = QuoteSheetNameIfNeeded(text) != text || QuoteSheetNameIfNeeded(last) != last;
    text += u":" + last;
    out += quote ? u"'" + StrReplace(text, u"'", u"''") + u"'" : text;
  }
  out += u'!';
}

void AppendExternalNamePrefix(std::u16string& out, const TWorkbookGlobals& globals, int32_t externSheet,
                              int32_t nameIndex, bool fileMode) {
  const TReferences& references = globals.References;
  const int32_t supBook = references.GetSupBookIndex(externSheet);
  // Functions of an add-in are written by name alone, with no prefix.
  if (references.IsAddInSupBook(supBook)) return;
  if (!fileMode && AppendDdeLinkPrefix(out, references, supBook)) return;
  const std::u16string sheet = references.GetNameSheetName(externSheet, nameIndex, globals);
  // With an empty sheet name only the book is left before the exclamation mark.
  out += QuoteSheetNameIfNeeded(BookText(references, supBook, fileMode) + sheet);
  out += u'!';
}

void TGlobalsFormulaText::AppendNameText(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool) const {
  out += globals_.References.GetNameText(externSheet, nameIndex, true, globals_);
}

void TGlobalsFormulaText::AppendNamePrefix(std::u16string& out, int32_t externSheet, int32_t nameIndex,
                                           bool fileMode) const {
  const TWorkbookGlobals& globals = globals_;
  const TReferences& references = globals.References;
  if (externSheet >= 0 && externSheet < references.ExternRefCount() && !references.IsLocalRef(externSheet)) {
    AppendExternalNamePrefix(out, globals, externSheet, nameIndex, fileMode);
    return;
  }
  // Any negative index is passed as -1. A name that has no sheet gets no prefix at all.
  const std::u16string sheet = references.GetNameSheetName(externSheet < 0 ? -1 : externSheet, nameIndex, globals);
  if (sheet.empty()) return;
  out += QuoteSheetNameIfNeeded(sheet);
  out += u'!';
}

// The template's methods are defined in this source file, so each base it is used with must be
// instantiated here or its users will not link.
template class TGlobalsWorkbook<IEvaluationWorkbook>;
template class TGlobalsWorkbook<TExcelFile>;

}  // namespace Vexilo
