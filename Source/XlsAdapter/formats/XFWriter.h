#pragma once
// Writes the XF records of a workbook in the fixed layout of binary files: style XF 0, the fourteen
// outline styles (RowLevel_1, ColLevel_1, ... ColLevel_7) at 1..14, the default cell XF at 15, the
// other style XFs, then the other cell XFs. Fills the save data's style-XF positions.

#include <cstdint>
#include <functional>
#include <string_view>

namespace Vexilo {

class IDataStream;
class TBorderList;
class TPatternList;
class TSaveData;
class TXFRecordList;

// The style XF of the style with the name, -1 when there is none.
using TFindStyleXF = std::function<int32_t(std::u16string_view name)>;

struct TXFTables {
  TXFRecordList& StyleXFs;
  TXFRecordList& CellXFs;
  const TBorderList& Borders;
  const TPatternList& Fills;
  TFindStyleXF FindStyleXF;
};

// XlsErr 72 above 4000 XFs (before anything is written); XlsErr 4 when two outline styles share a
// style XF. Returns the checksum over the bodies written.
uint32_t SaveXFRecords(IDataStream& stream, TSaveData& saveData, const TXFTables& tables);
int64_t XFRecordsTotalSize(const TXFTables& tables);
// The name of outline style file position i (1..14).
std::u16string OutlineStyleName(int32_t i);

}  // namespace Vexilo
