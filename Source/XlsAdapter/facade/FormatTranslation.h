#pragma once
// The cell formats of a source workbook turned into formats of the workbook cells are copied to:
// each source format is added to the destination once (an equal format there is reused), then
// answered from the table. Within one workbook a format is itself.

#include <cstdint>
#include <vector>

#include "Core/cells/VxlFormat.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

class TFormatTranslation {
 public:
  TFormatTranslation(const TExcelFile& source, TExcelFile& destination)
      : source_(source), destination_(destination), same_(&source == &destination) {
    // A few spare entries: the source may gain formats while the copy runs.
    if (!same_) formats_.assign(size_t(source.GetFormatCount()) + 5, kNotTranslated);
  }

  // The destination's format for source format xf; a negative xf stays as it is.
  int32_t operator()(int32_t xf) {
    if (same_ || xf < 0) return xf;
    if (size_t(xf) >= formats_.size()) return destination_.AddFormat(source_.GetFormat(xf));
    int32_t& entry = formats_[size_t(xf)];
    if (entry == kNotTranslated) entry = destination_.AddFormat(source_.GetFormat(xf));
    return entry;
  }

 private:
  static constexpr int32_t kNotTranslated = -2;
  const TExcelFile& source_;
  TExcelFile& destination_;
  bool same_;
  std::vector<int32_t> formats_;
};

}  // namespace Vexilo
