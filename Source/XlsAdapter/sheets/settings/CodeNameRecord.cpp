#include "XlsAdapter/sheets/settings/CodeNameRecord.h"

#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

std::u16string ReadCodeName(const TBaseRecord* record) {
  const auto* raw = dynamic_cast<const TxBaseRecord*>(record);
  if (!raw) return {};
  std::u16string name;
  int64_t size = 0;
  ReadBiff8String(2, raw->Data, 0, size, name);
  return name;
}

std::unique_ptr<TCodeNameRecord> TCodeNameRecord::CreateNew(std::u16string_view name) {
  if (name.empty()) return nullptr;
  const TExcelString text = TExcelString::Create(2, name);
  TBytes body(size_t(text.TotalSize()), 0);
  text.CopyToPtr(body, 0);
  return std::make_unique<TCodeNameRecord>(kCodeNameRecordId, std::move(body));
}

}  // namespace Vexilo
