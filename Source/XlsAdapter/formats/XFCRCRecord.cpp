/*
 * Takes the XF count and checksum out of an XFCRC body and answers saving, measuring or sheet
 * copying with an internal error.
 */
#include "XlsAdapter/formats/XFCRCRecord.h"

#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

// The checksum fills bytes 16 to 19, so a body needs at least 20.
TXFCRCRecord::TXFCRCRecord(int32_t, std::span<const uint8_t> body)
    : Crc(GetUInt32At(body, 16)), Count(GetUInt16At(body, 14)) {}

std::unique_ptr<TBaseRecord> TXFCRCRecord::DoCopyTo(const TSheetInfo*) const { RaiseCoreError(VxlErr::InternalError); }
void TXFCRCRecord::SaveToStream(IDataStream&, TSaveData*, int32_t) const { RaiseCoreError(VxlErr::InternalError); }
int64_t TXFCRCRecord::TotalSize() const { RaiseCoreError(VxlErr::InternalError); }
int64_t TXFCRCRecord::TotalSizeNoHeaders() const { RaiseCoreError(VxlErr::InternalError); }

}  // namespace Vexilo
