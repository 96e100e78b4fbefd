#pragma once
// What the writers of a Pocket Excel file need to know of the workbook being saved.

#include <cstdint>
#include <optional>
#include <span>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class IColorContext;
class INameRecordList;
struct TFormatTables;

// The Pocket Excel form of stored BIFF8 formula tokens, which the writers of formula cells and names
// hand to the file layer above them; nothing when Pocket Excel cannot hold the formula (a row above
// 16383, another workbook, an array constant, a shared formula).
class IPxlFormulas {
 public:
  virtual ~IPxlFormulas() = default;
  virtual std::optional<TBytes> ToPxl(std::span<const uint8_t> biff8Tokens) const = 0;
};

// The last row and column a Pocket Excel sheet holds; cells beyond are left out of the file.
inline constexpr int32_t kPxlMaxRow = 16383;
inline constexpr int32_t kPxlMaxCol = 255;

class TPxlSaveData {
 public:
  explicit TPxlSaveData(int32_t cellXFCount, IColorContext* workbook = nullptr)
      : Workbook(workbook), cellXFCount_(cellXFCount) {}

  // The palette and theme colours are matched against (none: only palette colours have an index).
  IColorContext* Workbook;
  // The workbook's font, number-format, border and fill lists, which XF records refer to.
  const TFormatTables* Tables = nullptr;
  // Without a converter formulas are written as their values and names are left out.
  const IPxlFormulas* Formulas = nullptr;
  const INameRecordList* Names = nullptr;  // for the "_xlfn." names of newer functions

  // The XF when it names one of the workbook's cell XFs, else 0. An index equal to the count names
  // no XF and is written as 0 too, so a file never refers to a format it does not hold.
  int32_t ValidXF(int32_t xf) const { return xf >= 0 && xf < cellXFCount_ ? xf : 0; }
  // The same when there may be no save context: then the index passes unchanged.
  static int32_t ValidXF(const TPxlSaveData* saveData, int32_t xf) { return saveData ? saveData->ValidXF(xf) : xf; }

 private:
  int32_t cellXFCount_;
};

}  // namespace Vexilo
