#pragma once
// The workbook's fonts in file order. Formats and rich-text runs refer to fonts by font index, in
// which index 4 does not exist: position p has index p below 4 and p + 1 from 4 on.

#include <cstdint>
#include <memory>
#include <optional>

#include "Core/collections/UDictionary.h"
#include "Core/cells/VxlFont.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

class TSheetInfo;

class TFontRecordList : public TBaseRecordList<TFontRecord> {
 public:
  static int32_t PositionToIndex(int32_t position) { return position < 4 ? position : position + 1; }
  // -1 for index 4 and negative indexes.
  static int32_t IndexToPosition(int32_t index) { return index < 0 || index == 4 ? -1 : index < 4 ? index : index - 1; }

  // The font index of an equal shareable font, else of a new font appended for it.
  int32_t AddFont(const TVxlFont& font);
  // Appends the record; its font index.
  int32_t AddRecord(std::unique_ptr<TFontRecord> record);
  // Index 4, negative indexes and indexes beyond the list give font 0 (range error when empty).
  TVxlFont GetFont(int32_t fontIndex) const { return GetFontRecord(fontIndex)->GetFont(); }
  TFontRecord* GetFontRecord(int32_t fontIndex) const;
  // Replaces the font at the index, keeping its shareable flag; index 4 and outside indexes are ignored.
  void SetFont(int32_t fontIndex, const TVxlFont& font);
  // Moves every font of the other list here: its font 0 replaces ours, the others are appended.
  void TakeFonts(TFontRecordList& other);

  void BuildIndex();
  void DropIndex() { index_.reset(); }
  bool HasIndex() const { return index_.has_value(); }

 protected:
  void OnAdd(TFontRecord* record, int32_t position) override;
  void OnDelete(TFontRecord* record, int32_t position) override;

 private:
  struct TIndex {
    explicit TIndex(int32_t capacity) : Fonts(capacity) {}
    TuDictionary<TVxlFont, int32_t> Fonts;  // font to the lowest font index holding it
  };
  std::optional<TIndex> index_;
};

// A copy into another workbook (the sheet info gives both workbooks' fonts): the font index at the
// offset becomes the destination's index of that font (added when missing); nothing without both
// font lists, with one list for both, or when the bytes end before the index.
void CopyFontIndex(TBytes& data, size_t offset, const TSheetInfo* sheetInfo);

}  // namespace Vexilo
