#pragma once
// The argument checks every operation of the workbook object shares, with the engine's messages.

#include <cstdint>
#include <string_view>

namespace Vexilo {

enum class VxlParam : int32_t;
struct TXlsCellRange;
enum class TVxlInsertMode : int32_t;

// VxlErr 6 naming the parameter when maximum < minimum, else VxlErr 5 when value lies outside
// minimum..maximum.
void CheckParameterRange(int32_t value, int32_t minimum, int32_t maximum, VxlParam parameter);
// Whether an object path finds its object by itself, without an object index: by position from the
// top ("\\"), by name ("@") or by shape id ("|") at its start.
bool PathFindsItsObject(std::u16string_view path);
// CheckParameterRange of an object index, unless the path finds its object by itself.
void CheckObjectIndexForPath(int32_t index, int32_t count, std::u16string_view path, VxlParam parameter);
// XlsErr 34 unless 1 <= sheet <= sheetCount.
void CheckSheetIndex(int32_t sheet, int32_t sheetCount);
// VxlErr 3 for a row outside 1..1048576; VxlErr 4 for a column outside 1..16384.
void CheckRow(int32_t row);
void CheckCol(int32_t col);
// The corners of a block operation's block in the order the workbook interface checks them: top
// row, right column, bottom row, left column.
void CheckBlockCorners(const TXlsCellRange& range);
// The platform error of a render engine that lays out pages or draws objects, which this system
// does not have (the one registered for autofit only measures texts).
[[noreturn]] void RaiseNoDrawingRenderEngine();
// The block with its corners in order, 0-based.
TXlsCellRange NormalizedZeroBased(const TXlsCellRange& range);
// A 0-based block as WholeRowsDown (all columns) and WholeColsRight (all rows) take it.
TXlsCellRange WidenedForMode(TXlsCellRange block, TVxlInsertMode mode);

}  // namespace Vexilo
