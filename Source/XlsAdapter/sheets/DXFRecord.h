#pragma once
// DXF: a differential format, a partial cell format that a conditional format or a table style lays
// over a cell's own format. It holds only the parts it changes; masks say which font and border
// fields belong to it. On file it is a list of typed properties (type, size, data), each written
// only when the format sets that part. A solid fill keeps its colour as the background on file and
// as the foreground in memory.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Core/cells/DifferentialMasks.h"
#include "Core/cells/VxlBorders.h"
#include "Core/cells/VxlFillPattern.h"
#include "Core/cells/VxlFont.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class IColorContext;

constexpr int32_t kDXFRecordId = 0x088D;

// Underlines as binary records store them: 1 single, 2 double, 0x21 and 0x22 the accounting ones.
TVxlUnderline UnderlineFromBiff(uint16_t value);
uint16_t UnderlineToBiff(TVxlUnderline value);

// The alignment parts a differential format can set, in the order of its set flags.
enum class TDXFAlignPart : int32_t {
  Horizontal = 0, Vertical, Rotation, Wrap, Indent, JustifyLastLine, ShrinkToFit, ReadingOrder, RelativeIndent
};

class TDXFRecord final : public TBaseRecord {
 public:
  // An empty format: vertical alignment 2 and locked, nothing set.
  TDXFRecord();
  // A DXF body. A body that cannot be read (a property past its end, a theme colour past the
  // theme's) makes an empty format whose Damage() says what was wrong.
  TDXFRecord(int32_t id, const TBytes& body);
  TDXFRecord(const TDXFRecord& other);  // deep: the number format and inside borders are copied

  TVxlFont Font;  // no name when the format sets nothing of the font
  TVxlApplyFont FontMask;
  std::unique_ptr<TFormatRecord> NumberFormat;
  TVxlFillPattern Fill;
  bool HasFill = false;
  int32_t HAlign = 0, VAlign = 2;
  uint8_t Rotation = 0;
  bool WrapText = false;
  uint8_t Indent = 0;
  bool JustifyLastLine = false, ShrinkToFit = false;
  uint8_t ReadingOrder = 0;
  int32_t RelativeIndent = 0;
  std::array<bool, 9> AlignmentSet{};  // by TDXFAlignPart
  TVxlBorders Borders;
  TVxlApplyBorders BordersMask;
  std::unique_ptr<TVxlOutsideBorders> InsideBorders;
  bool Locked = true, Hidden = false, LockedSet = false, HiddenSet = false;

  bool IsSet(TDXFAlignPart part) const { return AlignmentSet[size_t(part)]; }
  void Set(TDXFAlignPart part) { AlignmentSet[size_t(part)] = true; }
  // Arial 10 with an active mask of no fields, when the format has no font yet.
  void EnsureFont();
  // An active borders mask of no sides and empty inside borders, when the mask is not active.
  void EnsureOutsideBorders();
  // Default borders, an active mask of no sides and empty inside borders, when no borders are set.
  void EnsureBorders();
  void SetNumberFormat(std::unique_ptr<TFormatRecord> format) { NumberFormat = std::move(format); }
  void SetFill(const TVxlFillPattern& fill);
  // A solid fill's colour between the file's place (background) and the engine's (foreground).
  void SwapSolidFillColors();

  // What was wrong with the body read; empty for a format read whole.
  const std::u16string& Damage() const { return damage_; }
  // Into the workbook's list; a damaged one is reported there, naming its place in the list.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader& loader) override;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDXFRecord>(*this); }
  int32_t GetId() const override { return kDXFRecordId; }
  // Colours through the save's workbook.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override { return 4 + TotalSizeNoHeaders(); }
  int64_t TotalSizeNoHeaders() const override;

 private:
  // The properties in their order; count gets their number. Without a workbook colours are zeros.
  TBytes Properties(IColorContext* workbook, int32_t& count) const;
  void ReadBody(const TBytes& body);
  // Every part back to what a new, empty format has.
  void Clear();
  void ReadProperty(int32_t type, std::span<const uint8_t> data, TGradientStops& stops,
                    std::u16string& formatText, int32_t& formatId);

  std::u16string damage_;
};

}  // namespace Vexilo
