/*
 * Reads an Excel 95 object's kind and cell corners from the body, whose length the constructor
 * checks once so that the getters can use fixed offsets.
 */
#include "XlsAdapter/biff/MsObj95.h"

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

namespace {
constexpr size_t kObjFieldsSize = 26;
constexpr size_t kCornersAt = 10;
}  // namespace

TMsObj95::TMsObj95(TBytes body) : TxBaseRecord(kMsObj95RecordId, std::move(body)) {
  if (Data.size() < kObjFieldsSize) RaiseFileValueError(u"the OBJ record is too short for its kind and corners");
}

int32_t TMsObj95::GetKind() const {
  const int32_t kind = GetUInt16At(Data, 4);
  return (kind <= 9 || (kind >= 11 && kind <= 20)) ? kind : -1;
}

TClientAnchor TMsObj95::GetAnchor() const {
  const uint8_t flags = Data[8] & 0x06;
  const int32_t anchorType = flags == 0x06 ? 0 : flags == 0x04 ? 2 : 3;
  int32_t corner[8];
  // Eight words from byte 10 end at byte 26, the least size the constructor accepts.
  for (size_t i = 0; i < 8; ++i) corner[i] = GetUInt16At(Data, kCornersAt + 2 * i);
  // Stored: column, offset, row, offset for each corner.
  return TClientAnchor::FromCells(anchorType, corner[2] + 1, corner[3], corner[0] + 1, corner[1], corner[6] + 1,
                                  corner[7], corner[4] + 1, corner[5]);
}

}  // namespace Vexilo
