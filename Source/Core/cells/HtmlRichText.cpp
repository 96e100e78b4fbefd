/*
 * Converts HTML fragments to rich strings and back, and reads and writes the colours used in them.
 * Reading takes two passes: THtmlParser turns the markup into plain text and a list of tags with
 * their positions in that text, then FromHtmlEx replays the tags through TFontState and starts a
 * run where the font changes. Writing goes the other way: ToHtmlEx encodes the text between runs
 * and asks HtmlFontChangeTags for the tags of each font relative to the base font. The closing
 * tags still owed travel from run to run in one string.
 */
#include "Core/cells/HtmlRichText.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Core/colors/ColorContext.h"
#include "Core/text/HtmlEntities.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/text/NumberHelpers.h"
#include "Core/cells/RichString.h"
#include "Core/text/StringUtils.h"
#include "Core/colors/SystemColors.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/VxlFormat.h"

namespace Vexilo {

namespace {

// HTML font sizes 1..7 in points.
constexpr std::array<double, 7> kHtmlSizes = {8, 9, 12, 14, 18, 24, 34};
// h1..h6 in twips.
constexpr std::array<int32_t, 6> kHeadingSizes = {480, 360, 270, 240, 200, 150};
// Font sizes a spreadsheet accepts, in points.
constexpr double kMinPoints = 1;
constexpr double kMaxPoints = 409;

struct TNamedColor {
  const char16_t* Name;
  uint32_t Argb;
};

// In the order colour names are chosen when a colour is written.
constexpr TNamedColor kHtmlColors[] = {
    {u"black", 0xFF000000},  {u"green", 0xFF008000}, {u"silver", 0xFFC0C0C0}, {u"lime", 0xFF00FF00},
    {u"gray", 0xFF808080},   {u"olive", 0xFF808000}, {u"white", 0xFFFFFFFF},  {u"yellow", 0xFFFFFF00},
    {u"maroon", 0xFF800000}, {u"navy", 0xFF000080},  {u"red", 0xFFFF0000},    {u"blue", 0xFF0000FF},
    {u"purple", 0xFF800080}, {u"teal", 0xFF008080},  {u"fuchsia", 0xFFFF00FF}, {u"aqua", 0xFF00FFFF},
};

// U+00A0 is left out, so non-breaking spaces go through AppendOrdinary and are not collapsed.
bool IsHtmlWhiteSpace(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == 0x200B;
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Expects a character accepted by IsHexDigit. Setting bit 0x20 folds the case: B (0x42) becomes b
// (0x62), giving 11.
int32_t HexValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  return (c | 0x20) - u'a' + 10;
}

// The code point of the text between "&" and ";", or -1 when it is no entity. References to
// U+0000 and to surrogates would make invalid text: they decode to U+FFFD.
int32_t DecodeEntity(std::u16string_view entity) {
  const int32_t named = HtmlEntityCode(entity);
  if (named >= 0) return named;
  if (entity.size() < 2 || entity[0] != u'#') return -1;
  int64_t value = 0;
  if (entity[1] == u'x' || entity[1] == u'X') {
    const std::u16string_view digits = entity.substr(2);
    // Six hexadecimal digits reach at most 0xFFFFFF, and the decimal branch takes at most seven
    // digits besides the number sign, so value cannot overflow. Leading zeros count towards these
    // limits.
    if (digits.empty() || digits.size() > 6) return -1;
    for (char16_t c : digits) {
      if (!IsHexDigit(c)) return -1;
      value = value * 16 + HexValue(c);
    }
  } else {
    if (entity.size() > 8) return -1;
    for (char16_t c : entity.substr(1)) {
      if (c < u'0' || c > u'9') return -1;
      value = value * 10 + (c - u'0');
    }
  }
  if (value > 0x10FFFF) return -1;
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  return int32_t(value);
}

// Whether the tag text starts with the name (ASCII case ignored) followed by no letter or digit.
bool TagIs(std::u16string_view tag, std::u16string_view name) {
  if (tag.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = tag[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != name[i]) return false;
  }
  // The character after the name must end the word: "br/" matches br, but "pre" does not match p.
  return tag.size() == name.size() || !IsLetterOrDigitChar(tag[name.size()]);
}

bool IsHeadingOrDiv(std::u16string_view tag) {
  if (!tag.empty() && tag[0] == u'/') tag.remove_prefix(1);
  if (TagIs(tag, u"div")) return true;
  for (char16_t level = u'1'; level <= u'6'; ++level) {
    const char16_t name[] = {u'h', level};
    if (TagIs(tag, std::u16string_view(name, 2))) return true;
  }
  return false;
}

class THtmlParser {
 public:
  // Walks the text once; Entity and Tag return the index after what they consumed. The result is
  // moved out at the end, so a parser serves one call.
  THtmlParsedString Parse(std::u16string_view html) {
    size_t i = 0;
    while (i < html.size()) {
      const char16_t c = html[i];
      if (IsHtmlWhiteSpace(c)) {
        WhiteSpace(c);
        ++i;
      } else if (c == u'&') {
        i = Entity(html, i);
      } else if (c == u'<') {
        i = Tag(html, i);
      } else {
        AppendOrdinary(c);
        ++i;
      }
    }
    // Done last so that non-breaking spaces are not taken for collapsible blanks while parsing.
    // One character replaces one, so the tag positions stay valid.
    std::replace(result_.Text.begin(), result_.Text.end(), char16_t(0xA0), u' ');
    return std::move(result_);
  }

 private:
  bool EndsWith(char16_t c) const { return !result_.Text.empty() && result_.Text.back() == c; }

  void WhiteSpace(char16_t c) {
    if (preDepth_ > 0) {
      if (c != u'\r') AppendOrdinary(c);
      return;
    }
    // The blank is noted here and written by the next character or tag, so several blanks give
    // one, and blanks at the start, after a line break or at the very end give none.
    if (!result_.Text.empty() && !EndsWith(u' ') && !EndsWith(u'\n')) pendingBlank_ = true;
  }

  // Accepts up to 9 characters between the ampersand and the semicolon. If they do not decode, the
  // ampersand is kept as text and reading goes on right after it, so the characters that follow
  // are not lost.
  size_t Entity(std::u16string_view html, size_t i) {
    const size_t limit = std::min(html.size(), i + 11);
    for (size_t j = i + 2; j < limit; ++j) {
      if (html[j] != u';') continue;
      const int32_t code = DecodeEntity(html.substr(i + 1, j - i - 1));
      if (code < 0) break;
      if (code > 0xFFFF) {
        // Above U+FFFF two UTF-16 units are needed: U+1F600 less 0x10000 is 0xF600, which splits
        // into 0xD83D and 0xDE00.
        AppendOrdinary(char16_t(0xD800 + ((code - 0x10000) >> 10)));
        result_.Text += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        AppendOrdinary(char16_t(code));
      }
      return j + 1;
    }
    AppendOrdinary(u'&');
    return i + 1;
  }

  size_t Tag(std::u16string_view html, size_t i) {
    const size_t close = html.find(u'>', i + 1);
    if (close == std::u16string_view::npos) {
      AppendOrdinary(u'<');
      return i + 1;
    }
    const std::u16string_view tag = html.substr(i + 1, close - i - 1);
    if (TagIs(tag, u"br")) {
      AppendOrdinary(u'\n');
    } else if (TagIs(tag, u"p") || TagIs(tag, u"/p")) {
      // With a p tag between a and b, the first break is written here and the second by
      // AppendOrdinary, which leaves a blank line between them. A closing p followed by an opening
      // one finds the break in place and adds no third.
      pendingLineBreak_ = pendingParagraph_ = true;
      if (!EndsWith(u'\n')) {
        pendingBlank_ = false;
        result_.Text += u'\n';
      }
    } else {
      if (TagIs(tag, u"pre")) {
        if (preDepth_ < INT32_MAX) ++preDepth_;
      } else if (TagIs(tag, u"/pre")) {
        if (preDepth_ > 0) --preDepth_;
      } else if (IsHeadingOrDiv(tag)) {
        pendingLineBreak_ = true;
      }
      // Written before the position is taken, so a blank in front of a tag keeps the font used
      // before the tag.
      if (pendingBlank_) {
        result_.Text += u' ';
        pendingBlank_ = false;
      }
      // The pre, heading and div tags are recorded as well, while br and p have become text and
      // leave no entry. A line break still pending is written after this position and so falls
      // into the new font.
      result_.Tags.push_back({std::u16string(tag), int32_t(result_.Text.size())});
    }
    return close + 1;
  }

  // The order matters: the blank belongs to the text before, then comes the line break, then the
  // extra break of a paragraph, whose test of the second last character relies on the text already
  // ending in a line break.
  void AppendOrdinary(char16_t c) {
    std::u16string& text = result_.Text;
    if (pendingBlank_) {
      text += u' ';
      pendingBlank_ = false;
    }
    if (pendingLineBreak_) {
      if (!text.empty() && !EndsWith(u'\n')) text += u'\n';
      pendingLineBreak_ = false;
    }
    if (pendingParagraph_) {
      if (text.size() >= 2 && text[text.size() - 2] != u'\n') text += u'\n';
      pendingParagraph_ = false;
    }
    text += c;
  }

  THtmlParsedString result_;
  bool pendingBlank_ = false;
  bool pendingLineBreak_ = false;
  bool pendingParagraph_ = false;
  int32_t preDepth_ = 0;
};

// A number in the invariant settings; false for anything else.
bool TryInvariantNumber(std::u16string_view text, double& value) {
  try {
    value = StrToFloatMode(text, 0);
    return std::isfinite(value);
  } catch (const EConvertError&) {
    return false;
  }
}

// A size in twips, when it lies in the range a spreadsheet accepts.
bool TrySetSize(TVxlFont& font, double twips) {
  if (!(twips >= kMinPoints * 20 && twips <= kMaxPoints * 20)) return false;
  font.Size20 = int32_t(RoundBanker(twips));
  return true;
}

// The HTML size (0-based) nearest to a size in points, as a relative size counts from it.
int32_t HtmlSizeIndexOf(double points) {
  // Compares with the midpoints between sizes: for 11 points, 8.5 and 10.5 are too small and 13 is
  // not, so index 2 (12 points) is returned. A size exactly at a midpoint goes to the smaller
  // index.
  for (int32_t i = 0; i + 1 < int32_t(kHtmlSizes.size()); ++i) {
    if ((kHtmlSizes[i] + kHtmlSizes[i + 1]) / 2 >= points) return i;
  }
  return int32_t(kHtmlSizes.size()) - 1;
}

// Applies the "size" attribute; false when the value ends the reading.
bool ApplyHtmlSize(TVxlFont& font, std::u16string_view value, bool sizeInTwips) {
  double number;
  if (sizeInTwips) {
    if (!TryInvariantNumber(value, number)) return false;
    // The result is not passed on: a number out of range leaves the size alone and later
    // attributes are still read, while a text that is no number ends the reading.
    TrySetSize(font, number);
    return true;
  }
  std::u16string_view trimmed = value;
  while (!trimmed.empty() && IsWhiteSpaceChar(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && IsWhiteSpaceChar(trimmed.back())) trimmed.remove_suffix(1);
  if (trimmed.empty()) return false;
  const bool relative = trimmed[0] == u'+' || trimmed[0] == u'-';
  if (!TryInvariantNumber(trimmed, number)) return false;
  // A signed value counts from the current size: +1 on 11 points is index 2 + 1, so 14 points or
  // 280 twips. An unsigned 5 is index 4, so 18 points.
  double index = relative ? HtmlSizeIndexOf(font.Size20 / 20.0) + number : RoundBanker(number) - 1;
  // Clamped while still a double, because converting -1 or less to size_t is undefined. A fraction
  // left by a relative value is cut off by the conversion.
  index = std::clamp(index, 0.0, double(kHtmlSizes.size() - 1));
  font.Size20 = int32_t(kHtmlSizes[size_t(index)] * 20);
  return true;
}

void ApplyFontAttributes(TVxlFont& font, std::u16string_view tag, bool sizeInTwips, IColorContext* workbook) {
  int32_t position = int32_t(TextUntilWhiteSpace(tag).size());
  std::u16string name, value;
  while (ReadHtmlAttribute(tag, position, name, value)) {
    if (name == u"color") {
      const TUIColor color = ParseHtmlColorToExcel(workbook, value);
      // An unreadable colour stops the loop, but attributes applied before it stay in the font.
      if (color.IsEmpty()) return;
      font.Color = TExcelColor::FromArgb(color.Argb);
    } else if (name == u"face") {
      font.Name = value.substr(0, value.find(u','));
      font.Scheme = TFontScheme::None;
    } else if (name == u"point-size") {
      double points;
      std::u16string_view number = value;
      const bool percent = !number.empty() && number.back() == u'%';
      if (percent) number.remove_suffix(1);
      if (TryInvariantNumber(number, points)) TrySetSize(font, (percent ? points / 100 : points) * 20);
    } else if (name == u"size") {
      if (!ApplyHtmlSize(font, value, sizeInTwips)) return;
    }
  }
}

// The font of the tags read so far, with the fonts that closing tags go back to.
class TFontState {
 public:
  explicit TFontState(const TVxlFont& font) : current_(font) {}
  TVxlFont& Current() { return current_; }
  void Push() { stack_.push_back(current_); }
  // A closing tag without a saved font is ignored. The stack does not record which tag saved a
  // font, so a closing font, big, small, tt or heading tag takes the latest one.
  void Pop() {
    if (stack_.empty()) return;
    current_ = std::move(stack_.back());
    stack_.pop_back();
  }

  void Apply(const std::u16string& tagText, bool sizeInTwips, IColorContext* workbook) {
    const std::u16string tag = LowerCaseAscii(tagText);
    const std::u16string name = TextUntilWhiteSpace(tag);
    // Style tags set or clear their bit directly and do not use the stack, so one closing b ends
    // bold however deep it was nested. Tags that do use the stack restore the whole font, styles
    // included.
    if (SetStyle(name, TVxlFontStyles::Bold, {u"b", u"strong"})) return;
    if (SetStyle(name, TVxlFontStyles::Italic, {u"i", u"em"})) return;
    if (SetStyle(name, TVxlFontStyles::StrikeOut, {u"s", u"strike"})) return;
    if (SetStyle(name, TVxlFontStyles::Subscript, {u"sub"})) return;
    if (SetStyle(name, TVxlFontStyles::Superscript, {u"sup"})) return;
    if (name == u"u" || name == u"/u") {
      current_.Underline = name == u"u" ? TVxlUnderline::Single : TVxlUnderline::None;
    } else if (name == u"font") {
      Push();
      ApplyFontAttributes(current_, tag, sizeInTwips, workbook);
    } else if (name == u"big" || name == u"small") {
      Push();
      ApplyHtmlSize(current_, name == u"big" ? u"+1" : u"-1", false);
    } else if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6') {
      Push();
      current_.Size20 = kHeadingSizes[size_t(name[1] - u'1')];
      current_.Style = current_.Style | TVxlFontStyles::Bold;
    } else if (name == u"tt") {
      Push();
      current_.Name = u"Courier New";
    } else if (name == u"/font" || name == u"/big" || name == u"/small" || name == u"/tt" ||
               (name.size() == 3 && name[0] == u'/' && name[1] == u'h' && name[2] >= u'1' && name[2] <= u'6')) {
      Pop();
    }
  }

 private:
  // True for the opening or closing form of one of the names, which ends Apply; false lets it try
  // the next group.
  bool SetStyle(const std::u16string& name, TVxlFontStyles style, std::initializer_list<std::u16string_view> names) {
    for (std::u16string_view n : names) {
      if (name == n) {
        current_.Style = current_.Style | style;
        return true;
      }
      if (name.size() == n.size() + 1 && name[0] == u'/' && std::u16string_view(name).substr(1) == n) {
        current_.Style = current_.Style & ~style;
        return true;
      }
    }
    return false;
  }

  TVxlFont current_;
  std::vector<TVxlFont> stack_;
};

// The HTML size 1..7 of a size in points, for the size attribute written.
int32_t HtmlSizeOf(double points) {
  for (int32_t i = 1; i <= 6; ++i) {
    if ((kHtmlSizes[size_t(i - 1)] + kHtmlSizes[size_t(i)]) / 2 > points) return i;
  }
  return 7;
}

// The colour of a font as written: resolved in the workbook, automatic as black.
std::u16string FontColorName(IColorContext* workbook, const TVxlFont& font) {
  return HtmlColorName(font.Color.ToUIColorWithDefault(workbook, TUIColor::Create(0xFF000000)));
}

bool IsUnderlined(const TVxlFont& font) { return font.Underline != TVxlUnderline::None; }

}  // namespace

std::u16string HtmlTagEnd(THtmlVersion version) { return version == THtmlVersion::XHtml ? u" />" : u">"; }

std::u16string HtmlEncode(std::u16string_view text, THtmlVersion version) { return HtmlEncodeEx(text, version, 0); }

// The line feed mode also decides how hard blanks are kept. Of three blanks between two letters
// the first is written as it is and the other two are hard: mode 0 writes them as entities, mode 3
// as U+00A0 in one shared span, other modes as plain blanks.
std::u16string HtmlEncodeEx(std::u16string_view text, THtmlVersion version, THtmlLineFeedMode lineFeedMode) {
  std::u16string out;
  out.reserve(text.size());
  const size_t n = text.size();
  // A blank at either end or after another blank would collapse in HTML: it is written as a
  // non-breaking space.
  auto isHardBlank = [&](size_t i) { return text[i] == u' ' && (i == 0 || i == n - 1 || text[i - 1] == u' '); };
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c == u'\n') {
      switch (lineFeedMode) {
        case 0: out += u"<br" + HtmlTagEnd(version); break;
        case 1: out += u"&#x0A;"; break;
        case 2: out += u' '; break;
        default: out += u"<br />"; break;
      }
    } else if (c == u'\r') {
      // Skipping the carriage return makes CR LF a single break.
      continue;
    } else if (isHardBlank(i)) {
      if (lineFeedMode == 0) {
        out += u"&nbsp;";
      } else if (lineFeedMode == 3) {
        if (i == 0 || !isHardBlank(i - 1)) out += u"<span style='mso-spacerun:yes'>";
        out += char16_t(0xA0);
        if (i + 1 == n || !isHardBlank(i + 1)) out += u"</span>";
      } else {
        out += u' ';
      }
    } else {
      const char16_t* name = lineFeedMode == 3 ? XmlEntityName(c) : HtmlEntityName(c);
      if (name != nullptr) {
        out += u'&';
        out += name;
        out += u';';
      } else {
        out += c;
      }
    }
  }
  return out;
}

THtmlParsedString THtmlParsedString::Create(std::u16string_view html) { return THtmlParser().Parse(html); }

TRichString TRichString::FromHtml(std::u16string_view html, const TVxlFormat& baseFormat, IColorContext* workbook) {
  return FromHtmlEx(html, baseFormat, false, workbook);
}

// Replays the parsed tags over a copy of the base font and records a run where the font differs
// from that of the last run. Bold around the b of "abc" gives a bold run at 1 and a run at 2 with
// the base font again.
TRichString TRichString::FromHtmlEx(std::u16string_view html, const TVxlFormat& baseFormat, bool sizeInTwips,
                                    IColorContext* workbook) {
  THtmlParsedString parsed = THtmlParsedString::Create(html);
  TFontState state(baseFormat.Font);
  TVxlFont lastRunFont = baseFormat.Font;
  TRTFRuns runs;
  const std::vector<THtmlTag>& tags = parsed.Tags;
  for (size_t i = 0; i < tags.size();) {
    const int32_t position = tags[i].Position;
    // All tags at one position are applied before the fonts are compared, so b and i opened
    // together give one run, and a b closed at once gives none.
    for (; i < tags.size() && tags[i].Position == position; ++i) state.Apply(tags[i].Text, sizeInTwips, workbook);
    if (!(state.Current() == lastRunFont) && position < int32_t(parsed.Text.size())) {
      lastRunFont = state.Current();
      runs.push_back({position, lastRunFont});
    }
  }
  return CreateWithRuns(std::move(parsed.Text), runs);
}

std::u16string TRichString::ToHtml(IColorContext* workbook, const TVxlFormat& baseFormat, bool useCss,
                                   THtmlVersion version) const {
  return ToHtmlEx(workbook, baseFormat, 0, false, nullptr, useCss, version);
}

std::u16string TRichString::ToHtmlWithEvent(IColorContext* workbook, const TVxlFormat& baseFormat, bool useCss,
                                            THtmlVersion version, IHtmlFontEvent* fontEvent) const {
  return ToHtmlEx(workbook, baseFormat, 0, false, fontEvent, useCss, version);
}

std::u16string TRichString::ToHtmlEx(IColorContext* workbook, const TVxlFormat& baseFormat, int32_t lineFeedMode,
                                     bool sizeInTwips, IHtmlFontEvent* fontEvent, bool useCss,
                                     THtmlVersion version) const {
  if (Value.empty()) return {};
  if (RunCount() == 0) return HtmlEncodeEx(Value, version, lineFeedMode);
  const TVxlFont& base = baseFormat.Font;
  std::u16string out, closing;
  const TRTFRuns& runs = GetRuns();
  const bool struck = HasStyle(base.Style, TVxlFontStyles::StrikeOut);
  // Text before the first run gets its decoration here, since HtmlFontStyleCss serves the runs
  // alone. The end tag waits in closing until the first run takes it over; a run at 0 leaves no
  // such text.
  if (useCss && runs.front().FirstChar != 0 && (IsUnderlined(base) || struck)) {
    out += u"<span style = 'text-decoration: ";
    if (IsUnderlined(base)) out += u"underline";
    if (struck) out += u" line-through";
    out += u";'>";
    closing = u"</span>";
  }
  const size_t length = Value.size();
  size_t pieceEnd = 0;
  for (const TRTFRun& run : runs) {
    // Runs are expected in ascending order: after a run at 4, one at 2 is skipped because its text
    // is already written.
    if (run.FirstChar < 0 || size_t(run.FirstChar) < pieceEnd) continue;
    const size_t start = std::min(pieceEnd, length);
    const size_t first = std::min(size_t(run.FirstChar), length);
    // Each piece is encoded separately, so a blank just before the start of a run ends its piece
    // and counts as a hard blank.
    out += HtmlEncodeEx(std::u16string_view(Value).substr(start, first - start), version, lineFeedMode);
    out += HtmlFontChangeTags(workbook, base, sizeInTwips, fontEvent, closing, useCss, run.Font);
    pieceEnd = size_t(run.FirstChar);
  }
  if (pieceEnd < length) out += HtmlEncodeEx(std::u16string_view(Value).substr(pieceEnd), version, lineFeedMode);
  return out + closing;
}

// closingTags links successive calls: it enters with the tags that end the previous font and
// leaves with those that end the new one. The caller passes the same string each time and appends
// it after the last text, as ToHtmlEx does. The new tags describe the difference from baseFont,
// not from the previous run.
std::u16string HtmlFontChangeTags(IColorContext* workbook, const TVxlFont& baseFont, bool sizeInTwips,
                                  IHtmlFontEvent* fontEvent, std::u16string& closingTags, bool useCss,
                                  const TVxlFont& newFont) {
  std::u16string result = std::move(closingTags);
  closingTags.clear();
  if (useCss) {
    const std::u16string css = HtmlFontStyleCss(workbook, baseFont, newFont, fontEvent);
    if (!css.empty()) {
      result += FormatWithArgs(u"<span style ='{0}'>", {css});
      closingTags = u"</span>";
    }
    return result;
  }
  struct TStyleTag {
    bool Added;
    const char16_t* Name;
  };
  // Tags can add a style but not take one away: bold in the base and not in the new font yields
  // nothing here, where the CSS form writes normal.
  auto added = [&](TVxlFontStyles s) { return HasStyle(newFont.Style, s) && !HasStyle(baseFont.Style, s); };
  const TStyleTag styles[] = {
      {added(TVxlFontStyles::Bold), u"b"},          {added(TVxlFontStyles::Italic), u"i"},
      {added(TVxlFontStyles::StrikeOut), u"strike"}, {added(TVxlFontStyles::Subscript), u"sub"},
      {added(TVxlFontStyles::Superscript), u"sup"},  {IsUnderlined(newFont) && !IsUnderlined(baseFont), u"u"},
  };
  for (const TStyleTag& style : styles) {
    if (!style.Added) continue;
    result += u'<' + std::u16string(style.Name) + u'>';
    // Put in front so that tags close in reverse order: b then i opened, i then b closed.
    closingTags = u"</" + std::u16string(style.Name) + u'>' + closingTags;
  }
  const bool sizeDiffers = newFont.Size20 != baseFont.Size20;
  const bool nameDiffers = newFont.Name != baseFont.Name;
  const bool colorDiffers = !(newFont.Color == baseFont.Color);
  if (sizeDiffers || nameDiffers || colorDiffers) {
    result += u"<font";
    if (sizeDiffers) {
      // 220 twips are 11 points, written as 220 or as HTML size 3. Reading the result back needs
      // the same sizeInTwips.
      const int32_t size = sizeInTwips ? newFont.Size20 : HtmlSizeOf(newFont.Size20 / 20.0);
      result += FormatWithArgs(u" size = '{0}'", {size});
    }
    if (nameDiffers) result += FormatWithArgs(u" face = '{0}'", {newFont.Name});
    if (colorDiffers) result += FormatWithArgs(u" color = '{0}'", {FontColorName(workbook, newFont)});
    result += u'>';
    closingTags = u"</font>" + closingTags;
  }
  return result;
}

std::u16string HtmlFontStyleCss(IColorContext* workbook, const TVxlFont& baseFont, const TVxlFont& newFont,
                                IHtmlFontEvent* fontEvent) {
  std::u16string css;
  auto differs = [&](TVxlFontStyles s) { return HasStyle(newFont.Style, s) != HasStyle(baseFont.Style, s); };
  auto has = [&](TVxlFontStyles s) { return HasStyle(newFont.Style, s); };
  if (differs(TVxlFontStyles::Bold)) {
    css += FormatWithArgs(u"font-weight:{0};", {has(TVxlFontStyles::Bold) ? u"bold" : u"normal"});
  }
  if (differs(TVxlFontStyles::Italic)) {
    css += FormatWithArgs(u"font-style:{0};", {has(TVxlFontStyles::Italic) ? u"italic" : u"normal"});
  }
  // Written whenever the new font is decorated, even if the base is too, because the span around
  // the text before the first run has been closed by then.
  if (has(TVxlFontStyles::StrikeOut) || IsUnderlined(newFont)) {
    std::u16string decoration = has(TVxlFontStyles::StrikeOut) ? u"line-through" : u"";
    if (IsUnderlined(newFont)) decoration += u" underline";
    css += FormatWithArgs(u"text-decoration:{0};", {decoration});
  }
  if (differs(TVxlFontStyles::Subscript) || differs(TVxlFontStyles::Superscript)) {
    // Subscript wins when both bits are set, and baseline undoes a base font that is raised or
    // lowered.
    const char16_t* align = has(TVxlFontStyles::Subscript)     ? u"sub"
                            : has(TVxlFontStyles::Superscript) ? u"super"
                                                               : u"baseline";
    css += FormatWithArgs(u"vertical-align:{0};", {align});
  }
  if (newFont.Size20 != baseFont.Size20) {
    css += FormatWithArgsInvariant(u"font-size:{0:##}pt;", {newFont.Size20 / 20.0});
  }
  if (newFont.Name != baseFont.Name) {
    THtmlFontEventArgs args{workbook, newFont, newFont.Name};
    // Double quotes fit inside the single-quoted style attribute that HtmlFontChangeTags writes.
    // They are added before the event, so the handler gets the quoted name, and what then stands
    // in args is written as it is.
    if (args.FontFamily.find(u' ') != std::u16string::npos) args.FontFamily = u'"' + args.FontFamily + u'"';
    if (fontEvent != nullptr) fontEvent->DoHtmlFont(args);
    css += FormatWithArgs(u"font-family:{0};", {args.FontFamily});
  }
  if (!(newFont.Color == baseFont.Color)) {
    css += FormatWithArgs(u"color:{0};", {FontColorName(workbook, newFont)});
  }
  return css;
}

std::u16string HtmlFontColorStart(TUIColor color, bool useCss) {
  return FormatWithArgs(useCss ? u"<span style = 'color:{0};'>" : u"<font color = '{0}'>", {HtmlColorName(color)});
}

std::u16string HtmlFontColorEnd(bool useCss) { return useCss ? u"</span>" : u"</font>"; }

// Three digits are doubled one by one, so #1af reads as 11aaff. Other lengths take up to six
// digits and are filled with zeros on the right, so #12 reads as 120000. The result is opaque; a
// bad digit or an unknown name gives the empty colour.
TUIColor ParseHtmlColor(std::u16string_view text) {
  if (text.empty()) return TUIColor::Empty();
  if (text[0] == u'#') {
    std::u16string digits;
    if (text.size() == 4) {
      for (char16_t c : text.substr(1)) digits.append(2, c);
    } else {
      digits = std::u16string(text.substr(1, 6));
      digits.resize(6, u'0');
    }
    uint32_t rgb = 0;
    for (char16_t c : digits) {
      if (!IsHexDigit(c)) return TUIColor::Empty();
      rgb = rgb * 16 + uint32_t(HexValue(c));
    }
    return TUIColor::Create(0xFF000000 | rgb);
  }
  const std::u16string name = LowerCaseAscii(text);
  for (const TNamedColor& color : kHtmlColors) {
    if (name == color.Name) return TUIColor::Create(color.Argb);
  }
  return TUIColor::Empty();
}

// Plain integers are indexes; other text goes to ParseHtmlColor. Both 1 and 8 lead to palette
// entry 1, as 7 is taken off numbers above 7. 62 becomes 55, the last index sent to the palette,
// and 64 becomes 57, which asks for system colour index 1.
TUIColor ParseHtmlColorToExcel(IColorContext* workbook, std::u16string_view text) {
  int32_t n;
  if (!TryStrToIntPlain(text, n)) return ParseHtmlColor(text);
  if (n > 7) n -= 7;
  if (n <= 55) {
    // Palette entries are numbered from 1; without a workbook there is no palette.
    if (n < 1 || workbook == nullptr) return TUIColor::Empty();
    return workbook->GetColorPalette(n);
  }
  const TSystemColor system = SystemColorFromWinIndex(n - 56);
  return system == 0 ? TUIColor::Empty() : SystemColorToUIColor(system);
}

std::u16string HtmlColorName(TUIColor color) {
  for (const TNamedColor& named : kHtmlColors) {
    if (color == TUIColor::Create(named.Argb)) return named.Name;
  }
  return FormatWithArgs(u"#{0:x2}{1:x2}{2:x2}", {int32_t(color.R()), int32_t(color.G()), int32_t(color.B())});
}

std::u16string ExcelColorToHtml(IColorContext* workbook, const TExcelColor& color) {
  const TUIColor c = color.ToUIColor(workbook);
  return u"#" + FormatWithArgs(u"{0:X2}{1:X2}{2:X2}", {int32_t(c.R()), int32_t(c.G()), int32_t(c.B())});
}

// Skips one character at position without looking at it, then reads six: either hexadecimal
// digits, or a two-digit theme with a signed tint in hundredths, so 04-025 is theme 4 with tint
// -0.25. A full code moves position by 7 even when it is invalid; a text too short moves it to the
// end, so a loop over codes still advances.
TExcelColor ReadHexColorAt(std::u16string_view text, int32_t& position) {
  if (position < 0 || int64_t(text.size()) - position < 7) {
    position = int32_t(text.size());
    return TExcelColor::Automatic();
  }
  const std::u16string_view code = text.substr(size_t(position) + 1, 6);
  position += 7;
  if (code[2] == u'+' || code[2] == u'-') {
    int32_t theme, hundredths;
    if (!TryStrToIntPlain(code.substr(0, 2), theme) || !TryStrToIntPlain(code.substr(2), hundredths) ||
        theme < 0 || theme > 11) {
      return TExcelColor::Automatic();
    }
    return TExcelColor::FromThemeTint(theme, hundredths / 100.0);
  }
  uint32_t rgb = 0;
  for (char16_t c : code) {
    if (!IsHexDigit(c)) return TExcelColor::Automatic();
    rgb = rgb * 16 + uint32_t(HexValue(c));
  }
  return TExcelColor::FromArgb(0xFF000000 | rgb);
}

// Characters of an unquoted value; a comma, slash or percent sign ends it, so values containing
// these need quotes.
bool IsHtmlAttributeChar(char16_t c) {
  return IsLetterOrDigitChar(c) || c == u'#' || c == u'+' || c == u'-' || c == u'.' || c == u':' || c == u'_';
}

// On success position lands behind the value, ready for the next call. On failure it is unchanged,
// though name may already be overwritten. A name without an equals sign or a value with an
// unclosed quote counts as failure, which ends the loop in ApplyFontAttributes.
bool ReadHtmlAttribute(std::u16string_view text, int32_t& position, std::u16string& name, std::u16string& value) {
  const size_t n = text.size();
  size_t i = position < 0 ? n : size_t(position);
  auto skipBlanks = [&] {
    while (i < n && IsWhiteSpaceChar(text[i])) ++i;
  };
  skipBlanks();
  const size_t nameStart = i;
  while (i < n && (IsLetterOrDigitChar(text[i]) || text[i] == u'-' || text[i] == u'_')) ++i;
  if (i == nameStart) return false;
  name = std::u16string(text.substr(nameStart, i - nameStart));
  skipBlanks();
  if (i >= n || text[i] != u'=') return false;
  ++i;
  skipBlanks();
  if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
    const size_t close = text.find(text[i], i + 1);
    if (close == std::u16string_view::npos) return false;
    value = std::u16string(text.substr(i + 1, close - i - 1));
    i = close + 1;
  } else {
    const size_t valueStart = i;
    while (i < n && IsHtmlAttributeChar(text[i])) ++i;
    value = std::u16string(text.substr(valueStart, i - valueStart));
  }
  position = int32_t(i);
  return true;
}

std::u16string TextUntilWhiteSpace(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && !IsWhiteSpaceChar(text[i])) ++i;
  return std::u16string(text.substr(0, i));
}

}  // namespace Vexilo
