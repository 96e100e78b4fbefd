#pragma once
// One section of a page header or footer (its left, centre or right part) as HTML: the &-codes of
// the section change the running text style (bold, italic, underline, size, colour, font) or insert
// a field (sheet, file, date, time, page), and styled text is wrapped in spans.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/cells/HtmlRichText.h"

namespace Vexilo {

class IColorContext;

struct THeaderFooterHtmlContext {
  IColorContext* Workbook = nullptr;  // resolves the colours of &K codes
  std::u16string SheetName;           // &A
  std::u16string FilePath;            // &Z as it stands; &F without its folder
  double Now = 0;                     // the local date-time serial &D and &T show
  IHtmlFontEvent* FontEvent = nullptr;  // may change the font family of a font code
  THtmlVersion Version = THtmlVersion::Html4;
  int32_t PageCount = 1;  // &N
  int32_t PageNumber = 1;  // &P
};

// The state of the text while a section is converted.
struct TPageHeaderFooterState {
  bool Underline = false;
  bool DoubleUnderline = false;
  bool Subscript = false;
  bool Superscript = false;
  bool Italic = false;
  bool Bold = false;
  bool StrikeOut = false;
  int32_t FontSize = 10;
  TExcelColor Color;  // automatic
  std::u16string FontFamily;
};

// pictureHtml stands for the picture code &G.
std::u16string HeaderFooterTextToHtml(std::u16string_view section, std::u16string_view pictureHtml,
                                      const THeaderFooterHtmlContext& context);

}  // namespace Vexilo
