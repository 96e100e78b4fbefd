/*
 * Collects formulas without repeats, keeping their order in a vector and testing for equal entries
 * with a hash set.
 */
#include "XlsAdapter/facade/UnsupportedFormulaList.h"

#include <functional>

namespace Vexilo {

size_t TUnsupportedFormulaList::THash::operator()(const TUnsupportedFormula& entry) const {
  const std::hash<std::u16string> text;
  size_t hash = text(entry.FormulaText);
  for (size_t part : {text(entry.SheetName), text(entry.FileName), size_t(entry.Code), size_t(entry.Row),
                      size_t(entry.Col)})
    hash = hash * 31 + part;
  return hash;
}

void TUnsupportedFormulaList::Add(TUnsupportedFormula entry) {
  // The set takes its copy first, because the next line moves the entry away.
  if (!listed_.insert(entry).second) return;
  entries_.push_back(std::move(entry));
}

}  // namespace Vexilo
