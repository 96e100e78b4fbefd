/*
 * Converts a PANE body to integers and back for two stream formats, and keeps the active pane and
 * the frozen split in step with the sheet. Loading ends with the record owned by the sheet
 * window's Pane, in place of one read earlier. The pane tests take a split position below 1 as no
 * split. ArrangeInsert can bring a split down to 0 without touching ActivePane, so FixActivePane
 * belongs after it.
 */
#include "XlsAdapter/sheets/settings/PaneRecord.h"

#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/text/StringUtils.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

// A 9-byte body ends in a single pane byte, a 10-byte body in a 16-bit value; both give the same
// pane while the reserved byte is zero.
TPaneRecord::TPaneRecord(int32_t id, const TBytes& data) : Id(id) {
  TRecordReader body(data);
  X = body.ReadUInt16();
  Y = body.ReadUInt16();
  TopRow = body.ReadUInt16();
  LeftCol = body.ReadUInt16();
  // The active pane is one byte followed by a reserved one; some writers leave the reserved byte out.
  ActivePane = body.Remaining() >= 2 ? body.ReadUInt16() : body.ReadByte();
}

void TPaneRecord::SaveToStream(IDataStream& stream, TSaveData*, int32_t) const {
  // Five 16-bit fields make 10 bytes, which has to agree with TotalSizeNoHeaders; TotalSize adds
  // the 4 header bytes.
  stream.WriteHeader(static_cast<uint16_t>(Id), 10);
  stream.Write16(static_cast<uint16_t>(X));
  stream.Write16(static_cast<uint16_t>(Y));
  stream.WriteRow(TopRow);
  stream.WriteCol(LeftCol);
  stream.Write16(static_cast<uint16_t>(ActivePane));
}

void TPaneRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const {
  // Here the id is one byte with no length after it, and the active pane is written without its
  // reserved byte.
  stream.WriteByte(0x41);
  stream.WriteWord(static_cast<uint16_t>(X));
  stream.WriteWord(static_cast<uint16_t>(Y));
  stream.WriteWord(static_cast<uint16_t>(TopRow));
  stream.WriteWord(static_cast<uint16_t>(LeftCol));
  stream.WriteByte(static_cast<uint8_t>(ActivePane));
}

void TPaneRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TPaneRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    // A damaged file's first column of the right panes past the sheet's last column is read as the last.
    if (record->LeftCol > MaxColumnIndex()) {
      // Columns count from 0 in the record and from 1 in the message, hence the + 1.
      ReportValueMended(u"The first column " + IntToString(record->LeftCol + 1) + u" of the right panes was read as " +
                            IntToString(MaxColumnIndex() + 1) + u", the sheet's last.",
                        IntToString(record->LeftCol + 1));
      record->LeftCol = MaxColumnIndex();
    }
    host.Window().Pane = std::move(record);
  });
}

int32_t TPaneRecord::DefaultActivePane() const {
  if (Y > 0 && X > 0) return 0;
  if (Y > 0) return 2;
  if (X > 0) return 1;
  return 3;
}

bool TPaneRecord::PaneExists(int32_t pane) const {
  if (Y < 1 && X < 1) return pane == 3;
  if (Y < 1) return pane == 3 || pane == 1;
  if (X < 1) return pane == 3 || pane == 2;
  return true;
}

// At most one branch runs, and its result is a pane the splits provide: pane 0 with X = 0 becomes
// 2 when Y = 5, but 3 when Y = 0. Pane 3 exists under all splits, so it is the last resort.
void TPaneRecord::FixActivePane() {
  if (ActivePane == 0 && X <= 0) ActivePane = Y > 0 ? 2 : 3;
  else if (ActivePane == 0 && Y <= 0) ActivePane = 1;
  else if (ActivePane == 1 && X <= 0) ActivePane = 3;
  else if (ActivePane == 2 && Y <= 0) ActivePane = 3;
}

void TPaneRecord::ArrangeInsert(const TXlsCellRange& range, int32_t rowCount, bool frozen, int32_t colCount) {
  if (!frozen) return;
  // Only a range spanning the full width moves the split, and only when it starts above it; an
  // insert at row Y itself leaves Y alone.
  if (rowCount != 0 && range.Left <= 0 && range.Right >= MaxColumnIndex() && range.Top < Y) {
    // The product is taken in 64 bits so that a large count cannot overflow before the clamp. With
    // Y = 5, deleting rows 2 to 3 gives 5 - 2 = 3; deleting rows 3 to 9 gives -2, raised to 3.
    const int64_t moved = int64_t(Y) + int64_t(rowCount) * range.RowCount();
    Y = TopRow = static_cast<int32_t>(std::clamp<int64_t>(moved, range.Top, MaxRowIndex() + 1));
  }
  if (colCount != 0 && range.Top <= 0 && range.Bottom >= MaxRowIndex() && range.Left < X) {
    const int64_t moved = int64_t(X) + int64_t(colCount) * range.ColCount();
    X = LeftCol = static_cast<int32_t>(std::clamp<int64_t>(moved, range.Left, MaxColumnIndex() + 1));
  }
}

}  // namespace Vexilo
