#include "Core/graphics/FontRenderEngine.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

#include "Core/graphics/RowColScaling.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

constexpr int32_t kPointsPerInch = 72;  // measuring at 72 dpi gives points
constexpr uint8_t kStackedRotation = 255;

// One font per cell font and scale; what changes the measured widths is the name (ignoring case),
// the size and the style set.
class TFontMeasurer : public TRenderMeasurer {
 public:
  const TUIFont& GetFontHandle(const TVxlFont& font, double scale) override {
    auto key = std::make_tuple(UpperCaseAscii(font.Name), font.Size20, uint8_t(UIFontStyleOf(font)), scale);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
      found = fonts_.emplace(key, CreateMeasuringFont(font.Name, UIFontStyleOf(font), font.Size20 / 20.0 * scale))
                  .first;
    }
    return *found->second;
  }

 private:
  std::map<std::tuple<std::u16string, int32_t, uint8_t, double>, std::unique_ptr<TUIFont>> fonts_;
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Lays out one paragraph (a text without line feeds) into lines no wider than availableWidth.
class TParagraphWrapper {
 public:
  TParagraphWrapper(const TUIFont& font, double availableWidth, double lineHeight, TRenderLineList& lines)
      : font_(font), available_(availableWidth), lineHeight_(lineHeight), lines_(lines) {}

  void Wrap(std::u16string_view text) {
    const double whole = Measure(text);
    if (whole <= available_ || text.empty()) {
      lines_.Add(whole, lineHeight_);
      return;
    }
    const int32_t before = lines_.Count();
    size_t start = 0;
    while (start < text.size()) start = AddLine(text, start);
    if (lines_.Count() == before) lines_.Add(0, lineHeight_);
  }

 private:
  double Measure(std::u16string_view text) const { return font_.MeasureString(text, kPointsPerInch); }

  static size_t SkipSpaces(std::u16string_view text, size_t pos) {
    while (pos < text.size() && text[pos] == u' ') ++pos;
    return pos;
  }

  // Adds the line that starts at start; returns where the next one starts.
  size_t AddLine(std::u16string_view text, size_t start) {
    size_t end = start;
    double width = 0;
    for (size_t scan = start; scan < text.size();) {
      size_t wordEnd = scan;
      while (wordEnd < text.size() && text[wordEnd] != u' ') ++wordEnd;
      const double w = Measure(text.substr(start, wordEnd - start));
      if (w > available_) break;
      if (wordEnd > start) {
        end = wordEnd;
        width = w;
      }
      scan = SkipSpaces(text, wordEnd);
    }
    if (end == start) {
      // Only spaces are left: they take no line of their own.
      if (SkipSpaces(text, start) == text.size()) return text.size();
      end = start + FittingChars(text.substr(start));
      width = Measure(text.substr(start, end - start));
    }
    lines_.Add(width, lineHeight_);
    return SkipSpaces(text, end);
  }

  // How many characters from the start of the text fit, at least one (a surrogate pair counts as one).
  size_t FittingChars(std::u16string_view text) const {
    size_t low = 1, high = text.size();
    while (low < high) {
      const size_t mid = (low + high + 1) / 2;
      if (Measure(text.substr(0, mid)) <= available_) low = mid;
      else high = mid - 1;
    }
    if (low < text.size() && IsHighSurrogate(text[low - 1])) ++low;
    return low;
  }

  const TUIFont& font_;
  double available_;
  double lineHeight_;
  TRenderLineList& lines_;
};

}  // namespace

std::unique_ptr<TRenderMeasurer> TFontRenderEngine::CreateMeasurer() { return std::make_unique<TFontMeasurer>(); }

double TFontRenderEngine::GetTextAngle(uint8_t rotation, bool& vertical) const {
  vertical = rotation == kStackedRotation;
  if (rotation <= 90) return rotation;
  if (rotation <= 180) return 90.0 - rotation;
  return 0;
}

void TFontRenderEngine::SplitText(const TRichString& text, bool vertical, TRenderTextSize& size,
                                  TRenderLineList& lines, double availableWidth, const TUIFont& font,
                                  double /*scale: the font is made at its scale*/) {
  lines.Clear();
  const std::u16string_view plain = text.ToString();
  const double lineHeight = font.GetHeight(kPointsPerInch);
  if (vertical) {
    for (size_t i = 0; i < plain.size(); ++i) {
      if (plain[i] == u'\n' || plain[i] == u'\r') continue;
      const size_t length = IsHighSurrogate(plain[i]) && i + 1 < plain.size() ? 2 : 1;
      lines.Add(font.MeasureString(plain.substr(i, length), kPointsPerInch), lineHeight);
      i += length - 1;
    }
  } else {
    TParagraphWrapper wrapper(font, availableWidth, lineHeight, lines);
    size_t start = 0;
    while (true) {
      const size_t feed = plain.find_first_of(u"\r\n", start);
      wrapper.Wrap(plain.substr(start, feed == std::u16string_view::npos ? std::u16string_view::npos : feed - start));
      if (feed == std::u16string_view::npos) break;
      // "\r\n" is one line break.
      start = feed + (plain[feed] == u'\r' && feed + 1 < plain.size() && plain[feed + 1] == u'\n' ? 2 : 1);
    }
  }
  size = {};
  for (int32_t i = 0; i < lines.Count(); ++i) {
    size.Width = std::max(size.Width, lines.LineWidth(i));
    size.Height += lines.LineHeight(i);
  }
}

void RegisterFontRenderEngine() { SetRenderGraphicsFactory(std::make_unique<TFontRenderEngine>()); }

}  // namespace Vexilo
