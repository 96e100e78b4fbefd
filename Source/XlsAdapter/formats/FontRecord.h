#pragma once
// A FONT record (0x0031): one font of the workbook's font list. The properties live in fields; the
// body is built only when the font is written.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Core/colors/ExcelColor.h"
#include "Core/cells/VxlFont.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class IColorContext;
class TFontRecordList;

constexpr int32_t kFontRecordId = 0x0031;

class TFontRecord : public TBaseRecord {
 public:
  // From a FONT body; with a code page (BIFF5) the name is bytes in that code page, with 0 a BIFF8
  // string with an 8-bit count. A body shorter than 15 bytes is a range error.
  TFontRecord(int32_t id, std::span<const uint8_t> body, int32_t codePage = 0);
  TFontRecord(int32_t id, TBytes body) : TFontRecord(id, std::span<const uint8_t>(body)) {}
  TFontRecord(const TFontRecord&) = default;  // every field, the colour cache included
  static std::unique_ptr<TFontRecord> CreateFromFont(const TVxlFont& font) { return CreateFromFontEx(font, true); }
  static std::unique_ptr<TFontRecord> CreateFromFontEx(const TVxlFont& font, bool shareable);

  std::u16string Name;
  int32_t Height = 0;  // twips
  TExcelColor Color;
  TVxlFontStyles Style = TVxlFontStyles::None;
  TVxlUnderline Underline = TVxlUnderline::None;
  uint8_t Family = 0;
  uint8_t CharSet = 0;
  TFontScheme Scheme = TFontScheme::None;  // Open XML only: not stored in FONT
  uint8_t LegacyBit = 0;                   // bit 0 of the option flags, written back as read
  uint8_t Reserved = 0;                    // byte 13, written back as read
  // The weight the FONT record was read with (100..1000; 0 for a font made otherwise): from 600 on
  // (semi-bold) the font is bold, and the weight is written back while it agrees with the style.
  uint16_t Weight = 0;
  bool Shareable = true;                   // the list's lookup may hand this font out again

  TVxlFont GetFont() const;
  // Change one field and drop the list's lookup index.
  void SetColor(TFontRecordList& list, const TExcelColor& color);
  void SetScheme(TFontRecordList& list, TFontScheme scheme);
  // The palette index last computed (or read) for the colour.
  TColorIndexCache& ColorCache() const { return colorCache_; }
  // The FONT body; colours are matched against the workbook's palette (nullptr: the default one).
  TBytes BuildBody(IColorContext* workbook) const;

  // Name, height, colour, style, underline, family, character set and scheme.
  bool Equals(const TFontRecord& other) const;
  int32_t GetHashCode() const;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
  int32_t GetId() const override { return kFontRecordId; }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  // Id byte 0x31, the fixed part of the body with the nearest palette entry as colour, the name.
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize() const override { return TotalSizeNoHeaders() + 4; }
  int64_t TotalSizeNoHeaders() const override { return 14 + 2 + 2 * int64_t(Name.size()); }

 private:
  TFontRecord() = default;
  mutable TColorIndexCache colorCache_;
};

}  // namespace Vexilo
