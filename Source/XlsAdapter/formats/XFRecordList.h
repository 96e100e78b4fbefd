#pragma once
// Cell or style XFs in list order (cells keep positions in the cell-XF list), with an index from
// XF value to a position, so that a format becomes an XF without duplicating an equal one.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/collections/UDictionary.h"
#include "Core/colors/UIColor.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

class IColorContext;
class TBorderList;
class TFontRecordList;
class TPatternList;
class TStyleRecordList;
struct TFormatTables;

// XF records compared by value.
struct TXFValueComparer {
  bool Equals(const TXFRecord* a, const TXFRecord* b) const { return a->Equals(*b); }
  int32_t GetHashCode(const TXFRecord* xf) const { return xf->GetHashCode(); }
};

class TXFRecordList : public TBaseRecordList<TXFRecord> {
 public:
  // True with the position recorded last for an equal XF; false with -1.
  bool FindEqual(const TXFRecord& record, int32_t& index) const;
  void Clear() override;
  // Changes the XF at the position through change, keeping the index right.
  void ChangeItem(int32_t index, const std::function<void(TXFRecord&)>& change);
  // Every XF whose parent is styleXFIndex: with detach its parent becomes 0, else it takes the
  // parts that follow the (changed) style XF.
  void UpdateStyleUsers(int32_t styleXFIndex, const TXFRecord* styleXF, bool detach);

  // Entries 0..count-1: whether an XF of the list uses that palette index.
  std::vector<bool> GetUsedPaletteColors(int32_t count, const TFontRecordList& fonts, const TPatternList& fills,
                                         const TBorderList& borders) const;
  // Puts the colours the XFs use into the palette entries 3..paletteSize-1 that no XF uses, in the
  // order the colours were first met, through setPaletteColor (palette index, colour). Colours that
  // are palette colours already keep their entries and take no other.
  void RemapUsedColors(int32_t paletteSize, const TFontRecordList& fonts, const TPatternList& fills,
                       const TBorderList& borders, IColorContext* workbook,
                       const std::function<void(int32_t, TUIColor)>& setPaletteColor) const;

  // Moves every XF of another workbook's list to the end of this one: font indexes shift by
  // fontOffset font positions (font 0 stays font 0), number formats, borders and fills are found or
  // added in this workbook's tables, parents stay. When a step fails, the XF in hand is freed, the
  // XFs moved before it stay here and the rest stay in the source.
  void AddFromWorkbook(TXFRecordList& source, int32_t fontOffset, const TFormatTables& sourceTables,
                       TFormatTables& targetTables);

  // A list without XFs gets the default cell format, its font becoming font 0 and its "Normal"
  // style created when missing: every workbook has cell XF 0.
  void EnsureDefaultXF(TFormatTables& tables);
  // Adds the "Normal" style on style XF 0 to a style list without it.
  static void EnsureNormalStyle(TStyleRecordList& styles);

  // XF lists are written only together (see SaveXFRecords): internal error.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t RecordsTotalSize() const { return TBaseRecordList::TotalSize(); }

 protected:
  void OnAdd(TXFRecord* record, int32_t index) override;
  void OnDelete(TXFRecord* record, int32_t index) override;

 private:
  // Forgets the position of the XF at index and maps its value to the first other equal entry.
  void Unmap(const TXFRecord* record, int32_t index, int32_t deletedIndex);
  void ShiftPositions(int32_t from, int32_t delta);

  TuDictionary<const TXFRecord*, int32_t, TXFValueComparer> cache_;
};

}  // namespace Vexilo
