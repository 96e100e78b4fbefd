/*
 * Turns the entry indexes stored in formulas into books, sheets, names and reference text, and
 * finds or adds the entries that new formulas need. An entry holds a SUPBOOK index with a first
 * and a last sheet; reads go from the entry to its book and on to that book's names. Additions
 * look for an equal book, name or entry and append only when there is none. LocalSupBook is -1
 * until a self-reference is loaded or made, so code that stores it in an entry must make sure of
 * it first.
 */
#include "XlsAdapter/workbook/References.h"

#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/errors/FormulaTokenTexts.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

// The limits reported are 0-based, so callers that hold a 1-based name index pass it less 1.
[[noreturn]] void RaiseIndex(int32_t index, const char16_t* property, int32_t count) {
  RaiseXlsError(XlsErr::PropertyIndexOutOfRange, {index, property, 0, count - 1});
}

}  // namespace

// IsLocal is asked before the move, which leaves the pointer empty. Only the first self-reference
// sets LocalSupBook; a later one is just listed.
void TReferences::AddSupBook(std::unique_ptr<TSupBookRecord> supBook) {
  const bool local = supBook->IsLocal();
  SupBooks.Add(std::move(supBook));
  if (local && LocalSupBook < 0) LocalSupBook = SupBooks.Count() - 1;
}

// The name goes to the SUPBOOK added last, so records have to arrive in file order.
void TReferences::AddExternNameRecord(std::unique_ptr<TExternNameRecord> name) {
  if (SupBooks.Count() == 0) RaiseFileValueError(u"an EXTERNNAME record follows no SUPBOOK");
  SupBooks[SupBooks.Count() - 1]->AddExternName(std::move(name));
}

// sheetCount matters only when the self-reference is made here; an existing one keeps the count
// that InsertSheets maintains.
void TReferences::EnsureLocalSupBook(int32_t sheetCount) {
  if (LocalSupBook < 0) AddSupBook(TSupBookRecord::CreateLocal(sheetCount));
}

int32_t TReferences::EnsureAddInSupBook() {
  for (int32_t i = 0; i < SupBooks.Count(); ++i)
    if (SupBooks[i]->IsAddIn()) return i;
  SupBooks.Add(CreateAddInSupBook());
  return SupBooks.Count() - 1;
}

// The checked way to an entry. Methods that answer false or empty text for a missing entry test
// the range themselves instead.
const TExternRef& TReferences::Entry(int32_t entry) const {
  if (entry < 0 || entry >= ExternRefs.Count()) RaiseIndex(entry, u"Sheet Reference", ExternRefs.Count());
  return ExternRefs.GetItem(entry);
}

// A negative entry stands for this workbook and raises while there is no self-reference. The
// SUPBOOK index inside an entry is checked too, since it may come from a loaded record.
const TSupBookRecord& TReferences::SupBookOf(int32_t entry) const {
  const int32_t supBook = entry < 0 ? LocalSupBook : Entry(entry).SupBook;
  if (supBook < 0 || supBook >= SupBooks.Count()) RaiseIndex(supBook, u"idx", SupBooks.Count());
  return *SupBooks[supBook];
}

// A negative index counts as this workbook, in line with LocalSupBook before a self-reference
// exists; an index past the list does not.
bool TReferences::IsLocalSupBook(int32_t supBook) const {
  if (supBook < 0) return true;
  return supBook < SupBooks.Count() && SupBooks[supBook]->IsLocal();
}

bool TReferences::IsAddInSupBook(int32_t supBook) const {
  return supBook >= 0 && supBook < SupBooks.Count() && SupBooks[supBook]->IsAddIn();
}

bool TReferences::IsOtherBook(int32_t entry) const {
  if (entry < 0 || entry >= ExternRefs.Count()) return false;
  const int32_t supBook = ExternRefs.GetItem(entry).SupBook;
  return !IsLocalSupBook(supBook) && !IsAddInSupBook(supBook);
}

int32_t TReferences::GetLocalSheet(int32_t entry) const {
  const TExternRef& e = Entry(entry);
  if (e.FirstSheet == kDeletedSheet || e.FirstSheet < 0) return -1;
  // Sheets 2 to 2 of this workbook give 2; sheets 2 to 4 give -1.
  return IsLocalSupBook(e.SupBook) && e.FirstSheet == e.LastSheet ? e.FirstSheet : -1;
}

std::u16string TReferences::GetSupBookFileName(int32_t supBook) const {
  return supBook >= 0 && supBook < SupBooks.Count() ? SupBooks[supBook]->GetFileName() : std::u16string();
}

// On false the output arguments are left as they were. An add-in book is reported as external
// here, although IsOtherBook does not count it.
bool TReferences::GetExternSheetInfo(int32_t entry, int32_t& firstSheet, std::u16string& fileName, bool& isExternal,
                                     int32_t& lastSheet) const {
  if (entry < 0 || entry >= ExternRefs.Count()) return false;
  const TExternRef& e = ExternRefs.GetItem(entry);
  isExternal = !IsLocalSupBook(e.SupBook);
  fileName = GetSupBookFileName(e.SupBook);
  // A deleted sheet is negative for the formula engine; the whole book keeps its marker.
  firstSheet = e.FirstSheet == kDeletedSheet ? -1 : e.FirstSheet;
  lastSheet = e.LastSheet == kDeletedSheet ? -1 : e.LastSheet;
  return true;
}

// All three values must match exactly: a range 1 to 3 is not found by asking for 3 to 1.
int32_t TReferences::FindExternRef(int32_t supBook, int32_t first, int32_t last) const {
  for (int32_t i = 0; i < ExternRefs.Count(); ++i) {
    const TExternRef& e = ExternRefs.GetItem(i);
    if (e.SupBook == supBook && e.FirstSheet == first && e.LastSheet == last) return i;
  }
  return -1;
}

int32_t TReferences::FindOrAddRef(int32_t supBook, int32_t first, int32_t last) {
  const int32_t found = FindExternRef(supBook, first, last);
  return found >= 0 ? found : ExternRefs.Add({supBook, first, last});
}

int32_t TReferences::AddLocalRef(int32_t sheetCount, int32_t first, int32_t last) {
  // Has to come first: LocalSupBook is read on the next line and would still be -1 in a workbook
  // without a self-reference.
  EnsureLocalSupBook(sheetCount);
  return FindOrAddRef(LocalSupBook, first, last);
}

// Adds the book when no SUPBOOK has the file name, so a call can change the table. first and last
// receive the sheet numbers within that book.
int32_t TReferences::FindExternalBook(std::u16string_view fileName, std::u16string_view firstSheet,
                                      std::u16string_view lastSheet, int32_t& first, int32_t& last) {
  for (int32_t i = 0; i < SupBooks.Count(); ++i) {
    TSupBookRecord& book = *SupBooks[i];
    // The self-reference and add-in books are passed over whatever their file name, so an external
    // link cannot end up in them.
    if (book.IsAddIn() || book.IsLocal() || !StrEquals(book.GetFileName(), fileName, 3)) continue;
    first = book.IndexOfSheet(firstSheet);
    last = book.IndexOfSheet(lastSheet);
    return i;
  }
  AddSupBook(CreateExternalSupBook(fileName, firstSheet));
  TSupBookRecord& book = *SupBooks[SupBooks.Count() - 1];
  // The new book was created with firstSheet as its sheet, hence number 0; without a sheet name
  // the reference is to the whole book.
  first = firstSheet.empty() ? kWholeBookSheet : 0;
  last = book.IndexOfSheet(lastSheet);
  return SupBooks.Count() - 1;
}

int32_t TReferences::AddExternalRef(std::u16string_view fileName, std::u16string_view firstSheet,
                                    std::u16string_view lastSheet) {
  int32_t first = 0, last = 0;
  const int32_t supBook = FindExternalBook(fileName, firstSheet, lastSheet, first, last);
  return FindOrAddRef(supBook, first, last);
}

// All add-in functions share one entry, the add-in book with the whole-book marker at both ends;
// nameIndex alone tells them apart.
void TReferences::AddAddInFunction(std::u16string_view name, int32_t& entry, int32_t& nameIndex) {
  const int32_t supBook = EnsureAddInSupBook();
  TSupBookRecord& book = *SupBooks[supBook];
  nameIndex = -1;
  for (int32_t i = 0; i < book.ExternNames.Count() && nameIndex < 0; ++i)
    if (StrEquals(book.ExternNames[i]->GetName(), name, 3)) nameIndex = i;
  if (nameIndex < 0) {
    // Stored upper-case, but for the "_xlfn." of a newer function, which files write in lower case.
    std::u16string stored = UpperCaseAscii(name);
    // "_xlfn.Concat" is "_XLFN.CONCAT" after the upper-casing and "_xlfn.CONCAT" after this; the
    // prefix is 6 characters long.
    if (stored.starts_with(u"_XLFN.")) stored.replace(0, 6, u"_xlfn.");
    book.AddExternName(CreateAddInExternName(stored));
    nameIndex = book.ExternNames.Count() - 1;
  }
  entry = FindOrAddRef(supBook, kWholeBookSheet, kWholeBookSheet);
}

int32_t TReferences::AddExternSheetName(int32_t entry, std::u16string_view name) {
  const TExternRef& e = Entry(entry);
  // A name belongs to one sheet or to the whole book, so a range has no place for it. Add-in names
  // are added by AddAddInFunction.
  if (e.FirstSheet != e.LastSheet || IsAddInSupBook(e.SupBook)) throw EAssertionFailed(u"Assertion failure");
  TSupBookRecord& book = *SupBooks[e.SupBook];
  // Names count sheets from 1 and keep 0 for the workbook: sheet 2 of the entry is 3 here.
  const int32_t sheet = e.FirstSheet == kWholeBookSheet ? 0 : e.FirstSheet + 1;
  for (int32_t i = 0; i < book.ExternNames.Count(); ++i) {
    const TExternNameRecord& n = *book.ExternNames[i];
    // The scope is compared along with the text, so the same name can exist for the workbook and
    // again for a sheet.
    if (n.GetSheetIndex() == sheet && StrEquals(n.GetName(), name, 3)) return i;
  }
  book.AddExternName(CreateSheetExternName(sheet, UpperCaseAscii(name)));
  return book.ExternNames.Count() - 1;
}

void TReferences::InsertSheets(int32_t firstSheet, int32_t delta) {
  ExternRefs.InsertSheets(firstSheet, delta, SupBooks);
  // The count follows the same delta, negative for deleted sheets. Without a self-reference there
  // is none to adjust; EnsureLocalSupBook sets it later.
  if (LocalSupBook >= 0) SupBooks[LocalSupBook]->ChangeSheetCount(delta);
}

// Books are the same only when their record bytes are equal, so one with the same file name but
// other data is added separately.
int32_t TReferences::CopySupBookFrom(const TReferences& source, int32_t sourceEntry) {
  const TSupBookRecord& book = source.SupBookOf(sourceEntry);
  for (int32_t i = 0; i < SupBooks.Count(); ++i)
    if (SupBooks[i]->Data == book.Data) return i;
  AddSupBook(std::unique_ptr<TSupBookRecord>(static_cast<TSupBookRecord*>(book.DoCopyTo(nullptr).release())));
  return SupBooks.Count() - 1;
}

int32_t TReferences::CopyRefFrom(const TReferences& source, int32_t entry, const TWorkbookGlobals& sourceGlobals,
                                 const TWorkbookGlobals& destGlobals, int32_t sourceSheet, int32_t destSheet) {
  // Negative values and those from kDeletedSheet up are not indexes into the table and pass
  // through unchanged.
  if (entry < 0 || entry >= kDeletedSheet) return entry;
  const TExternRef& e = source.Entry(entry);
  // The sheet numbers stay valid because the book here is a copy of the source's or has the same
  // bytes.
  if (!source.IsLocalSupBook(e.SupBook)) return FindOrAddRef(CopySupBookFrom(source, entry), e.FirstSheet, e.LastSheet);
  // Tested before the search by name, since the copied sheet may have another name in this
  // workbook.
  if (e.FirstSheet == sourceSheet && e.LastSheet == sourceSheet)
    return GetLocalRef(destGlobals.SheetCount(), destSheet);
  // The source workbook as a whole (its names reached through an entry): this workbook as a whole.
  if (e.FirstSheet == kWholeBookSheet && e.LastSheet == kWholeBookSheet)
    return AddLocalRef(destGlobals.SheetCount(), kWholeBookSheet, kWholeBookSheet);
  const int32_t lo = std::min(e.FirstSheet, e.LastSheet), hi = std::max(e.FirstSheet, e.LastSheet);
  // Deleted sheets and other numbers outside the source's sheets have no name to search for.
  if (lo < 0 || hi >= sourceGlobals.SheetCount()) return -1;
  // Source sheets 1 to 3 named B, C, D and a destination A, X, B, C, D: B is met at n = 2, 2 + 2
  // is below 5, C and D follow, and the entry becomes 2 to 4. The first sheet with the name of lo
  // decides.
  for (int32_t n = 0; n < destGlobals.SheetCount(); ++n) {
    if (destGlobals.GetSheetName(n) != sourceGlobals.GetSheetName(lo)) continue;
    if (n + hi - lo >= destGlobals.SheetCount()) return -1;
    for (int32_t k = 1; k <= hi - lo; ++k)
      if (destGlobals.GetSheetName(n + k) != sourceGlobals.GetSheetName(lo + k)) return -1;
    return AddLocalRef(destGlobals.SheetCount(), n, n + hi - lo);
  }
  return -1;
}

int32_t TReferences::CopyExternNameFrom(const TReferences& source, int32_t sourceEntry, int32_t& nameIndex) {
  const TSupBookRecord& sourceBook = source.SupBookOf(sourceEntry);
  if (nameIndex < 1 || nameIndex > sourceBook.ExternNames.Count())
    RaiseIndex(nameIndex - 1, u"NameIndex", sourceBook.ExternNames.Count());
  const TExternNameRecord& name = *sourceBook.ExternNames[nameIndex - 1];
  const int32_t supBook = CopySupBookFrom(source, sourceEntry);
  TSupBookRecord& book = *SupBooks[supBook];
  // The index is searched anew because a book already here can hold its names in another order. -1
  // keeps the loop going until a match stores its 1-based index.
  nameIndex = -1;
  for (int32_t i = 0; i < book.ExternNames.Count() && nameIndex < 0; ++i)
    if (book.ExternNames[i]->Data == name.Data) nameIndex = i + 1;
  if (nameIndex < 0) {
    book.AddExternName(std::make_unique<TExternNameRecord>(name));
    nameIndex = book.ExternNames.Count();
  }
  const TExternRef& e = source.Entry(sourceEntry);
  return FindOrAddRef(supBook, e.FirstSheet, e.LastSheet);
}

std::u16string TReferences::GetNameText(int32_t entry, int32_t nameIndex, bool builtInAsText,
                                        const TWorkbookGlobals& globals) const {
  // The sign is tested first, so a negative entry reaches the workbook's own names even without a
  // self-reference, where SupBookOf would raise.
  if (entry >= 0 && !SupBookOf(entry).IsLocal()) {
    const TSupBookRecord& book = SupBookOf(entry);
    if (nameIndex < 0 || nameIndex >= book.ExternNames.Count())
      RaiseIndex(nameIndex, u"NameIndex", book.ExternNames.Count());
    const std::u16string text = book.ExternNames[nameIndex]->GetName();
    bool builtIn = false;
    // An external name that would not pass as a range name is quoted; builtInAsText has no effect
    // on external names.
    return IsValidRangeName(text, builtIn) ? text : QuoteSheetNameIfNeeded(text);
  }
  const TNameRecordList& names = globals.Names;
  if (nameIndex < 0 || nameIndex >= names.Count()) RaiseIndex(nameIndex, u"NameIndex", names.Count());
  return builtInAsText ? BuiltInNameToText(names[nameIndex]->Name) : names[nameIndex]->Name;
}

std::u16string TReferences::GetNameSheetName(int32_t entry, int32_t nameIndex, const TWorkbookGlobals& globals) const {
  if (entry >= 0 && !SupBookOf(entry).IsLocal()) {
    const TSupBookRecord& book = SupBookOf(entry);
    if (nameIndex < 0 || nameIndex >= book.ExternNames.Count())
      RaiseIndex(nameIndex, u"NameIndex", book.ExternNames.Count());
    // The stored scope is 1-based: 3 becomes sheet 2, and 0, the workbook, becomes -1 and gives
    // empty text.
    const int32_t sheet = book.ExternNames[nameIndex]->GetSheetIndex() - 1;
    return sheet < 0 ? std::u16string() : book.GetSheetName(sheet, &globals);
  }
  const TNameRecordList& names = globals.Names;
  if (nameIndex < 0 || nameIndex >= names.Count()) RaiseIndex(nameIndex, u"NameIndex", names.Count());
  const int32_t scope = names[nameIndex]->NameSheetIndex;
  return scope >= 0 && scope < globals.SheetCount() ? globals.GetSheetName(scope) : std::u16string();
}

std::u16string TReferences::GetSheetRefText(int32_t entry, const TWorkbookGlobals& globals, bool bookLevel,
                                            bool indexForm) const {
  const TExternRef& e = Entry(entry);
  if (bookLevel && indexForm && e.FirstSheet == kWholeBookSheet && e.LastSheet == kWholeBookSheet) return u"!";
  const TSupBookRecord& book = SupBookOf(entry);
  std::u16string text = book.GetSheetName(e.FirstSheet, &globals);
  // Both ends are joined before AddBookPrefix, so one pair of quotes encloses the book and the
  // whole range.
  if (e.LastSheet != e.FirstSheet) {
    text += FormulaTokenText(16);
    text += book.GetSheetName(e.LastSheet, &globals);
  }
  return AddBookPrefix(e.SupBook, text, indexForm, globals);
}

std::u16string TReferences::AddBookPrefix(int32_t supBook, std::u16string_view sheetText, bool indexForm,
                                          const TWorkbookGlobals&) const {
  std::u16string whole;
  if (!IsLocalSupBook(supBook)) {
    if (!indexForm) {
      whole = GetSupBookFileName(supBook);
      if (!sheetText.empty()) {
        const size_t slash = whole.rfind(u'\\');
        // The mark goes behind the last backslash, so the folder stays outside it: in
        // C:\data\Book.xls that backslash is at 7 and the mark goes in at 8. A name without a
        // folder gets it at 0.
        whole.insert(slash == std::u16string::npos ? 0 : slash + 1, FormulaTokenText(19));
        whole += FormulaTokenText(20);
      }
    } else if (!IsAddInSupBook(supBook)) {
      whole = std::u16string(FormulaTokenText(19)) + IntToString(ExternalLinkNumber(supBook)) +
              std::u16string(FormulaTokenText(20));
    }
  } else if (indexForm && sheetText.empty()) {
    whole = u"[0]";
  }
  whole += sheetText;
  // Apostrophes are doubled after the file name is joined in, so that its own are covered, and
  // before the outer quotes are added, which must stay single.
  whole = StrReplace(whole, u"'", u"''");
  if (whole.empty()) return whole;
  return std::u16string(FormulaTokenText(17)) + whole + std::u16string(FormulaTokenText(17)) +
         std::u16string(FormulaTokenText(18));
}

// The book asked for counts even without an external link. With links at 1 and 3 only, book 3 is
// number 2.
int32_t TReferences::ExternalLinkNumber(int32_t supBook) const {
  int32_t number = 0;
  for (int32_t i = 0; i <= supBook && i < SupBooks.Count(); ++i)
    if (SupBooks[i]->HasExternalLink() || i == supBook) ++number;
  return number;
}

// The reverse of ExternalLinkNumber: with links at 1 and 3, number 2 gives 3. n moves only on
// books with a link, as the left side of the test is evaluated first.
int32_t TReferences::FindExternalLink(int64_t number) const {
  int64_t n = 0;
  for (int32_t i = 0; i < SupBooks.Count(); ++i)
    if (SupBooks[i]->HasExternalLink() && ++n == number) return i;
  return -1;
}

// Makes its own checks because SupBookOf and Entry raise; here a negative entry gives empty text
// too, not this workbook.
std::u16string TReferences::GetExternNameText(int32_t entry, int32_t nameIndex) const {
  if (entry < 0 || entry >= ExternRefs.Count()) return {};
  const int32_t supBook = ExternRefs.GetItem(entry).SupBook;
  if (supBook < 0 || supBook >= SupBooks.Count()) return {};
  const TSupBookRecord& book = *SupBooks[supBook];
  if (nameIndex < 1 || nameIndex > book.ExternNames.Count()) return {};
  return book.ExternNames[nameIndex - 1]->GetName();
}

// The raising counterpart of GetExternNameText; the outputs are set only after the checks have
// passed.
void TReferences::GetExternNameInfo(int32_t entry, int32_t nameIndex, std::u16string& name, int32_t& sheet,
                                    std::u16string& fileName) const {
  const TSupBookRecord& book = SupBookOf(entry);
  if (nameIndex < 1 || nameIndex > book.ExternNames.Count())
    RaiseIndex(nameIndex - 1, u"NameIndex", book.ExternNames.Count());
  fileName = book.GetFileName();
  sheet = book.ExternNames[nameIndex - 1]->GetSheetIndex();
  name = book.ExternNames[nameIndex - 1]->GetName();
}

void TReferences::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  SupBooks.SaveToStream(stream, saveData, 0);
  // Entries point into the SUPBOOK list, so without books the table is left out. TotalSize has to
  // use the same condition to match what is written.
  if (SupBooks.Count() > 0) ExternRefs.SaveToStream(stream);
}

int64_t TReferences::TotalSize() const {
  return SupBooks.TotalSize() + (SupBooks.Count() > 0 ? ExternRefs.TotalSize() : 0);
}

}  // namespace Vexilo
