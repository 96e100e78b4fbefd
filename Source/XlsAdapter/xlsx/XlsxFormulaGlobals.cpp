/*
 * Turns the sheet and name indexes in a parsed formula into the text a package holds. The
 * constructor copies the globals' EXTERNSHEET entries once, and the append methods look up that
 * copy while still taking sheet names, defined names and external names from the globals.
 * ValidEntry guards most lookups by raising an error, so output appended before a failure is
 * incomplete.
 */
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"

#include "Core/cells/CellAddress.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "XlsAdapter/workbook/GlobalsExcelFile.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

// Entries keep the order of the globals' list, so an EXTERNSHEET index is also the index into
// entries_. Entries added to the globals later are not seen here.
TXlsxFormulaGlobals::TXlsxFormulaGlobals(const TWorkbookGlobals& globals) : globals_(globals) {
  const TReferences& references = globals.References;
  for (int32_t i = 0; i < references.ExternRefCount(); ++i) {
    const TExternRef& e = references.ExternRefs.GetItem(i);
    TEntry entry;
    entry.ThisWorkbook = e.SupBook >= 0 && references.IsLocalSupBook(e.SupBook);
    entry.OtherBook = e.SupBook >= 0 && e.SupBook < references.SupBooks.Count() &&
                      references.SupBooks[e.SupBook]->HasExternalLink();
    // The cast to a signed 16-bit number turns a stored 0xFFFF into -1, which the sheet checks
    // treat as deleted.
    entry.First = int16_t(e.FirstSheet);
    entry.Last = int16_t(e.LastSheet);
    entries_.push_back(entry);
  }
}

const TXlsxFormulaGlobals::TEntry& TXlsxFormulaGlobals::ValidEntry(int32_t externSheet, bool allowOther) const {
  if (externSheet < 0 || externSheet >= int32_t(entries_.size())) RaiseXlsError(XlsErr::FormulaTokenNotSupported, {externSheet});
  const TEntry& entry = entries_[size_t(externSheet)];
  if (!entry.ThisWorkbook && !(allowOther && entry.OtherBook)) RaiseXlsError(XlsErr::FormulaTokenNotSupported, {externSheet});
  return entry;
}

std::u16string TXlsxFormulaGlobals::SheetName(int32_t sheet) const {
  if (sheet < 0 || sheet >= globals_.SheetCount()) return {};
  return globals_.GetSheetName(sheet);
}

// Only the first sheet of this workbook's entries is checked; an entry of another kind counts as
// having its sheet, and an index out of range does not.
bool TXlsxFormulaGlobals::ExternSheetHasSheet(int32_t externSheet) const {
  if (externSheet < 0 || externSheet >= int32_t(entries_.size())) return false;
  const TEntry& entry = entries_[size_t(externSheet)];
  return !entry.ThisWorkbook || (entry.First >= 0 && entry.First < globals_.SheetCount());
}

void TXlsxFormulaGlobals::AppendSheetRefText(std::u16string& out, int32_t externSheet, bool, bool) const {
  const TEntry& entry = ValidEntry(externSheet, true);
  if (entry.OtherBook) {
    AppendExternalSheetRefText(out, globals_, externSheet, true);
    return;
  }
  const std::u16string first = SheetName(entry.First);
  // A deleted first sheet gives #REF! and returns before the closing "!" is added.
  if (first.empty()) {
    out += u"#REF!";
    return;
  }
  // A range whose last sheet is gone shrinks to its first sheet.
  if (entry.Last == entry.First || SheetName(entry.Last).empty()) {
    out += QuoteSheetNameIfNeeded(first);
  } else {
    // A sheet range is quoted as a whole: 'My Sheet:Other'!
    const std::u16string last = SheetName(entry.Last);
    const std::u16string both = first + u":" + last;
    const bool quote = QuoteSheetNameIfNeeded(first) != first || QuoteSheetNameIfNeeded(last) != last;
    if (quote) {
      out += u'\'';
      // Apostrophes inside the quotes are doubled: Bob's and Other give 'Bob''s:Other'.
      for (char16_t c : both) {
        out += c;
        if (c == u'\'') out += c;
      }
      out += u'\'';
    } else {
      out += both;
    }
  }
  out += u'!';
}

void TXlsxFormulaGlobals::AppendNameText(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool) const {
  const TReferences& references = globals_.References;
  if (externSheet >= 0 && !references.IsLocalRef(externSheet)) {
    // A name of another book, or an add-in function (written by its name alone).
    const int32_t supBook = references.GetSupBookIndex(externSheet);
    // An add-in book has no external link part, so ValidEntry would reject it.
    if (!references.IsAddInSupBook(supBook)) ValidEntry(externSheet, true);
    const TSupBookRecord& book = *references.SupBooks[supBook];
    if (nameIndex < 0 || nameIndex >= book.ExternNames.Count()) RaiseXlsError(XlsErr::FormulaTokenNotSupported, {nameIndex});
    out += references.GetNameText(externSheet, nameIndex, true, globals_);
    return;
  }
  if (externSheet >= 0) ValidEntry(externSheet, false);
  if (nameIndex < 0 || nameIndex >= globals_.Names.Count())
    RaiseXlsError(XlsErr::FormulaTokenNotSupported, {nameIndex});
  out += BuiltInNameToText(globals_.Names.GetName(nameIndex));
}

void TXlsxFormulaGlobals::AppendNamePrefix(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool) const {
  const TReferences& references = globals_.References;
  // An index out of range skips this branch and raises in ValidEntry below, as does a negative
  // one, which AppendNameText accepts as "no sheet".
  if (externSheet >= 0 && externSheet < references.ExternRefCount() && !references.IsLocalRef(externSheet)) {
    const int32_t supBook = references.GetSupBookIndex(externSheet);
    if (!references.IsAddInSupBook(supBook)) ValidEntry(externSheet, true);
    AppendExternalNamePrefix(out, globals_, externSheet, nameIndex, true);
    return;
  }
  ValidEntry(externSheet, false);
  if (nameIndex < 0 || nameIndex >= globals_.Names.Count())
    RaiseXlsError(XlsErr::FormulaTokenNotSupported, {nameIndex});
  const int32_t scope = globals_.Names.GetNameSheet(nameIndex);
  // A workbook-level name has no sheet to put before it.
  if (scope < 0) return;
  out += QuoteSheetNameIfNeeded(SheetName(scope));
  out += u'!';
}

}  // namespace Vexilo
