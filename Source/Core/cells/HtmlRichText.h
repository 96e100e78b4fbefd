#pragma once
// Rich strings as small HTML fragments and back: text encoding with entities, the tag parser, the
// font changes of the tags understood, and the HTML or CSS written for runs. A workbook is passed
// only to resolve colours.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/colors/ExcelColor.h"
#include "Core/colors/UIColor.h"
#include "Core/cells/VxlFont.h"

namespace Vexilo {

class IColorContext;

enum class THtmlVersion : int32_t { Html4 = 0, XHtml = 1 };

// How a line feed is written: 0 "<br>" (or "<br />"), 1 "&#x0A;", 2 a blank, 3 "<br />" with the
// XML entities only and runs of blanks kept in "mso-spacerun" spans.
using THtmlLineFeedMode = int32_t;

// " />" for XHTML, ">" otherwise.
std::u16string HtmlTagEnd(THtmlVersion version);
std::u16string HtmlEncode(std::u16string_view text, THtmlVersion version);
std::u16string HtmlEncodeEx(std::u16string_view text, THtmlVersion version, THtmlLineFeedMode lineFeedMode);

// A tag met while parsing: its inner text and the number of plain-text characters before it.
struct THtmlTag {
  std::u16string Text;
  int32_t Position = 0;
};

// The plain text of an HTML fragment (white space collapsed, entities decoded, <br> and <p> as line
// feeds) and its other tags in document order.
struct THtmlParsedString {
  std::u16string Text;
  std::vector<THtmlTag> Tags;

  static THtmlParsedString Create(std::u16string_view html);
};

// The argument of the font event: the CSS font family about to be written, which the handler may
// change.
struct THtmlFontEventArgs {
  IColorContext* Workbook = nullptr;
  TVxlFont Font;
  std::u16string FontFamily;
};

class IHtmlFontEvent {
 public:
  virtual ~IHtmlFontEvent() = default;
  virtual void DoHtmlFont(THtmlFontEventArgs& args) = 0;
};

// The tags that switch from the base font to newFont; closingTags holds what closes the previous
// switch and receives what closes this one.
std::u16string HtmlFontChangeTags(IColorContext* workbook, const TVxlFont& baseFont, bool sizeInTwips,
                                  IHtmlFontEvent* fontEvent, std::u16string& closingTags, bool useCss,
                                  const TVxlFont& newFont);
// CSS declarations for what newFont changes of the base font.
std::u16string HtmlFontStyleCss(IColorContext* workbook, const TVxlFont& baseFont, const TVxlFont& newFont,
                                IHtmlFontEvent* fontEvent);
std::u16string HtmlFontColorStart(TUIColor color, bool useCss);
std::u16string HtmlFontColorEnd(bool useCss);

// "#rgb", "#rrggbb" or one of the 16 HTML colour names; the empty colour for anything else.
TUIColor ParseHtmlColor(std::u16string_view text);
// As ParseHtmlColor, but a whole number is a palette index of the workbook (above 7 less 7) or,
// from 56 on, a Windows system colour.
TUIColor ParseHtmlColorToExcel(IColorContext* workbook, std::u16string_view text);
// One of the 16 HTML colour names when the colour is exactly one, else "#rrggbb".
std::u16string HtmlColorName(TUIColor color);
// "#RRGGBB" of the colour resolved in the workbook.
std::u16string ExcelColorToHtml(IColorContext* workbook, const TExcelColor& color);
// A colour code of six characters after the character at position: "RRGGBB", or a theme index of
// two digits and a signed tint in hundredths ("04+50"). Fewer characters, or a code that is neither,
// give the automatic colour.
TExcelColor ReadHexColorAt(std::u16string_view text, int32_t& position);
// One attribute name="value" (or 'value', or an unquoted value) from position; false when none.
bool ReadHtmlAttribute(std::u16string_view text, int32_t& position, std::u16string& name, std::u16string& value);
bool IsHtmlAttributeChar(char16_t c);
std::u16string TextUntilWhiteSpace(std::u16string_view text);

}  // namespace Vexilo
