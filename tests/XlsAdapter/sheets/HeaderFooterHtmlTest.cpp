// Header and footer sections as HTML: the &-codes change the running style or insert fields, and
// styled text is wrapped in spans.
#include <gtest/gtest.h>

#include <algorithm>

#include "Core/base/Utf.h"
#include "XlsAdapter/sheets/HeaderFooterHtml.h"

namespace Vexilo {
namespace {

class TRenameFonts : public IHtmlFontEvent {
 public:
  void DoHtmlFont(THtmlFontEventArgs& args) override { args.FontFamily = u"Carlito"; }
};

TEST(HeaderFooterHtml, CodesBecomeSpans) {
  struct Case {
    std::u16string text, html;
  };
  const Case cases[] = {
      {u"plain", u"plain"},
      {u"a&&b", u"a&amp;b"},  // the second ampersand is text
      {u"a&", u"a"},          // a single ampersand at the end gives nothing
      {u"&B&Ix&B", u"<span style = 'font-weight:bold;font-style: italic;'>x</span>"},  // one span, closed at the end
      {u"&12abc", u"<span style = 'font-size:12pt;'>abc</span>"},
      {u"&10abc", u"abc"},
      {u"&Bx&By", u"<span style = 'font-weight:bold;'>x</span>y"},
      // Both underlines give the same HTML.
      {u"&Uu&Ed&Ss", u"<span style = 'text-decoration:underline;;'>ud</span>"
                     u"<span style = 'text-decoration:underline; line-through;'>s</span>"},
      {u"&Xa&Yb", u"<span style = 'vertical-align:super;'>a</span><span style = 'vertical-align:sub;'>b</span>"},
      {u"&KFF0000red&Kxx0000t", u"<span style = 'color:#FF0000;'>red</span>t"},
      {u"&KFF00", u""},  // too short: the rest is taken and the colour is automatic
      {u"&\"Arial,Bold\"x", u"<span style = 'font-weight:bold;font-family:Arial;'>x</span>"},
      {u"&\"-,Bold Italic\"x", u"<span style = 'font-weight:bold;font-style: italic;'>x</span>"},
      {u"&B&\"Times New Roman\"x", u"<span style = 'font-family:&quot;Times New Roman&quot;;'>x</span>"},
      // A font name from the file cannot leave the style attribute or open a tag.
      {u"&\"O'Neil<b>&,Bold\"x", u"<span style = 'font-weight:bold;font-family:O&#39;Neil&lt;b&gt;&amp;;'>x</span>"},
      {u"&\"Arial x", u"Arial x"},  // no closing quote: plain text
      {u"one\ntwo", u"one<br>two"},
      {u"&L&C&Rx", u"x"},
      {u"&Pof&N", u"3of7"},
      {u"&A|&F|&Z|&G", u"Data|book.xls|/tmp/book.xls|<img>"},
  };
  THeaderFooterHtmlContext context;
  context.SheetName = u"Data";
  context.FilePath = u"/tmp/book.xls";
  context.PageNumber = 3;
  context.PageCount = 7;
  for (const Case& c : cases)
    EXPECT_EQ(ToUtf8(HeaderFooterTextToHtml(c.text, u"<img>", context)), ToUtf8(c.html)) << ToUtf8(c.text);
}

TEST(HeaderFooterHtml, FontNamesFromTheFileCannotLeaveTheAttribute) {
  THeaderFooterHtmlContext context;
  const std::u16string html = HeaderFooterTextToHtml(u"&\"Evil'><script>x</script>\"y", u"", context);
  EXPECT_EQ(html.find(u"<script"), std::u16string::npos);
  EXPECT_EQ(std::count(html.begin(), html.end(), u'\''), 2) << "only the quotes of the span's own attribute";
  EXPECT_EQ(std::count(html.begin(), html.end(), u'<'), 2) << "only the span's own tags";

  TRenameFonts rename;
  context.FontEvent = &rename;
  context.Version = THtmlVersion::XHtml;
  EXPECT_EQ(ToUtf8(HeaderFooterTextToHtml(u"&\"Calibri\"a\nb", u"", context)),
            "<span style = 'font-family:Carlito;'>a<br />b</span>");
}

}  // namespace
}  // namespace Vexilo
