#pragma once
// WINDOW2 (0x23E): how a sheet is shown: display options, first visible cell, gridline colour and
// the zooms of page-break preview and normal view. Chart sheets store a 10-byte form whose options
// mean little: there only the selected bit counts and zero values always show (the effective word).

#include <cstdint>
#include <memory>

#include "Core/colors/ExcelColor.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class IColorContext;

inline constexpr int32_t kWindow2RecordId = 0x23E;

// Bits of the WINDOW2 option word.
namespace Window2Options {
constexpr uint16_t ShowFormulas = 0x0001;
constexpr uint16_t ShowGridLines = 0x0002;
constexpr uint16_t ShowHeadings = 0x0004;
constexpr uint16_t Frozen = 0x0008;
constexpr uint16_t ShowZeros = 0x0010;
constexpr uint16_t DefaultGridColor = 0x0020;
constexpr uint16_t RightToLeft = 0x0040;
constexpr uint16_t ShowOutlineSymbols = 0x0080;
constexpr uint16_t FrozenNoSplit = 0x0100;
constexpr uint16_t Selected = 0x0200;
constexpr uint16_t Active = 0x0400;
constexpr uint16_t PageBreakPreview = 0x0800;
constexpr uint16_t UserBits = 0x08F7;  // what GetOptions / SetOptions reach
}  // namespace Window2Options

class TWindow2Record : public TBaseRecord {
 public:
  // XlsErr 4 unless the body is 10 or 18 bytes long.
  TWindow2Record(int32_t id, const TBytes& data);
  // Gridlines, headings, zeros, default gridline colour and outline symbols; 10 bytes for a chart.
  static std::unique_ptr<TWindow2Record> CreateNew(bool isChart);

  uint16_t Options = 0;
  TExcelColor GridLineColor;
  bool IsChartSheet = false;
  int32_t Id = kWindow2RecordId;
  int32_t TopRow = 0;
  int32_t LeftCol = 0;
  uint16_t ScalePageBreakPreview = 0;
  uint16_t ScaleNormal = 0;
  uint16_t Reserved14 = 0;
  int32_t DataSize = 18;

  // A copy for another sheet is neither selected nor active.
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWindow2Record>(*this); }
  int32_t GetId() const override { return Id; }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize() const override { return DataSize + 4; }
  int64_t TotalSizeNoHeaders() const override { return DataSize; }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  // The option word the getters and setters see: on a chart sheet only the selected bit of the stored
  // word, with zero values shown.
  uint16_t EffectiveOptions() const;
  uint16_t GetOptions() const { return EffectiveOptions() & Window2Options::UserBits; }
  void SetOptions(uint16_t value);
  bool GetFrozen() const { return HasOption(Window2Options::Frozen); }
  void SetFrozen(bool value) { SetOption(Window2Options::Frozen, value); }
  bool GetFrozenNoSplit() const { return HasOption(Window2Options::FrozenNoSplit); }
  void SetFrozenNoSplit(bool value) { SetOption(Window2Options::FrozenNoSplit, value); }
  bool GetSelected() const { return HasOption(Window2Options::Selected); }
  // Selected and active together, in the stored word itself.
  void SetSelected(bool value);
  bool GetShowGridLines() const { return HasOption(Window2Options::ShowGridLines); }
  void SetShowGridLines(bool value) { SetOption(Window2Options::ShowGridLines, value); }
  bool GetShowHeadings() const { return HasOption(Window2Options::ShowHeadings); }
  void SetShowHeadings(bool value) { SetOption(Window2Options::ShowHeadings, value); }
  bool GetShowFormulas() const { return HasOption(Window2Options::ShowFormulas); }
  void SetShowFormulas(bool value) { SetOption(Window2Options::ShowFormulas, value); }
  bool GetHideZeroValues() const { return !HasOption(Window2Options::ShowZeros); }
  void SetHideZeroValues(bool value) { SetOption(Window2Options::ShowZeros, !value); }
  // Automatic (palette index 64) while the default-colour bit is set.
  TExcelColor GetGridLinesColor() const;
  void SetGridLinesColor(const TExcelColor& color);

  // The palette index written for the gridline colour.
  int32_t GridLineColorIndex(IColorContext* workbook) const;

 private:
  TWindow2Record() = default;
  bool HasOption(uint16_t bit) const { return (EffectiveOptions() & bit) != 0; }
  void SetOption(uint16_t bit, bool value);
};

}  // namespace Vexilo
