/*
 * Converts a zero-based cell range to and from four 16-bit fields, both rows before both columns,
 * and to A1 text. With biff8Limits, Load stretches a range that reaches the BIFF8 edge to the
 * larger grid and Save clamps it back.
 */
#include "XlsAdapter/records/ExcelRange.h"

#include <algorithm>

#include "Core/cells/CellAddress.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/RecordReader.h"

namespace Vexilo {

namespace {
constexpr int32_t kMaxRow = 1048575, kMaxCol = 16383;
constexpr int32_t kBiff8MaxRow = 65535, kBiff8MaxCol = 255;

uint32_t Biff8Row(int32_t row, bool clamp) {
  if (clamp) return uint32_t(std::clamp(row, 0, kBiff8MaxRow));
  if (row < 0 || row > kBiff8MaxRow) RaiseXlsError(XlsErr::TooManyRows, {row + 1, kBiff8MaxRow + 1});
  return uint32_t(row);
}

uint32_t Biff8Col(int32_t col, bool clamp) {
  if (clamp) return uint32_t(std::clamp(col, 0, kBiff8MaxCol));
  if (col < 0 || col > kBiff8MaxCol) RaiseXlsError(XlsErr::TooManyColumns, {col + 1, kBiff8MaxCol + 1});
  return uint32_t(col);
}
}  // namespace

void TExcelRange::Load(std::span<const uint8_t> bytes, bool biff8Limits) {
  TRecordReader reader(bytes);
  R1 = reader.ReadUInt16();
  R2 = reader.ReadUInt16();
  C1 = reader.ReadUInt16();
  C2 = reader.ReadUInt16();
  if (!biff8Limits) return;
  // Rows 0 to 65535 become 0 to 1048575, while a range of row 65535 alone stays as it is because
  // its start is on the edge too.
  if (R2 == kBiff8MaxRow && R1 < kBiff8MaxRow) R2 = kMaxRow;
  if (C2 == kBiff8MaxCol && C1 < kBiff8MaxCol) C2 = kMaxCol;
}

void TExcelRange::Save(bool biff8Limits, std::span<uint8_t> bytes) const {
  // Without biff8Limits, a bound beyond the BIFF8 grid raises an error, by which time the fields
  // before it are already written.
  PutUInt16At(bytes, 0, Biff8Row(R1, biff8Limits));
  PutUInt16At(bytes, 2, Biff8Row(R2, biff8Limits));
  PutUInt16At(bytes, 4, Biff8Col(C1, biff8Limits));
  PutUInt16At(bytes, 6, Biff8Col(C2, biff8Limits));
}

std::u16string TExcelRange::A1Text() const {
  const std::u16string first = ColumnLetters(C1 + 1) + IntToString(R1 + 1);
  return R1 == R2 && C1 == C2 ? first : first + u":" + ColumnLetters(C2 + 1) + IntToString(R2 + 1);
}

}  // namespace Vexilo
