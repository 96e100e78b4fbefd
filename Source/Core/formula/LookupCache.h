#pragma once
// What exact VLOOKUPs over one table have already read during one recalculation pass, so that ten
// thousand lookups into the same table read each of its rows once instead of once per formula.
//
// For each table (sheet and bounds, rows already limited to the used rows) the cache knows the
// next row no search has read yet and, of the rows before it, the first row holding each value as
// the searches compare values: numbers equal within the comparison's tolerance, texts equal under
// the locale ignoring case, empty cells equal to 0, the empty text and FALSE. A search asks the
// cache first and reads on from the next unread row only when no row read so far matches, so a
// cached search answers exactly the row an uncached scan from the first row would.
//
// Beside the tables, the cache keeps the numbers that user-defined functions read from a reference
// (TUserDefinedFunction::TryGetDoubleList), so that ten thousand calls over the same thousand
// holidays read them once: a reference read a second time in the pass is recorded, later reads
// replay the record.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vexilo {

class IRecalculationState;
class TFormulaValue;

struct TLookupCacheKey {
  int32_t Sheet = 0;  // 1-based bounds
  int32_t FirstRow = 0;
  int32_t FirstCol = 0;
  int32_t LastRow = 0;
  int32_t LastCol = 0;
  bool operator==(const TLookupCacheKey&) const = default;
};

struct TLookupCacheKeyHash {
  size_t operator()(const TLookupCacheKey& key) const;
};

// The rows of one table read so far.
struct TLookupCacheValue {
  using TNumberRow = std::pair<double, int32_t>;
  int32_t NextRow = 0;
  int32_t FirstEmptyRow = -1;
  int32_t FirstBooleanRow[2] = {-1, -1};
  // Finite numbers with the first row of each, sorted by value; the numbers read since the last
  // merge wait in NewNumbers (in row order), searched one by one until there are enough of them to
  // be worth a merge. A flat array costs no allocation per row read.
  std::vector<TNumberRow> Numbers;
  std::vector<TNumberRow> NewNumbers;
  std::unordered_map<std::string, int32_t> Texts;  // by TextComparisonKey: each text's first row
};

// The numbers of one reference in reading order, up to the error that ended the reading (kNoError
// when none did).
struct TRangeNumbers {
  std::vector<double> Numbers;
  int32_t Error = 0;
};

class TLookupCache {
 public:
  TLookupCache();
  // A number of its own for each pass (each cache), never 0: what holds for the whole pass (the
  // workbook's tables, which no evaluation changes) is kept under it.
  uint64_t Pass() const { return pass_; }

  // Tables of fewer rows than this are not recorded: scanning them costs less than the records.
  static constexpr int32_t kMinRecordedRows = 6;

  // True and the first row read so far whose value matches the lookup value (dates already
  // serial numbers); false when none does.
  bool TryGetRow(const TLookupCacheKey& table, const TFormulaValue& lookupValue, int32_t& row);
  // The first row of the table that no search has read yet.
  int32_t GetNextRow(const TLookupCacheKey& table) const;
  // The value (dates already serial numbers) of the next unread row; other rows are ignored.
  void RecordValue(const TLookupCacheKey& table, int32_t row, const TFormulaValue& value);
  // The record of a table worth recording (created when missing), for RecordRow; nullptr for a
  // table of fewer than kMinRecordedRows rows.
  TLookupCacheValue* TableRecord(const TLookupCacheKey& table);
  static void RecordRow(TLookupCacheValue& rows, int32_t row, const TFormulaValue& value);
  // References of fewer cells than this are read again each time; in all, at most kMaxKeptNumbers
  // numbers are kept in a pass.
  static constexpr int64_t kMinRecordedCells = 16;
  static constexpr int64_t kMaxKeptNumbers = int64_t(1) << 22;
  // The numbers recorded of a reference (one sheet, bounds already limited to the used rows), or
  // nullptr. A reference asked for the first time is only noted; the second time the answer is
  // nullptr and wantRecord set: the caller reads the cells and hands its record to KeepNumbers.
  const TRangeNumbers* FindNumbers(const TLookupCacheKey& range, bool& wantRecord);
  const TRangeNumbers& KeepNumbers(const TLookupCacheKey& range, TRangeNumbers numbers);
  // Forgets every table (values of the cells may have changed).
  void Clear() {
    tables_.clear();
    numbers_.clear();
    keptNumbers_ = 0;
  }

 private:
  std::unordered_map<TLookupCacheKey, std::unique_ptr<TLookupCacheValue>, TLookupCacheKeyHash> tables_;
  // A reference noted once has no record yet.
  std::unordered_map<TLookupCacheKey, std::unique_ptr<TRangeNumbers>, TLookupCacheKeyHash> numbers_;
  uint64_t pass_;
  int64_t keptNumbers_ = 0;
};

// Gives the workbook a fresh cache for one recalculation pass and takes it away again when the
// pass ends, also through an exception; a cache already set (a pass inside a pass) is put back.
class TLookupCacheScope {
 public:
  explicit TLookupCacheScope(IRecalculationState* workbook);
  ~TLookupCacheScope();
  TLookupCacheScope(const TLookupCacheScope&) = delete;
  TLookupCacheScope& operator=(const TLookupCacheScope&) = delete;
  TLookupCache& Cache() { return cache_; }

 private:
  IRecalculationState* workbook_;
  TLookupCache* previous_ = nullptr;
  TLookupCache cache_;
};

}  // namespace Vexilo
