#pragma once
// Rows, columns and offsets against the limits of binary files (rows 0..65535, columns 0..255).
// The engine's last row and column stand for "to the end" and travel as 65535 and 255.

#include <cstdint>

namespace Vexilo {

int32_t ExpandBiff8MaxRow(int32_t row);
int32_t ExpandBiff8MaxCol(int32_t col);
// XlsErr 49 / 50 for a row or column the file cannot hold.
int32_t ShrinkMaxRowToBiff8(int32_t row);
int32_t ShrinkMaxColToBiff8(int32_t col);
void CheckBiff8Row(int32_t row);
void CheckBiff8Col(int32_t col);
// A signed offset as 16 or 8 bits: -32768..32766 and -128..126.
int16_t CheckBiff8RowOffset(int32_t offset);
int8_t CheckBiff8ColOffset(int32_t offset);

}  // namespace Vexilo
