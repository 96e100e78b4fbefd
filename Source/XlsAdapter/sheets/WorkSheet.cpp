#include "XlsAdapter/sheets/WorkSheet.h"

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {
constexpr int32_t kWsBoolId = 0x0081;
constexpr uint16_t kWsBoolDialog = 0x0010;
}  // namespace

TSheetType TWorkSheet::SheetType() const {
  const TxBaseRecord* wsBool = FindOtherRecord(kWsBoolId);
  const bool dialog = wsBool && wsBool->DataSize() >= 2 && (GetUInt16At(wsBool->Data, 0) & kWsBoolDialog) != 0;
  return dialog ? TSheetType::Dialog : TSheetType::Worksheet;
}

std::unique_ptr<TSheet> TWorkSheet::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TWorkSheet>(workbook);
}

std::unique_ptr<TSheet> TMacroSheet::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TMacroSheet>(workbook);
}

}  // namespace Vexilo
