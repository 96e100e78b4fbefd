#pragma once
// Writes the XF records of a workbook in the fixed layout of binary files: style XF 0, the fourteen
// outline styles (RowLevel_1, ColLevel_1, ... ColLevel_7) at 1..14, the default cell XF at 15, the
// other style XFs, then the other cell XFs; then, when any XF needs one, the XFCRC record and the
// XFEXT records. Fills the save data's style-XF positions.

#include <cstdint>
#include <string>

namespace Vexilo {

class IDataStream;
class TSaveData;
struct TFormatTables;

// XlsErr 72 above 4000 XFs (before anything is written); XlsErr 4 when two outline styles share a
// style XF. Returns the checksum over the XF bodies written.
uint32_t SaveXFRecords(IDataStream& stream, TSaveData& saveData, const TFormatTables& tables);
int64_t XFRecordsTotalSize(const TFormatTables& tables);
// The name of outline style file position i (1..14).
std::u16string OutlineStyleName(int32_t i);

}  // namespace Vexilo
