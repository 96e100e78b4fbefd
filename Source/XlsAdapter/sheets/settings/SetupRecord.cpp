/*
 * Gives access to a sheet's print settings directly in the bytes of the SETUP body, at fixed
 * offsets. The constructor refuses a short body, so the other methods read and write without
 * length tests. The printer fields count only while the NoPrinterData bit is clear, so their
 * setters call ValidatePrinterData first, which fills in defaults and clears the bit. Page start,
 * fit-to pages and margins do not depend on that bit.
 */
#include "XlsAdapter/sheets/settings/SetupRecord.h"

#include <bit>

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

namespace {

constexpr size_t kSetupSize = 34;
constexpr uint8_t kNewSetupBody[kSetupSize] = {0x00, 0x00, 0xFF, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x04, 0x01,
                                               0x00, 0x01, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F,
                                               0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0x01, 0x00};
// The fields are 16-bit words except the two margins, which are 8-byte doubles: 16 + 8 = 24, 24 +
// 8 = 32, and the copies word ends the body at 34.
constexpr int64_t kPaperSize = 0, kScale = 2, kPageStart = 4, kFitWidth = 6, kFitHeight = 8, kOptions = 10;
constexpr int64_t kXResolution = 12, kYResolution = 14, kHeaderMargin = 16, kFooterMargin = 24, kCopies = 32;

}  // namespace

TSetupRecord::TSetupRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  if (Data.size() < kSetupSize) RaiseShortBody(u"SETUP", Data.size(), kSetupSize);
}

std::unique_ptr<TSetupRecord> TSetupRecord::CreateNew() {
  return std::make_unique<TSetupRecord>(kSetupRecordId, TBytes(std::begin(kNewSetupBody), std::end(kNewSetupBody)));
}

void TSetupRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                 TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TSetupRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState& state) {
    // The load state decides which page setup receives the record.
    host.PageSetupFor(state).Setup = std::move(record);
  });
}

// Makes the printer fields usable. While the bit is set their contents mean nothing, so they are
// replaced before the bit is cleared; otherwise leftover values would start to count. When the bit
// is already clear the fields stay as they are, so repeated calls are harmless.
void TSetupRecord::ValidatePrinterData() {
  if (NoPrinterData()) {
    PutUInt16At(Data, kScale, static_cast<uint16_t>(100));
    PutUInt16At(Data, kPaperSize, static_cast<uint16_t>(1));
    PutUInt16At(Data, kOptions, static_cast<uint16_t>(GetUInt16At(Data, kOptions) | SetupOptions::Portrait));
    PutUInt16At(Data, kXResolution, static_cast<uint16_t>(600));
    PutUInt16At(Data, kYResolution, static_cast<uint16_t>(600));
    PutUInt16At(Data, kCopies, static_cast<uint16_t>(1));
  }
  PutUInt16At(Data, kOptions, static_cast<uint16_t>(GetUInt16At(Data, kOptions) & ~SetupOptions::NoPrinterData));
}

// Leaves scale, orientation, copies and the NoPrinterData bit alone; while that bit is set, the
// getters go on answering their own defaults.
void TSetupRecord::ResetPrinterData() {
  PutUInt16At(Data, kPaperSize, static_cast<uint16_t>(1));
  PutUInt16At(Data, kXResolution, static_cast<uint16_t>(600));
  PutUInt16At(Data, kYResolution, static_cast<uint16_t>(600));
}

bool TSetupRecord::GetLandscape(bool whenNoPrinterData) const {
  // The stored orientation means nothing here, so the caller chooses the answer.
  if (NoPrinterData()) return whenNoPrinterData;
  return !(GetUInt16At(Data, kOptions) & SetupOptions::Portrait);
}

void TSetupRecord::SetLandscape(bool landscape) {
  // Has to come before the options are read, because it can change that same word; a copy read
  // earlier would put the NoPrinterData bit back.
  ValidatePrinterData();
  const uint16_t options = GetUInt16At(Data, kOptions);
  PutUInt16At(Data, kOptions, static_cast<uint16_t>(landscape ? (options & ~SetupOptions::Portrait) : (options | SetupOptions::Portrait)));
}

uint16_t TSetupRecord::GetOptions(bool portraitWhenUnset) const {
  uint16_t options = GetUInt16At(Data, kOptions);
  // Only the returned copy is adjusted. The record is unchanged, and the result still carries the
  // NoPrinterData bit.
  if (NoPrinterData())
    options = portraitWhenUnset ? (options | SetupOptions::Portrait) : (options & ~SetupOptions::Portrait);
  return options;
}

void TSetupRecord::CheckRange(int32_t value, const char16_t* property, int32_t first, int32_t last) {
  if (value < first || value > last) RaiseXlsError(XlsErr::PropertyIndexOutOfRange, {value, property, first, last});
}

void TSetupRecord::SetPrinterWord(int64_t offset, int32_t value, const char16_t* property) {
  // Checked first, so a refused value leaves the body and its NoPrinterData bit untouched.
  CheckRange(value, property, 0, 65535);
  ValidatePrinterData();
  PutUInt16At(Data, offset, static_cast<uint16_t>(value));
}

void TSetupRecord::SetPaperSize(int32_t size) {
  // Done before the write; afterwards it could replace the new size with the default 1.
  ValidatePrinterData();
  PutUInt16At(Data, kPaperSize, static_cast<uint16_t>(size));
}

void TSetupRecord::SetPrintScale(int32_t scale) { SetPrinterWord(kScale, scale, u"PrintScale"); }
void TSetupRecord::SetPrintXResolution(int32_t dpi) { SetPrinterWord(kXResolution, dpi, u"PrintXResolution"); }
void TSetupRecord::SetPrintYResolution(int32_t dpi) { SetPrinterWord(kYResolution, dpi, u"PrintYResolution"); }
void TSetupRecord::SetPrintCopies(int32_t copies) { SetPrinterWord(kCopies, copies, u"PrintCopies"); }

std::optional<int32_t> TSetupRecord::GetPageStart() const {
  if (!UsesPageStart()) return std::nullopt;
  // The word is signed: 0xFFFF is page -1.
  return static_cast<int16_t>(GetUInt16At(Data, kPageStart));
}

void TSetupRecord::SetPageStart(std::optional<int32_t> start) {
  if (!start) {
    // The number itself stays in the body; without the bit, GetPageStart does not return it.
    SetUsesPageStart(false);
    return;
  }
  // Comes before the bit is set, so a start out of range changes nothing.
  CheckRange(*start, u"PageStart", -32768, 32767);
  SetUsesPageStart(true);
  PutUInt16At(Data, kPageStart, static_cast<uint16_t>(*start));
}

void TSetupRecord::SetUsesPageStart(bool value) {
  const uint16_t options = GetUInt16At(Data, kOptions);
  PutUInt16At(Data, kOptions, static_cast<uint16_t>(value ? (options | SetupOptions::UsePageStart) : (options & ~SetupOptions::UsePageStart)));
}

void TSetupRecord::SetPrintNumberHorizontalPages(int32_t pages) {
  // Not a printer field: it is written without ValidatePrinterData, and its getter ignores the
  // NoPrinterData bit.
  CheckRange(pages, u"PrintNumberHorizontalPages", 0, 65535);
  PutUInt16At(Data, kFitWidth, static_cast<uint16_t>(pages));
}

void TSetupRecord::SetPrintNumberVerticalPages(int32_t pages) {
  CheckRange(pages, u"PrintNumberVerticalPages", 0, 65535);
  PutUInt16At(Data, kFitHeight, static_cast<uint16_t>(pages));
}

double TSetupRecord::GetHeaderMargin() const { return GetDoubleAt(Data, kHeaderMargin); }
double TSetupRecord::GetFooterMargin() const { return GetDoubleAt(Data, kFooterMargin); }

namespace {
void PutDouble(TBytes& data, int64_t offset, double value) {
  // The bits of the double are stored unchanged, with no rounding: 0.5 goes in as
  // 0x3FE0000000000000.
  PutInt64At(data, static_cast<size_t>(offset), std::bit_cast<int64_t>(value));
}
}  // namespace

void TSetupRecord::SetHeaderMargin(double inches) { PutDouble(Data, kHeaderMargin, inches); }
void TSetupRecord::SetFooterMargin(double inches) { PutDouble(Data, kFooterMargin, inches); }

}  // namespace Vexilo
