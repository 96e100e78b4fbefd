// Named styles of the workbook object: the style list (names to style XFs) over the style formats.

#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

std::u16string TXlsFile::GetStyleName(int32_t index) const { return Globals().Styles.GetStyleName(index - 1); }

TVxlFormat TXlsFile::GetStyleByIndex(int32_t index) const {
  // Two lookups: the 1-based list position gives the style's XF, and that XF gives the format.
  return Globals().GetStyleFormat(Globals().Styles.GetStyleXF(index - 1));
}

TVxlFormat TXlsFile::GetStyle(std::u16string_view name, bool asCellFormat) const {
  const int32_t styleXF = Globals().Styles.FindStyleXF(name);
  TVxlFormat format;
  // A style held by the workbook wins over the built-in one of the same name, so a redefined
  // built-in style is returned as redefined. A negative XF means the workbook has none.
  if (styleXF >= 0) {
    format = Globals().GetStyleFormat(styleXF);
  } else {
    int32_t level = 0;
    format = GetBuiltInStyleFormat(FindBuiltInStyle(name, level));
  }
  if (asCellFormat) {
    // The result becomes a cell format based on the style: no longer a style itself, with the
    // style's name as its parent.
    format.IsStyle = false;
    format.Parent = std::u16string(name);
  }
  return format;
}

void TXlsFile::RenameStyle(std::u16string_view oldName, std::u16string_view newName) {
  CheckStyleName(oldName, true);
  CheckStyleName(newName, true);
  Globals().Styles.RenameStyle(oldName, newName);
}

void TXlsFile::SetStyle(std::u16string_view name, const TVxlFormat& format) {
  const std::u16string checked = CheckStyleName(name, true);
  // The format is added first because the style list stores only an XF index; the name is then
  // pointed at it.
  const int32_t styleXF = Globals().AddFormat(format, checked);
  Globals().Styles.SetStyle(checked, styleXF);
}

void TXlsFile::DeleteStyle(std::u16string_view name) {
  CheckStyleName(name, true);
  Globals().Styles.DeleteStyle(name, Globals().CellXFs);
}

std::u16string TXlsFile::GetBuiltInStyleName(int32_t id, int32_t level) const {
  return Vexilo::GetBuiltInStyleName(uint8_t(id), level - 1);
}

bool TXlsFile::TryGetBuiltInStyleType(std::u16string_view name, int32_t& id, int32_t& level) const {
  int32_t zeroBasedLevel = 0;
  const int32_t found = FindBuiltInStyle(name, zeroBasedLevel);
  // An unknown name gives id 0, so only the return value tells it from a built-in style whose id
  // is 0.
  id = found < 0 ? 0 : found;
  // Only the row and column outline styles have levels, counted from 1 for callers: a 0-based
  // level of 1 is returned as 2, and 0 means the style has none.
  level = found == kRowLevelStyle || found == kColLevelStyle ? zeroBasedLevel + 1 : 0;
  return found >= 0;
}

}  // namespace Vexilo
