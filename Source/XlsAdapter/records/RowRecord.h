#pragma once
// The ROW record of one row: height, options, the row's own format and the marks the autofit uses.
// It is written by the cell list through SaveRowRecord, in its block of 32 rows.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/BaseRecord.h"

namespace Vexilo {

class ICellXFMap;

// A row as the Open XML reader finds it, as one value with named fields (written with designated
// initialisers).
struct TRowRecordFields {
  int32_t XF = 0;
  bool Formatted = false;  // the XF applies
  int32_t Height = 0;      // twips
  bool CustomHeight = false;
  bool Hidden = false;
  bool Collapsed = false;
  int32_t OutlineLevel = 0;  // 0..7
  bool ThickTop = false;
  bool ThickBottom = false;
  bool Phonetic = false;
};

class TRowRecord final : public TBaseRowColRecord {
 public:
  static constexpr int32_t MaxHeight = 8192;

  // How the autofit sizes this row, kept with the autofit marks: the height found is multiplied by
  // the factor and the amount added, then held between minimum and maximum (0: no limit).
  struct TAutofitSettings {
    double Factor = 1.0;
    int32_t Added = 0;
    int32_t Min = 0;
    int32_t Max = 0;
  };

  TRowRecord() = default;
  TRowRecord(const TRowRecord& other);
  TRowRecord& operator=(const TRowRecord& other) = delete;
  ~TRowRecord() override;
  // Nothing in a row record needs more than 8-byte alignment: laid without the padding to 16.
  static void* operator new(size_t size) { return SheetArenaNew(size, 8); }
  static void operator delete(void* record, size_t size) noexcept { SheetArenaDelete(record, size); }
  // A BIFF8 body of 16 bytes (a shorter body is XlsErr 14). The 12-bit XF index goes through the
  // map when the row is formatted.
  static std::unique_ptr<TRowRecord> CreateFromData(const TBytes& body, const ICellXFMap* xfMap);
  static std::unique_ptr<TRowRecord> CreateBlank(int32_t height);
  // A row as the Open XML reader finds it. The XF is kept only for a formatted row and when it lies
  // in 0..65535; the height is clamped to 0..8192.
  static std::unique_ptr<TRowRecord> CreateNew(const TRowRecordFields& fields);
  // The options, format, height and extra flags become those CreateNew gives the fields; the rest
  // (kept elements, autofit settings) stays.
  void SetFields(const TRowRecordFields& fields);

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TRowRecord>(*this); }
  int32_t GetId() const override { return 0x0208; }
  // ROW records are written by SaveRowRecord only: VxlErr 0 here.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSizeNoHeaders() const override { return 16; }
  int32_t GetPxlId() const override { return 8; }
  // The Pocket Excel ROW record of the given row; nothing for a row beyond Pocket Excel's 16384.
  using TBaseRecord::SaveToPxl;
  void SaveToPxl(TPxlStream& stream, int32_t row, TPxlSaveData* saveData) const;

  bool IsAutoHeight() const { return !(Options & 0x40); }
  void SetManualHeight() { Options |= 0x40; }
  void SetAutoHeight() { Options &= uint8_t(~0x40); }
  bool IsHidden() const { return Options & 0x20; }
  void SetHidden(bool value) { Options = value ? (Options | 0x20) : (Options & uint8_t(~0x20)); }
  bool IsCollapsed() const { return Options & 0x10; }
  void SetCollapsed(bool value) { Options = value ? (Options | 0x10) : (Options & uint8_t(~0x10)); }
  // The option word as written: the options with bit 8 set.
  int32_t GetOptions() const { return Options + 256; }
  void SetOptions(uint8_t options) { Options = options; }
  bool IsFormatted() const { return Options & 0x80; }
  int32_t GetXF() const { return IsFormatted() ? XF : 0; }
  void SetXF(int32_t xf) {
    XF = xf;
    Options |= 0x80;
  }
  int32_t GetOutlineLevel() const { return Options & 7; }
  void SetOutlineLevel(int32_t level) { Options = uint8_t((Options & ~7) | (level & 7)); }
  int32_t GetHeight() const { return Height; }
  void SetHeight(int32_t height) { Height = uint16_t(std::clamp(height, 0, MaxHeight)); }
  bool GetThickTop() const { return ExtraFlags & 2; }
  void SetThickTop(bool value) { SetExtraFlag(2, value); }
  bool GetThickBottom() const { return ExtraFlags & 4; }
  void SetThickBottom(bool value) { SetExtraFlag(4, value); }
  bool GetPhonetic() const { return ExtraFlags & 16; }
  void SetPhonetic(bool value) { SetExtraFlag(16, value); }
  // The autofit marks: fit this row, and fit it only through merged cells.
  bool GetAutofitMark1() const { return ExtraFlags & 0x100; }
  void SetAutofitMark1(bool value) { SetExtraFlag(0x100, value); }
  bool GetAutofitMark2() const { return ExtraFlags & 0x10000; }
  void SetAutofitMark2(bool value) { SetExtraFlag(0x10000, value); }
  // Unknown child elements of the Open XML row, written back as they were; copies are deep.
  void AddFutureStorage(std::u16string element);
  std::span<const std::u16string> FutureStorage() const;
  const TAutofitSettings& AutofitSettings() const;
  void SetAutofitSettings(const TAutofitSettings& settings);

  // Outline collapsing to the given level (rows at level 0 are left alone): rows at that level or
  // deeper are hidden, shallower ones shown. With mark, mode 1 marks a hidden row collapsed and mode
  // 2 clears the mark, and a shown row one level above is marked collapsed.
  void CollapseToLevel(int32_t level, int32_t mode, bool mark);

  // Whether the row needs its record besides default height and the given hidden state.
  bool DiffersFrom(int32_t height, bool hidden) const {
    return (Options & ~0x20) != 0 || IsHidden() != hidden || Height != height;
  }

  void SaveRowRecord(IDataStream& stream, const ICellXFMap* xfMap, int32_t row, int32_t firstCol,
                     int32_t limitCol) const;

  uint8_t Options = 0;
  int32_t XF = 0;
  uint32_t ExtraFlags = 0;  // bit 1 thick top, bit 2 thick bottom, bit 4 phonetic, bits 8 and 16 autofit
  uint16_t Height = 255;
  uint16_t Reserved = 0;
  // Rows of one level are kept on one page by automatic page breaks (the group's last row has none).
  int32_t KeepTogetherLevel = 0;

 private:
  // What a row holds only now and then (kept child elements, autofit settings): apart, so that the
  // rows of a sheet (one a row of cells in a binary file) do not carry it.
  struct TExtras {
    std::vector<std::u16string> FutureStorage;
    TAutofitSettings Autofit;
  };
  void SetExtraFlag(uint32_t bit, bool value) { ExtraFlags = value ? (ExtraFlags | bit) : (ExtraFlags & ~bit); }
  TExtras& Extras();

  std::unique_ptr<TExtras> extras_;
};

}  // namespace Vexilo
