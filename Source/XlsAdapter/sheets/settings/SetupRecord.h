#pragma once
// SETUP (0xA1): the print settings of a sheet, kept as its 34-byte body: paper size, scale, first page
// number, fit-to pages, options, resolutions, header and footer margins (inches) and copies. Option
// bit 2 says the printer fields hold no data: their getters then answer defaults, and setting one of
// them fills the printer fields with defaults first.

#include <cstdint>
#include <memory>
#include <optional>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kSetupRecordId = 0xA1;

namespace SetupOptions {
constexpr uint16_t LeftToRight = 0x0001;  // pages over, then down
constexpr uint16_t Portrait = 0x0002;
constexpr uint16_t NoPrinterData = 0x0004;
constexpr uint16_t BlackAndWhite = 0x0008;
constexpr uint16_t Draft = 0x0010;
constexpr uint16_t PrintNotes = 0x0020;
constexpr uint16_t NoOrientation = 0x0040;
constexpr uint16_t UsePageStart = 0x0080;
constexpr uint16_t NotesAtEnd = 0x0200;
}  // namespace SetupOptions

class TSetupRecord : public TxBaseRecord {
 public:
  // XlsErr 4 for a body shorter than 34 bytes.
  TSetupRecord(int32_t id, TBytes data);
  static std::unique_ptr<TSetupRecord> CreateNew();

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSetupRecord>(*this); }
  // Becomes the SETUP record of the page setup being read (sheet or custom view).
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  bool NoPrinterData() const { return GetUInt16At(Data, 10) & SetupOptions::NoPrinterData; }
  void ValidatePrinterData();
  void InvalidatePrinterData() { PutUInt16At(Data, 10, static_cast<uint16_t>(GetUInt16At(Data, 10) | SetupOptions::NoPrinterData)); }
  void ResetPrinterData();

  bool GetLandscape(bool whenNoPrinterData) const;
  void SetLandscape(bool landscape);
  uint16_t GetOptions(bool portraitWhenUnset) const;
  void SetOptions(uint16_t options) { PutUInt16At(Data, 10, static_cast<uint16_t>(options)); }
  int32_t GetPaperSize() const { return NoPrinterData() ? 0 : GetUInt16At(Data, 0); }
  void SetPaperSize(int32_t size);
  int32_t GetPrintScale() const { return NoPrinterData() ? 100 : GetUInt16At(Data, 2); }
  void SetPrintScale(int32_t scale);
  std::optional<int32_t> GetPageStart() const;
  void SetPageStart(std::optional<int32_t> start);
  bool UsesPageStart() const { return GetUInt16At(Data, 10) & SetupOptions::UsePageStart; }
  void SetUsesPageStart(bool value);
  int32_t GetPrintNumberHorizontalPages() const { return GetUInt16At(Data, 6); }
  void SetPrintNumberHorizontalPages(int32_t pages);
  int32_t GetPrintNumberVerticalPages() const { return GetUInt16At(Data, 8); }
  void SetPrintNumberVerticalPages(int32_t pages);
  int32_t GetPrintXResolution() const { return NoPrinterData() ? 100 : GetUInt16At(Data, 12); }
  void SetPrintXResolution(int32_t dpi);
  int32_t GetPrintYResolution() const { return NoPrinterData() ? 100 : GetUInt16At(Data, 14); }
  void SetPrintYResolution(int32_t dpi);
  double GetHeaderMargin() const;
  void SetHeaderMargin(double inches);
  double GetFooterMargin() const;
  void SetFooterMargin(double inches);
  int32_t GetPrintCopies() const { return NoPrinterData() ? 1 : GetUInt16At(Data, 32); }
  void SetPrintCopies(int32_t copies);

 private:
  // XlsErr 31 with the value, the property and the bounds unless first <= value <= last.
  static void CheckRange(int32_t value, const char16_t* property, int32_t first, int32_t last);
  void SetPrinterWord(int64_t offset, int32_t value, const char16_t* property);
};

}  // namespace Vexilo
