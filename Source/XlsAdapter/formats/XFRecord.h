#pragma once
// A cell or style format as the binary format stores it (XF, 0x00E0): indexes of a font, a number
// format, a border and a fill definition, plus the alignment and protection. Every change goes
// through a setter, which forgets the cached hash, so a changed XF is found under its new value.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/colors/ExcelColor.h"
#include "Core/cells/LinkedStyle.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class IColorContext;
class TBiff8XFMap;
class TBorderList;
class TFontRecordList;
class TPatternList;
class TUsedColorDictionary;

constexpr int32_t kXFRecordId = 0x00E0;
constexpr int32_t kXFBodySize = 20;
constexpr int32_t kBiff5XFBodySize = 16;
constexpr int32_t kNoParent = 0xFFF;  // the parent of a style XF

// The values of an XF; equality and hash are over these.
struct TXFValues {
  int32_t FontIndex = 0;  // font index: 4 does not exist
  int32_t BorderIndex = 0;
  int32_t FillIndex = 0;
  int32_t FormatIndex = 0;
  bool QuotePrefix = false;
  bool PivotButton = false;
  // A set part flag: the part follows the parent style. A new XF follows it in every part.
  TLinkedStyle LinkedStyle{false, true, true, true, true, true, true};
  bool IsStyle = false;
  int32_t Parent = 0;  // position in the style-XF list; kNoParent for a style XF
  int32_t HAlign = 0;
  int32_t VAlign = 0;
  uint8_t Rotation = 0;
  bool WrapText = false;
  uint8_t Indent = 0;  // may exceed 15; the XF body holds 15 at most
  bool JustifyLastLine = false;
  bool ShrinkToFit = false;
  uint8_t ReadingOrder = 0;
  bool Locked = false;
  bool FormulaHidden = false;
  // Open XML child elements the engine does not interpret, kept as their XML text.
  std::vector<std::u16string> FutureStorage;

  bool operator==(const TXFValues&) const = default;
};

// The seven colour places of an XF, each with its palette-index cache.
enum class TXFColorPlace { FillForeground, FillBackground, Left, Top, Right, Bottom, Diagonal, Count };

class TXFRecord : public TBaseRecord {
 public:
  // From a BIFF8 body (20 bytes). Borders and fill go into the lists; with a map the parent of a
  // cell XF becomes its style-XF position.
  TXFRecord(int32_t id, std::span<const uint8_t> body, const TBiff8XFMap* xfMap, TPatternList& fills,
            TBorderList& borders);
  explicit TXFRecord(const TXFValues& values);
  // From an Excel 95 body (16 bytes): no diagonal, indent, shrink, reading order or quote prefix.
  static std::unique_ptr<TXFRecord> CreateBiff5(int32_t id, std::span<const uint8_t> body, const TBiff8XFMap* xfMap,
                                                TPatternList& fills, TBorderList& borders);
  TXFRecord(const TXFRecord& other) = default;  // deep: the kept elements are values

  int32_t Id = kXFRecordId;

  const TXFValues& Values() const { return values_; }
  void SetValues(const TXFValues& values) { values_ = values, hashCache_ = 0; }
  void SetFontIndex(int32_t v) { values_.FontIndex = v, hashCache_ = 0; }
  void SetBorderIndex(int32_t v) { values_.BorderIndex = v, hashCache_ = 0; }
  void SetFillIndex(int32_t v) { values_.FillIndex = v, hashCache_ = 0; }
  void SetFormatIndex(int32_t v) { values_.FormatIndex = v, hashCache_ = 0; }
  void SetParent(int32_t v) { values_.Parent = v, hashCache_ = 0; }
  void SetHAlign(int32_t v) { values_.HAlign = v, hashCache_ = 0; }
  void SetVAlign(int32_t v) { values_.VAlign = v, hashCache_ = 0; }
  void SetRotation(uint8_t v) { values_.Rotation = v, hashCache_ = 0; }
  void SetWrapText(bool v) { values_.WrapText = v, hashCache_ = 0; }
  void SetIndent(uint8_t v) { values_.Indent = v, hashCache_ = 0; }
  void SetJustifyLastLine(bool v) { values_.JustifyLastLine = v, hashCache_ = 0; }
  void SetShrinkToFit(bool v) { values_.ShrinkToFit = v, hashCache_ = 0; }
  void SetReadingOrder(uint8_t v) { values_.ReadingOrder = v & 3, hashCache_ = 0; }
  void SetLocked(bool v) { values_.Locked = v, hashCache_ = 0; }
  void SetFormulaHidden(bool v) { values_.FormulaHidden = v, hashCache_ = 0; }
  void AddFutureStorage(std::u16string element) { values_.FutureStorage.push_back(std::move(element)), hashCache_ = 0; }

  bool IsStyle() const { return values_.IsStyle; }
  int32_t Parent() const { return values_.Parent; }
  // Wrap, or an alignment that wraps (justify or distributed).
  bool WrapsText() const;
  // The font list position of FontIndex; 0 when outside a list of fontCount fonts.
  int32_t GetActualFontIndex(int32_t fontCount) const;
  // Copies from the style XF every part that follows it.
  void ApplyParentStyle(const TXFRecord& styleXF);

  // The colours of the XF's borders (sides with a line), fill and font: palette colours set their
  // entry of usedPalette (when inside it); with a dictionary every colour is added to it as its
  // ARGB value in the workbook. Definitions outside their lists are skipped.
  void MarkUsedColors(std::vector<bool>& usedPalette, const TFontRecordList& fonts, IColorContext* workbook,
                      TUsedColorDictionary* usedColors, const TPatternList& fills, const TBorderList& borders) const;

  TColorIndexCache& ColorCache(TXFColorPlace place) { return colorCaches_[size_t(place)]; }

  // The 20-byte body. Without parent positions the parent is written as 0xFFF; hasXFExt sets the
  // bit that tells an XFEXT record follows.
  TBytes GetBiff8Body(IColorContext* workbook, const TBorderList& borders, const TPatternList& fills,
                      const std::vector<int32_t>* parentPositions, bool hasXFExt) const;

  bool Equals(const TXFRecord& other) const { return values_ == other.values_; }
  int32_t GetHashCode() const;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
  int32_t GetId() const override { return Id; }
  // XF records are written only by the XF list, which knows the file layout: internal error.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  // The 23-byte Pocket Excel form; the save context must carry the format tables.
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize() const override { return kXFBodySize + 4; }
  int64_t TotalSizeNoHeaders() const override { return kXFBodySize; }

 private:
  TXFValues values_;
  mutable int32_t hashCache_ = 0;  // 0: not computed
  mutable TColorIndexCache colorCaches_[size_t(TXFColorPlace::Count)];
};

}  // namespace Vexilo
