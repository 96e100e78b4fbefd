#pragma once
// A sheet's (or custom view's) manual page breaks of one direction, sorted by position: horizontal
// breaks start a new page at a row and span columns, vertical breaks start one at a column and span
// rows. Written as HORIZONTALPAGEBREAKS (0x1B) / VERTICALPAGEBREAKS (0x1A) of at most 1023 breaks.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class IDataStream;
class TSaveData;
class TxBaseRecord;
struct TXlsCellRange;

inline constexpr int32_t kHPageBreaksRecordId = 0x1B;
inline constexpr int32_t kVPageBreaksRecordId = 0x1A;

struct TPageBreak {
  bool Pinned = false;    // added with the pin flag: an insertion or deletion at its position leaves it
  int32_t Position = 0;   // the first row (horizontal) or column (vertical) of the new page
  int32_t First = 0;      // the extent: columns of a horizontal break, rows of a vertical one
  int32_t Last = 0;
};

class TPageBreakList {
 public:
  // Most breaks one record holds.
  static constexpr int32_t MaxSaved = 1023;

  int32_t Count() const { return static_cast<int32_t>(breaks_.size()); }
  int32_t SaveCount() const { return std::min(Count(), MaxSaved); }
  bool TooManyBreaks() const { return Count() > MaxSaved; }
  const TPageBreak& GetItem(int32_t index) const;
  void Clear() { breaks_.clear(); }
  // Sorting is lazy: the Open XML reader appends unsorted; every search and save sorts first.
  void Sort() const;
  // Whether a break has the position; index is its index, or where one would be inserted.
  bool Find(int32_t position, int32_t& index);
  // A break appended without sorting (the Open XML reader adds its breaks this way).
  void Add(int32_t position, int32_t first, bool pinned, int32_t last);
  // A break spanning the whole sheet at its sorted place, unless the position has one; returns
  // whether one existed.
  bool AddBreak(int32_t position, bool pinned);
  void DeleteBreak(int32_t position);
  bool HasBreak(int32_t position);
  // Appends copies of the other list's breaks. XlsErr 0 for the list itself.
  void CopyFrom(const TPageBreakList* other);
  // The breaks of a record read from a file whose positions are new, at their sorted places; a last
  // extent at the file's limit reaches the end of the sheet. A break past the sheet's last row or
  // column is left out.
  void AddRecord(const TxBaseRecord& record);
  // Breaks from position on move by count (a pinned break at position stays); breaks pushed past the
  // last row or column are dropped.
  void ArrangeInsert(int32_t position, int32_t count);
  // Breaks inside the deleted span are dropped, later ones move back (a pinned break at position stays).
  void ArrangeDelete(int32_t position, int32_t count);
  // The breaks inside the range's rows (horizontal) or columns (vertical) among the saved ones.
  void GetRangeIndexes(const TXlsCellRange& range, int32_t& first, int32_t& count) const;

  // More than MaxSaved breaks: XlsErr 36 when the save's error action asks for it, else a trace entry
  // and the first MaxSaved breaks. XlsErr 49 / 50 for a break beyond the file's limits.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const;
  int64_t TotalSize(const TXlsCellRange* range) const;

  bool IsHorizontal() const { return horizontal_; }

 protected:
  explicit TPageBreakList(bool horizontal) : horizontal_(horizontal) {}

 private:
  int32_t MaxPosition() const;
  int32_t MaxExtent() const;
  void SavedRange(const TXlsCellRange* range, int32_t& first, int32_t& count) const;
  TBytes EntryBytes(const TPageBreak& pageBreak) const;

  bool horizontal_;
  mutable bool sorted_ = true;
  mutable std::vector<TPageBreak> breaks_;
};

// Breaks at rows.
class THPageBreakList : public TPageBreakList {
 public:
  THPageBreakList() : TPageBreakList(true) {}
  void ArrangeInsertRows(int32_t row, int32_t count) { ArrangeInsert(row, count); }
  void ArrangeDeleteRows(int32_t row, int32_t count) { ArrangeDelete(row, count); }
};

// Breaks at columns.
class TVPageBreakList : public TPageBreakList {
 public:
  TVPageBreakList() : TPageBreakList(false) {}
  bool HasPageBreak(int32_t col) { return HasBreak(col); }
  void ArrangeInsertCols(int32_t col, int32_t count) { ArrangeInsert(col, count); }
  void ArrangeDeleteCols(int32_t col, int32_t count) { ArrangeDelete(col, count); }
};

}  // namespace Vexilo
