/*
 * Writes the header, then the body through the raw call so that it stays unencrypted, then any
 * CONTINUE records.
 */
#include "XlsAdapter/biff/InterfaceHdrRecord.h"

#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

void TInterfaceHdrRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const {
  stream.WriteHeader(uint16_t(Id), uint16_t(Data.size()));
  stream.WriteRawMem(Data, DataSize());
  if (Continue) Continue->SaveToStream(stream, saveData, arg);
}

}  // namespace Vexilo
