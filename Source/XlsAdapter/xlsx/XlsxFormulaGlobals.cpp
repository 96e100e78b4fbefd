#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"

#include "Core/cells/CellAddress.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

constexpr int32_t kSupBookRecordId = 0x01AE;
constexpr int32_t kExternSheetRecordId = 0x0017;
// The second word of a SUPBOOK body that marks the workbook's own sheets.
constexpr uint16_t kSelfReference = 0x0401;

}  // namespace

TXlsxFormulaGlobals::TXlsxFormulaGlobals(const TWorkbookGlobals& globals) : globals_(globals) {
  std::vector<bool> supBookIsSelf;
  for (int32_t i = 0; i < globals.ReferenceRecords.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(globals.ReferenceRecords[i]);
    if (record == nullptr) continue;
    if (record->Id == kSupBookRecordId) {
      supBookIsSelf.push_back(record->Data.size() >= 4 && GetUInt16At(record->Data, 2) == kSelfReference);
    } else if (record->Id == kExternSheetRecordId && record->Data.size() >= 2) {
      const size_t count = GetUInt16At(record->Data, 0);
      for (size_t k = 0; k < count && 2 + 6 * (k + 1) <= record->Data.size(); ++k) {
        const size_t at = 2 + 6 * k;
        const uint16_t supBook = GetUInt16At(record->Data, at);
        TEntry entry;
        entry.ThisWorkbook = supBook < supBookIsSelf.size() && supBookIsSelf[supBook];
        entry.First = int16_t(GetUInt16At(record->Data, at + 2));
        entry.Last = int16_t(GetUInt16At(record->Data, at + 4));
        entries_.push_back(entry);
      }
    }
  }
}

const TXlsxFormulaGlobals::TEntry& TXlsxFormulaGlobals::OwnEntry(int32_t externSheet) const {
  if (externSheet < 0 || externSheet >= int32_t(entries_.size()) || !entries_[size_t(externSheet)].ThisWorkbook)
    RaiseXlsError(XlsErr::FormulaTokenNotSupported, {externSheet});
  return entries_[size_t(externSheet)];
}

std::u16string TXlsxFormulaGlobals::SheetName(int32_t sheet) const {
  if (sheet < 0 || sheet >= globals_.SheetCount()) return {};
  return globals_.GetSheetName(sheet);
}

bool TXlsxFormulaGlobals::ExternSheetHasSheet(int32_t externSheet) const {
  if (externSheet < 0 || externSheet >= int32_t(entries_.size())) return false;
  const TEntry& entry = entries_[size_t(externSheet)];
  return !entry.ThisWorkbook || (entry.First >= 0 && entry.First < globals_.SheetCount());
}

void TXlsxFormulaGlobals::AppendSheetRefText(std::u16string& out, int32_t externSheet, bool, bool) const {
  const TEntry& entry = OwnEntry(externSheet);
  const std::u16string first = SheetName(entry.First);
  if (first.empty()) {
    out += u"#REF!";
    return;
  }
  if (entry.Last == entry.First || SheetName(entry.Last).empty()) {
    out += QuoteSheetNameIfNeeded(first);
  } else {
    // A sheet range is quoted as a whole: 'My Sheet:Other'!
    const std::u16string last = SheetName(entry.Last);
    const std::u16string both = first + u":" + last;
    const bool quote = QuoteSheetNameIfNeeded(first) != first || QuoteSheetNameIfNeeded(last) != last;
    if (quote) {
      out += u'\'';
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
  if (externSheet >= 0) OwnEntry(externSheet);
  if (nameIndex < 0 || nameIndex >= globals_.Names.Count())
    RaiseXlsError(XlsErr::FormulaTokenNotSupported, {nameIndex});
  out += BuiltInNameToText(globals_.Names.GetName(nameIndex));
}

void TXlsxFormulaGlobals::AppendNamePrefix(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool) const {
  OwnEntry(externSheet);
  if (nameIndex < 0 || nameIndex >= globals_.Names.Count())
    RaiseXlsError(XlsErr::FormulaTokenNotSupported, {nameIndex});
  const int32_t scope = globals_.Names.GetNameSheet(nameIndex);
  if (scope < 0) return;
  out += QuoteSheetNameIfNeeded(SheetName(scope));
  out += u'!';
}

}  // namespace Vexilo
