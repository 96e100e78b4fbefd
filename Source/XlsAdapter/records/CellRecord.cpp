/*
 * Writes the head of a Pocket Excel cell (kind, row, a one-byte column, an XF passed through
 * ValidXF), then leaves the body to the record's SaveToPxl.
 */
#include "XlsAdapter/records/CellRecord.h"

#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"

namespace Vexilo {

void TCellRecord::SaveToPxlCell(TPxlStream& stream, TPxlSaveData* saveData, int32_t row, int32_t col, int32_t xf) const {
  stream.WriteByte(uint8_t(GetPxlId()));
  stream.WriteWord(uint16_t(row));
  stream.WriteByte(uint8_t(col));
  stream.WriteWord(uint16_t(TPxlSaveData::ValidXF(saveData, xf)));
  SaveToPxl(stream, saveData);
}

}  // namespace Vexilo
