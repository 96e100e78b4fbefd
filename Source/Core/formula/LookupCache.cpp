#include "Core/formula/LookupCache.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "Core/cells/FormulaValue.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/text/Hashing.h"
#include "Core/workbook/RecalculationState.h"

namespace Vexilo {

size_t TLookupCacheKeyHash::operator()(const TLookupCacheKey& key) const {
  return size_t(uint32_t(CombineHashCodes({key.Sheet, key.FirstRow, key.FirstCol, key.LastRow, key.LastCol})));
}

namespace {

// Two numbers compare as equal when they lie within max(1E-12, 1E-12 x the smaller magnitude) of
// each other, so every number equal to x lies within this distance of it (doubled against rounding).
double ToleranceWindow(double x) { return 2 * std::fmax(1e-12, 1e-12 * std::fabs(x)); }

bool Matches(const TFormulaValue& cell, const TFormulaValue& lookupValue) {
  TFormulaValue order;
  CompareFormulaValues(cell, lookupValue, order);
  return order.IsNumber() && std::trunc(order.AsNumber()) == 0;
}

void KeepFirst(int32_t& best, int32_t row) {
  if (row >= 0 && (best < 0 || row < best)) best = row;
}

// Folds the numbers read since the last merge into the sorted ones, keeping the first row of each
// value, once they are as many as the square root of the sorted ones: a lookup then costs a binary
// search and a short linear pass, and each number is moved about a square root's worth of times.
void MergeNewNumbers(TLookupCacheValue& rows) {
  std::vector<TLookupCacheValue::TNumberRow>& sorted = rows.Numbers;
  std::vector<TLookupCacheValue::TNumberRow>& fresh = rows.NewNumbers;
  if (fresh.size() < 32 || fresh.size() * fresh.size() < sorted.size()) return;
  std::sort(fresh.begin(), fresh.end());
  const size_t middle = sorted.size();
  sorted.insert(sorted.end(), fresh.begin(), fresh.end());
  std::inplace_merge(sorted.begin(), sorted.begin() + std::ptrdiff_t(middle), sorted.end());
  // Equal values now stand in row order: the first of each run is its first row.
  sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               sorted.end());
  fresh.clear();
}

// The first recorded row of a number equal to x under the comparison's tolerance.
int32_t FirstNumberRow(TLookupCacheValue& rows, double x) {
  if (!std::isfinite(x)) return -1;  // infinite and NaN values equal nothing
  MergeNewNumbers(rows);
  const double window = ToleranceWindow(x);
  int32_t best = -1;
  TFormulaValue lookup = TFormulaValue::FromNumber(x), cell;
  const auto take = [&](const TLookupCacheValue::TNumberRow& entry) {
    cell.SetNumber(entry.first);
    if (Matches(cell, lookup)) KeepFirst(best, entry.second);
  };
  const auto low = std::lower_bound(rows.Numbers.begin(), rows.Numbers.end(),
                                    TLookupCacheValue::TNumberRow(x - window, INT32_MIN));
  for (auto it = low; it != rows.Numbers.end() && it->first <= x + window; ++it) take(*it);
  for (const TLookupCacheValue::TNumberRow& entry : rows.NewNumbers) {
    if (std::fabs(entry.first - x) <= window) take(entry);
  }
  return best;
}

}  // namespace

bool TLookupCache::TryGetRow(const TLookupCacheKey& table, const TFormulaValue& lookupValue, int32_t& row) {
  row = -1;
  auto found = tables_.find(table);
  if (found == tables_.end()) return false;
  TLookupCacheValue& rows = *found->second;
  // An empty cell matches the zero of the lookup value's kind.
  if (rows.FirstEmptyRow >= 0 && Matches(TFormulaValue(), lookupValue)) KeepFirst(row, rows.FirstEmptyRow);
  if (lookupValue.IsNumber()) {
    KeepFirst(row, FirstNumberRow(rows, lookupValue.AsNumber()));
  } else if (lookupValue.IsString()) {
    auto text = rows.Texts.find(TextComparisonKey(lookupValue.AsString()));
    if (text != rows.Texts.end()) KeepFirst(row, text->second);
  } else if (lookupValue.IsBoolean()) {
    KeepFirst(row, rows.FirstBooleanRow[lookupValue.AsBoolean() ? 1 : 0]);
  }
  return row >= 0;
}

int32_t TLookupCache::GetNextRow(const TLookupCacheKey& table) const {
  auto found = tables_.find(table);
  return found == tables_.end() ? table.FirstRow : found->second->NextRow;
}

TLookupCacheValue* TLookupCache::TableRecord(const TLookupCacheKey& table) {
  if (table.LastRow - table.FirstRow < kMinRecordedRows - 1) return nullptr;
  std::unique_ptr<TLookupCacheValue>& slot = tables_[table];
  if (!slot) {
    slot = std::make_unique<TLookupCacheValue>();
    slot->NextRow = table.FirstRow;
  }
  return slot.get();
}

void TLookupCache::RecordValue(const TLookupCacheKey& table, int32_t row, const TFormulaValue& value) {
  if (TLookupCacheValue* rows = TableRecord(table)) RecordRow(*rows, row, value);
}

void TLookupCache::RecordRow(TLookupCacheValue& rows, int32_t row, const TFormulaValue& value) {
  // Only a gapless run of rows from the first one says where no match can be.
  if (row != rows.NextRow) return;
  rows.NextRow = row + 1;
  if (value.IsEmpty()) {
    KeepFirst(rows.FirstEmptyRow, row);
  } else if (value.IsNumber()) {
    const double x = value.AsNumber();
    if (std::isfinite(x)) rows.NewNumbers.emplace_back(x, row);
  } else if (value.IsString()) {
    rows.Texts.emplace(TextComparisonKey(value.AsString()), row);  // an equal text already there keeps its row
  } else if (value.IsBoolean()) {
    KeepFirst(rows.FirstBooleanRow[value.AsBoolean() ? 1 : 0], row);
  }
  // Errors and any other kind never compare as equal to a lookup value: read, nothing to record.
}

const TRangeNumbers* TLookupCache::FindNumbers(const TLookupCacheKey& range, bool& wantRecord) {
  wantRecord = false;
  const int64_t cells = int64_t(range.LastRow - range.FirstRow + 1) * int64_t(range.LastCol - range.FirstCol + 1);
  if (cells < kMinRecordedCells) return nullptr;
  const auto found = numbers_.find(range);
  if (found != numbers_.end() && found->second != nullptr) return found->second.get();
  if (keptNumbers_ + cells > kMaxKeptNumbers) return nullptr;
  // A reference read only once is not worth a copy: the first read only notes it.
  if (found == numbers_.end()) numbers_.emplace(range, nullptr);
  else wantRecord = true;
  return nullptr;
}

const TRangeNumbers& TLookupCache::KeepNumbers(const TLookupCacheKey& range, TRangeNumbers numbers) {
  keptNumbers_ += int64_t(numbers.Numbers.size());
  std::unique_ptr<TRangeNumbers>& slot = numbers_[range];
  slot = std::make_unique<TRangeNumbers>(std::move(numbers));
  return *slot;
}

TLookupCache::TLookupCache() {
  static std::atomic<uint64_t> passes{0};
  pass_ = ++passes;
}

TLookupCacheScope::TLookupCacheScope(IRecalculationState* workbook) : workbook_(workbook) {
  if (workbook_ == nullptr) return;
  previous_ = workbook_->GetLookupCache();
  workbook_->SetLookupCache(&cache_);
}

TLookupCacheScope::~TLookupCacheScope() {
  if (workbook_ != nullptr) workbook_->SetLookupCache(previous_);
}

}  // namespace Vexilo
