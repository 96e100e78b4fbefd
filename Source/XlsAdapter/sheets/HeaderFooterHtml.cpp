/*
 * Converts a coded header or footer section to HTML in one pass from left to right. The loop in
 * HeaderFooterTextToHtml cuts the text at each ampersand and line feed; a code either changes the
 * writer's State or emits a field. A state change produces no output by itself: THtmlWriter
 * compares the style with that of the open span when the next text arrives, and only then closes
 * or opens one. Finish has to be the last call, as it closes the open span and moves the result
 * out.
 */
#include "XlsAdapter/sheets/HeaderFooterHtml.h"

#include <cstdio>

#include "Core/colors/UIColor.h"
#include "Core/text/DateTimeText.h"
#include "Core/text/FormatSettings.h"

namespace Vexilo {

namespace {

// Widens char by char, which is right for ASCII only; it is used here for formatted numbers.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string Trim(std::u16string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return std::u16string(text.substr(first, last - first));
}

// Six characters after &K: RRGGBB, or a theme index, a sign and a tint in hundredths (TT+NNN).
TExcelColor ColorCode(std::u16string_view code) {
  // A sign can never be a hex digit, so the third character tells the two forms apart. "04-025"
  // gives theme 4 with a tint of -0.25. The caller must pass at least six characters.
  if (code[2] == u'+' || code[2] == u'-') {
    const int theme = (HexDigit(code[0]) >= 0 && IsDigit(code[0]) && IsDigit(code[1])) ? (code[0] - u'0') * 10 + (code[1] - u'0') : -1;
    int tint = 0;
    for (size_t i = 3; i < 6; ++i) {
      if (!IsDigit(code[i])) return TExcelColor::Automatic();
      tint = tint * 10 + (code[i] - u'0');
    }
    if (theme < 0 || theme > 11 || tint > 100) return TExcelColor::Automatic();
    return TExcelColor::FromThemeTint(theme, (code[2] == u'-' ? -tint : tint) / 100.0);
  }
  uint32_t rgb = 0;
  for (size_t i = 0; i < 6; ++i) {
    const int digit = HexDigit(code[i]);
    if (digit < 0) return TExcelColor::Automatic();
    // Each digit shifts the earlier ones up by four bits: "FF8000" ends as 0xFF8000, and full
    // opacity is added below.
    rgb = rgb << 4 | uint32_t(digit);
  }
  return TExcelColor::FromArgb(0xFF000000u | rgb);
}

// The style as CSS declarations, in a fixed order.
std::u16string StyleOf(const TPageHeaderFooterState& state, IColorContext* workbook) {
  std::u16string decoration;
  if (state.Underline || state.DoubleUnderline) decoration += u"underline;";
  if (state.StrikeOut) decoration += u" line-through";
  std::u16string style;
  if (!decoration.empty()) style += u"text-decoration:" + decoration + u";";
  if (state.Bold) style += u"font-weight:bold;";
  if (state.Italic) style += u"font-style: italic;";
  if (state.Subscript) style += u"vertical-align:sub;";
  if (state.Superscript) style += u"vertical-align:super;";
  // 10 is the initial size in TPageHeaderFooterState, so text of that size gets no declaration.
  if (state.FontSize != 10) style += u"font-size:" + Ascii(std::to_string(state.FontSize).c_str()) + u"pt;";
  if (!state.Color.IsAutomatic()) {
    const uint32_t argb = state.Color.ToUIColor(workbook).Argb;
    // Six digits and the terminating zero fit; the mask drops the alpha byte, which could
    // otherwise lengthen the number.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", argb & 0xFFFFFFu);
    style += u"color:#" + Ascii(hex) + u";";
  }
  // The family comes from the file: it is escaped so that it cannot end the attribute or the tag.
  if (!state.FontFamily.empty()) {
    std::u16string family;
    // UpdateSpan delimits the attribute with apostrophes, so these are replaced here in addition
    // to the encoding.
    for (char16_t c : HtmlEncode(state.FontFamily, THtmlVersion::Html4)) {
      if (c == u'\'') family += u"&#39;";
      else family += c;
    }
    style += u"font-family:" + family + u";";
  }
  return style;
}

class THtmlWriter {
 public:
  // Only a reference is kept, so the context must outlive the writer.
  THtmlWriter(const THeaderFooterHtmlContext& context) : context_(context) {}

  TPageHeaderFooterState State;

  void Text(std::u16string_view text) {
    // Returning before UpdateSpan keeps codes that stand next to each other from producing empty
    // spans.
    if (text.empty()) return;
    UpdateSpan();
    html_ += HtmlEncode(text, context_.Version);
  }
  // Goes out unescaped and without updating the span, so it lands inside whichever span is still
  // open.
  void Raw(std::u16string_view html) { html_ += html; }
  std::u16string Finish() {
    if (!style_.empty()) html_ += u"</span>";
    style_.clear();
    return std::move(html_);
  }

 private:
  void UpdateSpan() {
    std::u16string style = StyleOf(State, context_.Workbook);
    // Comparing strings is enough because StyleOf builds them in a fixed order. At most one span
    // is open at a time, and an empty style_ means none. "&BHi&B there" gives a bold span around
    // "Hi" and then plain " there".
    if (style == style_) return;
    if (!style_.empty()) html_ += u"</span>";
    if (!style.empty()) html_ += u"<span style = '" + style + u"'>";
    style_ = std::move(style);
  }

  const THeaderFooterHtmlContext& context_;
  std::u16string html_;
  std::u16string style_;
};

// A font code's text between its quotes: name, or name and style after a comma.
void ApplyFontCode(std::u16string_view code, THtmlWriter& out, const THeaderFooterHtmlContext& context) {
  const size_t comma = code.find(u',');
  // Without a comma the find result is npos, and substr then takes the whole code as the name.
  std::u16string name = std::u16string(code.substr(0, comma));
  const std::u16string style = comma == std::u16string_view::npos ? u"" : std::u16string(code.substr(comma + 1));
  // The name "-" keeps the current family, so "-,Bold" changes the style alone.
  if (Trim(name) != u"-") {
    THtmlFontEventArgs args;
    args.Workbook = context.Workbook;
    args.Font.Name = u"Arial";
    // A name with a space is put in quotes for CSS. The font event may replace this value, and
    // only FontFamily is read back from args.
    args.FontFamily = name.find(u' ') != std::u16string::npos ? u"\"" + name + u"\"" : name;
    if (context.FontEvent) context.FontEvent->DoHtmlFont(args);
    out.State.FontFamily = args.FontFamily;
  }
  // Bold and italic are assigned here, not toggled: a font code without a style turns both off.
  out.State.Bold = style.find(u"Bold") != std::u16string::npos;
  out.State.Italic = style.find(u"Italic") != std::u16string::npos;
}

std::u16string FileNameOnly(const std::u16string& path) {
  // Both separators are accepted; a path that ends in one gives an empty name.
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::u16string HeaderFooterTextToHtml(std::u16string_view section, std::u16string_view pictureHtml,
                                      const THeaderFooterHtmlContext& context) {
  const std::u16string text = std::u16string(section) + u'&';  // the sentinel ends the last piece
  const size_t n = text.size();
  THtmlWriter out(context);
  TPageHeaderFooterState& state = out.State;
  size_t pos = 0;
  bool literalAmpersand = false;
  while (true) {
    // After "&&" the search starts one character further on, so the second ampersand is not taken
    // for a new code. For "A&&B" the pieces are "A" and "&B".
    const size_t found = text.find_first_of(u"&\n", literalAmpersand ? pos + 1 : pos);
    if (found == std::u16string::npos) break;
    out.Text(std::u16string_view(text).substr(pos, found - pos));
    pos = found + 1;
    literalAmpersand = false;
    if (text[found] == u'\n') {
      out.Raw(u"<br" + HtmlTagEnd(context.Version));
      continue;
    }
    // True once the added sentinel itself has been reached, after the last piece was written.
    if (pos >= n) break;
    const char16_t c = text[pos];
    if (c == u'&') {
      literalAmpersand = true;  // the second & starts the next plain text
      continue;
    }
    // The code character is consumed before the branches, so one that matches none of them
    // disappears together with its ampersand.
    ++pos;
    if (c == u'"') {
      const size_t close = text.find(u'"', pos);
      if (close == std::u16string::npos) continue;  // no font code: what follows is plain text
      ApplyFontCode(std::u16string_view(text).substr(pos, close - pos), out, context);
      pos = close + 1;
    } else if (IsDigit(c)) {
      // All digits that follow belong to the size. Capping at each step keeps a long run of digits
      // from overflowing.
      int64_t size = c - u'0';
      while (pos < n && IsDigit(text[pos])) size = std::min<int64_t>(size * 10 + (text[pos++] - u'0'), 100000);
      state.FontSize = static_cast<int32_t>(size);
    } else if (c == u'B' || c == u'b') {
      state.Bold = !state.Bold;
    } else if (c == u'I' || c == u'i') {
      state.Italic = !state.Italic;
    } else if (c == u'S') {
      state.StrikeOut = !state.StrikeOut;
    } else if (c == u'U') {
      state.Underline = !state.Underline;
      // Single and double underline exclude each other, as do superscript and subscript below.
      state.DoubleUnderline = false;
    } else if (c == u'E') {
      state.DoubleUnderline = !state.DoubleUnderline;
      state.Underline = false;
    } else if (c == u'X') {
      state.Superscript = !state.Superscript;
      state.Subscript = false;
    } else if (c == u'Y') {
      state.Subscript = !state.Subscript;
      state.Superscript = false;
    } else if (c == u'K') {
      // The count includes the sentinel. With fewer than six characters left, the rest of the
      // section is dropped; with five real ones the sentinel is the sixth, and ColorCode answers
      // automatic.
      if (n - pos < 6) {
        state.Color = TExcelColor::Automatic();
        pos = n;
      } else {
        state.Color = ColorCode(std::u16string_view(text).substr(pos, 6));
        pos += 6;
      }
    } else if (c == u'A') {
      // Fields go through Text, so they are encoded and take the current style like ordinary text.
      out.Text(context.SheetName);
    } else if (c == u'D') {
      out.Text(DateTimeToText(context.Now, CopyCurrentFormatSettings()));
    } else if (c == u'T') {
      const TRegionalSettings settings = CopyCurrentFormatSettings();
      out.Text(FormatDateTimePattern(context.Now, settings.ShortTimeFormat, settings));
    } else if (c == u'F') {
      out.Text(FileNameOnly(context.FilePath));
    } else if (c == u'Z') {
      out.Text(context.FilePath);
    } else if (c == u'P') {
      out.Text(Ascii(std::to_string(context.PageNumber).c_str()));
    } else if (c == u'N') {
      out.Text(Ascii(std::to_string(context.PageCount).c_str()));
    } else if (c == u'G') {
      // The picture is inserted as it stands, so the caller has to supply finished HTML.
      out.Raw(pictureHtml);
    }
    if (pos >= n) break;
  }
  return out.Finish();
}

}  // namespace Vexilo
