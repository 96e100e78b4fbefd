/*
 * Reads, writes and edits the cell comments of a sheet, held in maps by row and then by column,
 * each with a pointer to its box in the drawing. Insertions, deletions, moves and clearing all go
 * through Replace, which rebuilds the maps from a rule giving each comment its new cell or
 * dropping it. These edits change only Row and Col of a comment; its box follows when GetAnchor
 * runs, for the whole list through FixRows. That works from an anchor saved relative to the cell,
 * so SaveAnchor must have run while box and cell still matched.
 */
#include "XlsAdapter/sheets/NoteRecord.h"

#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

bool CellInsideBlock(int32_t row, int32_t col, const TXlsCellRange& block) {
  return block.ContainsRow(row) && block.ContainsCol(col);
}

// Dropping a record does not take its box out of the drawing, so the methods here that discard a
// placed comment call this first; otherwise the box would stay behind without a comment.
void RemoveBox(const TNoteRecord& note) {
  if (note.Shape) note.Shape->RemoveFromDrawing();
}

// The anchor with its rows and columns moved by the offsets.
TClientAnchor Shifted(TClientAnchor anchor, int32_t rows, int32_t cols) {
  anchor.Row1 += rows, anchor.Row2 += rows;
  anchor.Col1 += cols, anchor.Col2 += cols;
  return anchor;
}
}  // namespace

// ---- TNoteRecord

TNoteRecord::TNoteRecord(int32_t, const TBytes& body) {
  // The fields come in the order SaveToStream writes them; the zero byte it puts after the author
  // is not read.
  TRecordReader reader(body);
  Row = reader.ReadUInt16();
  Col = reader.ReadUInt16();
  Options = reader.ReadUInt16();
  ObjectId = reader.ReadUInt16();
  Author = reader.ReadString(2);
}

TNoteRecord::TNoteRecord(std::u16string author, uint16_t options, uint16_t objectId)
    : Options(options), ObjectId(objectId), Author(std::move(author)) {}

std::unique_ptr<TBaseRecord> TNoteRecord::DoCopyTo(const TSheetInfo*) const {
  auto copy = std::make_unique<TNoteRecord>(*this);
  // The object id belongs to the source's drawing, so the copy starts without one. Shape is still
  // the source's box here, and the caller has to replace it.
  copy->ObjectId = 0;
  return copy;
}

std::u16string TNoteRecord::GetAuthorForSave() const {
  // An empty author is written as "a" and a long one is cut to the limit. Size, saving and
  // CollectAuthors all use this form, so they agree on the name.
  return Author.empty() ? u"a" : Author.substr(0, size_t(MaxCommentAuthorLength()));
}

int64_t TNoteRecord::TotalSizeNoHeaders() const {
  // Four 2-byte fields, the author string and the closing zero byte: a string of 4 bytes gives 13.
  // SaveToStream puts this number in the header, so it must match what is written after it.
  return 8 + int64_t(Biff8StringBytes(GetAuthorForSave()).size()) + 1;
}

void TNoteRecord::SaveToStream(IDataStream& stream, TSaveData*, int32_t) const {
  const std::vector<uint8_t> author = Biff8StringBytes(GetAuthorForSave());
  stream.WriteHeader(kNoteRecordId, uint16_t(TotalSizeNoHeaders()));
  stream.WriteRow(Row);
  stream.WriteCol(Col);
  stream.Write16(Options);
  stream.Write16(ObjectId);
  stream.WriteMem(author, int64_t(author.size()));
  const uint8_t zero = 0;
  stream.Write(&zero, 1);
}

void TNoteRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  auto* target = dynamic_cast<TSheet*>(&sheet);
  if (!target) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  // Copied out before TakeRecord takes this record away from self.
  const int32_t row = Row, col = Col;
  target->Notes.Add(row, col, TakeRecord<TNoteRecord>(self));
}

void TNoteRecord::SaveAnchor() {
  TClientAnchor anchor;
  // Stored as offsets from the cell: a box with Row1 9 and Col1 4 on the comment at row 9, column
  // 2 is saved as 0 and 2. Without a box or a cell anchor the earlier value stays.
  if (Shape && Shape->GetCellAnchor(anchor)) SavedAnchor = Shifted(anchor, -Row, -Col);
}

// Not a plain getter: with a saved anchor it also moves the box to its offsets from the present
// cell. If the saved Row1 is 0 and the comment has gone from row 9 to row 12, the box is set to
// row 12, still as many rows high as before.
TClientAnchor TNoteRecord::GetAnchor() {
  TClientAnchor anchor;
  if (!Shape || !Shape->GetCellAnchor(anchor)) return TClientAnchor::InitDefault();
  if (SavedAnchor.IsNull()) return anchor;
  anchor = Shifted(SavedAnchor, Row, Col);
  Shape->SetCellAnchor(anchor);
  return anchor;
}

// ---- TNoteAuthorList

void TNoteAuthorList::Add(const std::u16string& name) {
  // The index is the count before the name is appended, and a repeated name changes nothing: Ann,
  // Bob, Ann gives Ann 0 and Bob 1.
  if (index_.emplace(name, Count()).second) authors_.push_back(name);
}

int32_t TNoteAuthorList::IndexOfAuthor(const std::u16string& name) const {
  const auto found = index_.find(name);
  if (found == index_.end()) throw ERangeError(u"Key not found");
  return found->second;
}

// ---- TNoteList

int32_t TNoteList::Count() const {
  int32_t count = 0;
  for (const auto& [row, notes] : rows_) count += int32_t(notes.size());
  return count;
}

TNoteRecord& TNoteList::Add(int32_t row, int32_t col, std::unique_ptr<TNoteRecord> note) {
  // Row and Col are overwritten so that the record agrees with the keys it is filed under;
  // SaveToStream writes the record's own values.
  note->Row = row, note->Col = col;
  auto& placed = rows_[row][col];
  if (placed) RemoveBox(*placed);
  placed = std::move(note);
  return *placed;
}

TNoteRecord& TNoteList::AddWithBox(int32_t row, int32_t col, const TRichString& text, std::u16string author,
                                   ICommentShapeSource& boxes, TDrawingGroup* group) {
  // Where a spreadsheet puts a new comment's box: from the next column but one and the row above
  // the cell, a little way into them, two columns wide and four rows high.
  TClientAnchor box = TClientAnchor::InitDefault();
  // For row 9, column 2 this gives Row1 9, Row2 13, Col1 4 and Col2 6. In row 0 there is no row
  // above, so Row1 becomes 1.
  box.Col1 = col + 2, box.Dx1 = 15, box.Row1 = std::max(row, 1), box.Dy1 = 10;
  box.Col2 = col + 4, box.Dx2 = 15, box.Row2 = box.Row1 + 4, box.Dy2 = 4;
  auto note = std::make_unique<TNoteRecord>(std::move(author));
  note->Shape = boxes.NewBox(group, box);
  // NewBox may yield no box; the comment is then added all the same, without text.
  if (note->Shape) {
    note->ObjectId = uint16_t(note->Shape->ObjectId());
    note->Shape->SetText(text);
    note->Shape->MarkAsComment();
  }
  TNoteRecord& added = Add(row, col, std::move(note));
  // Has to come after Add, which sets the Row and Col that the offsets are taken from.
  added.SaveAnchor();
  return added;
}

TNoteRecord* TNoteList::Find(int32_t row, int32_t col) const {
  const auto r = rows_.find(row);
  if (r == rows_.end()) return nullptr;
  const auto c = r->second.find(col);
  return c == r->second.end() ? nullptr : c->second.get();
}

void TNoteList::Delete(int32_t row, int32_t col) {
  const auto r = rows_.find(row);
  if (r == rows_.end()) return;
  if (const auto c = r->second.find(col); c != r->second.end()) RemoveBox(*c->second);
  r->second.erase(col);
  // A row that loses its last comment goes too, so no empty rows build up in the map.
  if (r->second.empty()) rows_.erase(r);
}

bool TNoteList::DeleteByBox(const ICommentShape* box) {
  for (auto& [row, notes] : rows_)
    for (auto& [col, note] : notes)
      if (box && note->Shape == box) {
        // Delete destroys the node being visited, so the loops must be left at once. A null box
        // matches nothing, although comments without a box hold a null Shape.
        Delete(row, col);
        return true;
      }
  return false;
}

// The pointers come in column order and stay owned by the list; they are good only until the
// comment is deleted or replaced.
std::vector<TNoteRecord*> TNoteList::GetRow(int32_t row) const {
  std::vector<TNoteRecord*> notes;
  if (const auto r = rows_.find(row); r != rows_.end())
    for (const auto& [col, note] : r->second) notes.push_back(note.get());
  return notes;
}

void TNoteList::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  for (const auto& [row, notes] : rows_)
    for (const auto& [col, note] : notes) note->SaveToStream(stream, saveData, 0);
}

int64_t TNoteList::TotalSize() const {
  int64_t size = 0;
  for (const auto& [row, notes] : rows_)
    for (const auto& [col, note] : notes) size += note->TotalSize();
  return size;
}

// A comment already in a target cell gives way. The copies still point at the boxes of the other
// list, so FixDwgIds with afterLoad false has to follow before anything here removes or moves a
// box, or the source's box would be changed.
void TNoteList::CopyFrom(const TNoteList& other, const TSheetInfo* sheetInfo) {
  for (const auto& [row, notes] : other.rows_)
    for (const auto& [col, note] : notes)
      Add(row, col, std::unique_ptr<TNoteRecord>(static_cast<TNoteRecord*>(note->DoCopyTo(sheetInfo).release())));
}

TNoteAuthorList TNoteList::CollectAuthors() const {
  TNoteAuthorList authors;
  // Collected in the form that is saved, so IndexOfAuthor has to be asked with GetAuthorForSave,
  // not with Author.
  for (const auto& [row, notes] : rows_)
    for (const auto& [col, note] : notes) authors.Add(note->GetAuthorForSave());
  return authors;
}

void TNoteList::FixDwgIds(ICommentShapeSource& drawing, bool afterLoad) {
  for (auto& [row, notes] : rows_)
    for (auto& [col, note] : notes) {
      // After loading, the id read from the file finds the box. After copying, Shape still names
      // the source's box, and the drawing is asked for its own copy of it.
      note->Shape = afterLoad ? drawing.FindByObjectId(note->ObjectId) : (note->Shape ? drawing.CopyOf(note->Shape) : nullptr);
      // The id follows from the box just found, so this must come after Shape is replaced; a
      // comment without a box gets 0.
      if (!afterLoad) note->ObjectId = note->Shape ? uint16_t(note->Shape->ObjectId()) : 0;
      if (!note->Shape) continue;
      note->SaveAnchor();
      note->Shape->MarkAsComment();
    }
}

void TNoteList::FixRows() {
  // Called for its side effect of placing the box; the returned anchor is not needed.
  for (auto& [row, notes] : rows_)
    for (auto& [col, note] : notes) note->GetAnchor();
}

namespace {
using TNoteRow = std::map<int32_t, std::unique_ptr<TNoteRecord>>;
using TNoteRows = std::map<int32_t, TNoteRow>;

// Puts a comment (its node, keyed by its column) into its row; a comment already there gives way,
// its box with it.
void PutNote(TNoteRows& rows, int32_t row, TNoteRow::node_type node) {
  // When the column is taken, insert hands the node back unused. The old comment's box is removed
  // before its record is overwritten, since the pointer to it is lost then.
  auto placed = rows[row].insert(std::move(node));
  if (placed.inserted) return;
  RemoveBox(*placed.position->second);
  placed.position->second = std::move(placed.node.mapped());
}
}  // namespace

template <class TPlace>
void TNoteList::Replace(TPlace place) {
  // The comments move as the nodes they are held in; a row whose comments all go to one row in
  // their own columns moves whole. So shifting the rows of many comments allocates nothing.
  TNoteRows placed;
  // The whole row is decided before any of it moves, with one call of place per comment. The
  // results go into a separate map, so a moved comment cannot meet one that has not been visited
  // yet.
  std::vector<std::pair<int32_t, int32_t>> places;  // per comment of a row: its new cell, row -1 when it goes
  for (auto rowAt = rows_.begin(); rowAt != rows_.end();) {
    const int32_t row = rowAt->first;
    places.clear();
    bool whole = true;
    for (auto& [col, note] : rowAt->second) {
      int32_t newRow = row, newCol = col;
      // A comment goes when place returns false or when its new cell is outside the sheet.
      const bool keep = place(newRow, newCol) && newRow >= 0 && newRow <= MaxRowIndex() && newCol >= 0 &&
                        newCol <= MaxColumnIndex();
      // Comments in columns 1 and 3 that both go to row 8 and keep their columns let the row move
      // whole; one dropped or sent to another row or column makes it go piece by piece.
      whole = whole && keep && newCol == col && (places.empty() || places.back().first == newRow);
      places.emplace_back(keep ? newRow : -1, newCol);
    }
    // The iterator steps on before the extraction, which would otherwise leave it pointing at a
    // node no longer in the map.
    TNoteRows::node_type rowNode = rows_.extract(rowAt++);
    TNoteRow& notes = rowNode.mapped();
    if (whole && !places.empty()) {
      const int32_t target = places.front().first;
      for (auto& [col, note] : notes) note->Row = target;
      rowNode.key() = target;
      auto moved = placed.insert(std::move(rowNode));
      if (moved.inserted) continue;
      // Another row already landed there: its comments take their places one by one.
      TNoteRow& rest = moved.node.mapped();
      while (!rest.empty()) PutNote(placed, target, rest.extract(rest.begin()));
      continue;
    }
    size_t i = 0;
    // Entry i of places belongs to the i-th comment because both follow column order; i is counted
    // in the loop header so that dropped comments count too.
    for (auto at = notes.begin(); at != notes.end(); ++i) {
      TNoteRow::node_type node = notes.extract(at++);
      const auto [newRow, newCol] = places[i];
      if (newRow < 0) {
        RemoveBox(*node.mapped());
        continue;
      }
      node.key() = newCol;
      node.mapped()->Row = newRow, node.mapped()->Col = newCol;
      PutNote(placed, newRow, std::move(node));
    }
  }
  rows_ = std::move(placed);
}

std::vector<TNoteRecord*> TNoteList::InsertRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                                 int32_t insertMode, int32_t rowCount, int32_t colCount,
                                                 int32_t copyMode, ICommentShapeSource* boxes, TSheetInfo* sheetInfo) {
  std::vector<TNoteRecord*> copied;
  // These two modes insert nothing, so no comment moves and none is copied.
  if (insertMode == 0 || insertMode == 1) return copied;
  const TXlsCellRange block = sourceRange.OffsetToForInsertMode(destRow, destCol, insertMode);
  // Size of the gap in 64 bits, so that a large count cannot overflow: 3 copies of a 2-row source
  // open 6 rows. Negative counts act as 0.
  const int64_t rows = int64_t(std::max(rowCount, 0)) * block.RowCount();
  const int64_t cols = int64_t(std::max(colCount, 0)) * block.ColCount();
  // The copies are made from the comments as they stand before the insertion, and put in place after it.
  std::vector<std::unique_ptr<TNoteRecord>> copies;
  const int32_t times = copyMode == 2 ? 0 : rows > 0 ? rowCount : cols > 0 ? colCount : 0;
  for (int32_t k = 0; k < times; ++k)
    for (const auto& [row, notes] : rows_) {
      if (!sourceRange.ContainsRow(row)) continue;
      for (const auto& [col, note] : notes) {
        if (!sourceRange.ContainsCol(col)) continue;
        // Copy k lands k blocks further on: with source rows 2 to 3, block.Top 10 and 3 copies, a
        // comment in row 3 goes to rows 11, 13 and 15.
        const int64_t toRow = int64_t(block.Top) + (rows > 0 ? int64_t(k) * block.RowCount() : 0) + (row - sourceRange.Top);
        const int64_t toCol = int64_t(block.Left) + (cols > 0 ? int64_t(k) * block.ColCount() : 0) + (col - sourceRange.Left);
        // Checked before CopyBox, so a copy that falls off the sheet leaves no box in the drawing.
        if (toRow > MaxRowIndex() || toCol > MaxColumnIndex()) continue;
        std::unique_ptr<TNoteRecord> copy(static_cast<TNoteRecord*>(note->DoCopyTo(sheetInfo).release()));
        copy->Row = int32_t(toRow), copy->Col = int32_t(toCol);
        // Replaces the pointer to the source's box that came with the copied record. The saved
        // anchor that came with it still fits, being relative to the cell.
        copy->Shape = boxes && note->Shape && sheetInfo
                          ? boxes->CopyBox(note->Shape, int32_t(toRow) - row, int32_t(toCol) - col, *sheetInfo)
                          : nullptr;
        if (copy->Shape) copy->ObjectId = uint16_t(copy->Shape->ObjectId());
        copies.push_back(std::move(copy));
      }
    }
  Replace([&](int32_t& row, int32_t& col) {
    // Only comments in the block's columns, at or below its top, move down: with 6 rows inserted
    // at 10, row 12 becomes 18. One pushed past the last row is dropped with its box.
    if (rows > 0 && block.ContainsCol(col) && row >= block.Top) {
      if (row + rows > MaxRowIndex()) return false;
      row += int32_t(rows);
    }
    if (cols > 0 && block.ContainsRow(row) && col >= block.Left) {
      if (col + cols > MaxColumnIndex()) return false;
      col += int32_t(cols);
    }
    return true;
  });
  // Added only now, so that the shift above does not move the copies out of the gap it opened.
  for (std::unique_ptr<TNoteRecord>& copy : copies) {
    const int32_t row = copy->Row, col = copy->Col;
    copied.push_back(&Add(row, col, std::move(copy)));
  }
  return copied;
}

void TNoteList::DeleteRange(const TXlsCellRange& block, int32_t rowShift, int32_t colShift) {
  Replace([&](int32_t& row, int32_t& col) {
    if (CellInsideBlock(row, col, block)) return false;
    // The shift arguments only switch the direction on; the distance is the block's own size. With
    // rows 4 to 6 deleted, a comment in row 9 goes to row 6.
    if (rowShift > 0 && block.ContainsCol(col) && row > block.Bottom) row -= block.RowCount();
    if (colShift > 0 && block.ContainsRow(row) && col > block.Right) col -= block.ColCount();
    return true;
  });
}

void TNoteList::MoveRange(const TXlsCellRange& block, int32_t newRow, int32_t newCol) {
  const TXlsCellRange destination = block.OffsetTo(newRow, newCol);
  Replace([&](int32_t& row, int32_t& col) {
    // The source is tested before the destination, which matters when they overlap. Moving rows 2
    // to 4 to row 3 takes a comment in row 3 to row 4, while one in row 5, covered but not moved,
    // is dropped.
    if (CellInsideBlock(row, col, block)) {
      row += newRow - block.Top, col += newCol - block.Left;
      return true;
    }
    return !CellInsideBlock(row, col, destination);
  });
}

void TNoteList::ClearRange(const TXlsCellRange& block) {
  Replace([&](int32_t& row, int32_t& col) { return !CellInsideBlock(row, col, block); });
}

}  // namespace Vexilo
