/*
 * Reads, checks and creates CODENAME records. Both load paths first try to decode the name: a
 * record that fails is reported and dropped, and one that passes goes on to the base class with
 * its body unchanged. New records are encoded with the same two-byte count that the reader
 * expects.
 */
#include "XlsAdapter/sheets/settings/CodeNameRecord.h"

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

std::u16string ReadCodeName(const TBaseRecord* record) {
  // The cast gives null both for a null pointer and for a record of another class, so either
  // yields an empty name.
  const auto* raw = dynamic_cast<const TxBaseRecord*>(record);
  if (!raw) return {};
  std::u16string name;
  int64_t size = 0;
  ReadBiff8String(2, raw->Data, 0, size, name);
  return name;
}

// Decodes the name only to see whether that throws. Exceptions other than EVexiloException pass
// through to the caller.
bool TCodeNameRecord::IsDamaged(int64_t offset) const {
  try {
    // A count of characters with nothing after it is a name cut short, which the string reader
    // takes for an empty one.
    if (Data.size() == 2 && GetUInt16At(Data, 0) > 0)
      RaiseRecordValueError(u"its name of " + IntToString(GetUInt16At(Data, 0)) + u" characters ends after its length");
    (void)ReadCodeName(this);
    return false;
  } catch (const EVexiloException& e) {
    // With no place text to show, the report is keyed by the record's name instead of its offset.
    const std::u16string place = AtByteText(offset);
    ReportValueMended(u"The code name of the CODENAME record" + place + u" could not be read and was left out: " +
                          DamageReason(e),
                      place.empty() ? u"CODENAME" : IntToString(int32_t(offset)));
    return true;
  }
}

void TCodeNameRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                    TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  if (IsDamaged(loader.RecordOffset)) {
    // The flag is set before the reset, which destroys this very object; no member may be used
    // after it.
    if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet)) host->SheetGlobals().CodeNameLeftOut = true;
    return self.reset();
  }
  TxBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

void TCodeNameRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                                       TWorkbookLoader& loader) {
  // The workbook's CODENAME is one of a kind: the record's id names it well enough.
  if (IsDamaged(-1)) return self.reset();
  TxBaseRecord::LoadIntoWorkbook(self, globals, loader);
}

std::unique_ptr<TCodeNameRecord> TCodeNameRecord::CreateNew(std::u16string_view name) {
  // Callers must be ready for null here.
  if (name.empty()) return nullptr;
  const TExcelString text = TExcelString::Create(2, name);
  // The body is sized from the encoded string, so the copy fills it exactly.
  TBytes body(size_t(text.TotalSize()), 0);
  text.CopyToPtr(body, 0);
  return std::make_unique<TCodeNameRecord>(kCodeNameRecordId, std::move(body));
}

}  // namespace Vexilo
