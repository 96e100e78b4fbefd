#pragma once
// The options a recalculation runs under (the 1904 date system, iterative calculation of circular
// references, precision as displayed) and what the pass in progress keeps of the workbook's tables.

#include <cstdint>

namespace Vexilo {

class TLookupCache;

class IRecalculationState {
 public:
  virtual bool GetOptions1904Dates() const = 0;
  // Iterative calculation of circular references, its maximum number of passes and its maximum
  // change.
  virtual bool GetOptionsIterate() const { return false; }
  virtual int32_t GetOptionsIterateCount() const { return 100; }
  virtual double GetOptionsIterateDelta() const { return 0.001; }
  // Results rounded as the cells show them, by the number format code of the cell's effective
  // format (IEvaluationCellFormats::GetCellEffectiveFormatCode).
  virtual bool GetOptionsPrecisionAsDisplayed() const { return false; }
  // What exact VLOOKUPs have read of the workbook's tables during the recalculation pass in
  // progress (not owned; set by the pass through TLookupCacheScope); nullptr outside a pass.
  TLookupCache* GetLookupCache() const { return lookupCache_; }
  void SetLookupCache(TLookupCache* cache) { lookupCache_ = cache; }

 protected:
  ~IRecalculationState() = default;

 private:
  TLookupCache* lookupCache_ = nullptr;
};

}  // namespace Vexilo
