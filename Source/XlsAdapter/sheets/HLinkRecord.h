#pragma once
// HLINK: a hyperlink over a block of cells. The body holds a range and a standard hyperlink object
// (class id, version, flags, then display name, frame, moniker and location, each when its flag is
// set); it is parsed into a link type and four texts and built again from them when written. A
// moniker of another kind (composite, item) cannot be told apart from what follows it, so such a
// link keeps its object's bytes as read and writes them back until its properties are changed.
// HLINKTOOLTIP, right after it, is the link's screen tip.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/cells/XlsCellRange.h"
#include "Core/graphics/HyperLink.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

constexpr int32_t kHLinkRecordId = 0x01B8;
constexpr int32_t kScreenTipRecordId = 0x0800;

class TScreenTipRecord final : public TBaseRecord {
 public:
  explicit TScreenTipRecord(std::u16string text) : Text(std::move(text)) {}
  // An HLINKTOOLTIP body: its own id, the range, the text up to a zero character.
  TScreenTipRecord(int32_t id, const TBytes& body);

  std::u16string Text;
  int32_t FirstRow = 0, LastRow = 0, FirstCol = 0, LastCol = 0;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TScreenTipRecord>(*this); }
  int32_t GetId() const override { return kScreenTipRecordId; }
  // At most 255 characters; an empty text writes nothing.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
  // A tooltip follows its HLINK, which takes it; one anywhere else is a damaged file.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

class THLinkRecord final : public TBaseRecord {
 public:
  THLinkRecord(int32_t id, const TBytes& body);
  THLinkRecord(const THLinkRecord& other);
  static std::unique_ptr<THLinkRecord> CreateForRange(const TXlsCellRange& range, const THyperLink& link);

  THyperLinkType LinkType = THyperLinkType::hl_URL;
  std::u16string Description, TargetFrame, TextMark, Text;
  int32_t FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
  std::unique_ptr<TScreenTipRecord> Tooltip;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<THLinkRecord>(*this); }
  int32_t GetId() const override { return kHLinkRecordId; }
  // HLINK (XlsErr 49/50 for a range beyond the file's limits, 77 for an unknown link type), then
  // the tooltip over the link's range.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
  // Joins the sheet's links, with the HLINKTOOLTIP that follows it.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  // By first row, then first column.
  int CompareTo(const TBaseRecord& other) const override;

  void GetProperties(THyperLink& link) const;
  // Takes the link's type and texts (all texts empty: a cleared URL link) and its hint as the tooltip.
  void SetProperties(const THyperLink& link);
  TXlsCellRange GetCellRange() const { return TXlsCellRange::Create(FirstRow, FirstCol, LastRow, LastCol); }
  void SetCellRange(const TXlsCellRange& range);
  // The hyperlink object without the range: what a shape stores.
  TBytes GetLinkData() const;
  void Offset(int32_t rows, int32_t cols);
  // True while the link writes back the object it was read with.
  bool KeepsReadObject() const { return !keptObject_.empty(); }

 private:
  void ReadObject(const TBytes& body);
  TBytes keptObject_;  // the object as read, when its moniker is of a kind not parsed
};

}  // namespace Vexilo
