#pragma once
// What a workbook shows: every sheet's name and the display text of every stored cell, for tests
// that compare two workbooks by what they show.

#include <string>
#include <vector>

#include "Core/colors/UIColor.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo::testing {

inline std::vector<std::u16string> SheetTexts(TXlsFile& file) {
  std::vector<std::u16string> texts;
  for (int32_t sheet = 1; sheet <= file.GetSheetCount(); ++sheet) {
    file.SetActiveSheet(sheet);
    texts.push_back(u"[" + file.GetActiveSheetName() + u"]");
    for (int32_t row = 1; row <= file.GetRowCount(); ++row)
      for (int32_t index = 1; index <= file.GetColCountInRow(row); ++index) {
        TUIColor color;
        texts.push_back(file.GetCellString(row, file.GetColFromIndex(row, index), color).ToString());
      }
  }
  return texts;
}

}  // namespace Vexilo::testing
