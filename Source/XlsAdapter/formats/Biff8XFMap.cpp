/*
 * Splits the file's single XF sequence into the style and cell lists and afterwards translates
 * file indexes into list positions. AddXF has to receive the XFs in file order, because an entry's
 * place in positions_ is the file index that the lookups take.
 */
#include "XlsAdapter/formats/Biff8XFMap.h"

#include "XlsAdapter/formats/XFRecordList.h"

namespace Vexilo {

std::unique_ptr<TXFRecord> TBiff8XFMap::ReadXF(int32_t id, std::span<const uint8_t> body) const {
  if (!fills_ || !borders_) return nullptr;
  return std::make_unique<TXFRecord>(id, body, this, *fills_, *borders_);
}

void TBiff8XFMap::AddXF(std::unique_ptr<TXFRecord> record) {
  TXFRecordList& list = record->IsStyle() ? styleXFs_ : cellXFs_;
  // The count is taken before the record is added, so it is the position the record is about to
  // get.
  positions_.push_back({list.Count(), &list, record->IsStyle()});
  list.Add(std::move(record));
}

int32_t TBiff8XFMap::GetXF(int32_t fileIndex, bool& isStyle) const {
  isStyle = false;
  if (fileIndex < 0 || size_t(fileIndex) >= positions_.size()) return 0;
  isStyle = positions_[size_t(fileIndex)].IsStyle;
  return positions_[size_t(fileIndex)].Index;
}

int32_t TBiff8XFMap::GetCellXF(int32_t fileIndex) const {
  bool isStyle = false;
  const int32_t position = GetXF(fileIndex, isStyle);
  return fileIndex == 0 || isStyle ? 0 : position;
}

int32_t TBiff8XFMap::GetStyleXF(int32_t fileIndex) const {
  bool isStyle = false;
  const int32_t position = GetXF(fileIndex, isStyle);
  return isStyle ? position : 0;
}

int32_t TBiff8XFMap::Count() const { return styleXFs_.Count() + cellXFs_.Count(); }

}  // namespace Vexilo
