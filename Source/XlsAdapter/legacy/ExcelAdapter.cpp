#include "XlsAdapter/legacy/ExcelAdapter.h"

#include "Core/base/VexiloException.h"

namespace Vexilo::UExcelAdapter {

void RaiseAbstractError() { throw EPlatformError(u"Abstract Error"); }

UVxlFormats::TVxlFormat TExcelFile::GetFormatList(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetFormatList(int32_t, const UVxlFormats::TVxlFormat&) { RaiseAbstractError(); }
UVxlFormats::TVxlFont TExcelFile::GetFontList(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetFontList(int32_t, const UVxlFormats::TVxlFont&) { RaiseAbstractError(); }
int32_t TExcelFile::AddFormat(const UVxlFormats::TVxlFormat&) { RaiseAbstractError(); }
int32_t TExcelFile::AddFont(const UVxlFormats::TVxlFont&) { RaiseAbstractError(); }
void TExcelFile::SetCellString(int32_t, int32_t, const std::u16string&, const UVxlFormats::TVxlFormat&,
                               const std::u16string&, const std::u16string&) {
  RaiseAbstractError();
}
int32_t TExcelFile::GetRowFormat(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetColumnFormat(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetColorPalette(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetColorPalette(int32_t, int32_t) { RaiseAbstractError(); }
UVxlMessages::BooleanArray TExcelFile::GetUsedPaletteColors() { RaiseAbstractError(); }

}  // namespace Vexilo::UExcelAdapter
