#pragma once
// Text with character formatting: a plain string and an ordered list of runs, each saying that from
// its first character on a given font applies. Characters before the first run use the cell's font.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "Core/cells/VxlFont.h"

namespace Vexilo {

class IColorContext;
class IFontList;
class IHtmlFontEvent;
struct TVxlFormat;
enum class THtmlVersion : int32_t;

struct TRTFRun {
  int32_t FirstChar = 0;  // 0-based index of the first character the run formats
  TVxlFont Font;

  void Clear() { *this = TRTFRun(); }
  bool operator==(const TRTFRun&) const = default;
  bool Equals(const TRTFRun& other) const { return *this == other; }
};

using TRTFRuns = std::vector<TRTFRun>;

// Orders runs by their first character.
struct RTFFirstCharComparer {
  bool operator()(const TRTFRun& a, const TRTFRun& b) const { return a.FirstChar < b.FirstChar; }
};

class TRichString {
 public:
  TRichString() = default;
  TRichString(const std::u16string& text) : Value(text) {}  // NOLINT: implicit like a string
  TRichString(std::u16string&& text) noexcept : Value(std::move(text)) {}  // NOLINT: moved in at once
  TRichString(const char16_t* text) : Value(text ? text : u"") {}  // NOLINT

  static TRichString Create(std::u16string text) { return TRichString(std::move(text)); }
  static TRichString Empty() { return TRichString(); }
  static TRichString FromString(std::u16string text) { return TRichString(std::move(text)); }
  static TRichString CreateWithRuns(std::u16string text, const TRTFRuns& runs);
  // The run array is shared, not copied (arrays stored in rich strings are never changed).
  static TRichString CreateSharingRuns(std::u16string text, std::shared_ptr<const TRTFRuns> runs);
  // A missing list gives no runs.
  static TRichString CreateFromRunList(std::u16string text, const TRTFRuns* runs);
  // The runs of a binary workbook: 4 bytes each, first character and font index.
  static TRichString FromBiffRuns(std::u16string text, std::span<const uint8_t> runs, IFontList* workbook);

  const std::u16string& ToString() const { return Value; }
  const std::u16string& GetText() const { return Value; }
  int32_t Length() const { return int32_t(Value.size()); }
  int32_t RunCount() const { return runs_ ? int32_t(runs_->size()) : 0; }
  // A copy of the run; an index outside the runs raises ERangeError.
  TRTFRun GetRun(int32_t index) const;
  const TRTFRuns& GetRuns() const;
  std::shared_ptr<const TRTFRuns> SharedRuns() const { return runs_; }

  // Same text (case-sensitive) and equal runs at every index.
  bool operator==(const TRichString& other) const;
  bool Equals(const TRichString& other) const { return *this == other; }
  int32_t GetHashCode() const;

  TRichString Replace(std::u16string_view oldText, std::u16string_view newText) const {
    return ReplaceEx(oldText, newText, false);
  }
  // Every occurrence replaced; runs keep their place relative to the text around them, a run that
  // began where an occurrence began now begins where the new text begins, and runs that began
  // inside an occurrence are dropped.
  TRichString ReplaceEx(std::u16string_view oldText, std::u16string_view newText, bool ignoreCase) const;
  // Concatenation; the second text's runs move by the first text's length, nothing is merged.
  TRichString Add(const TRichString& other) const;

  // HTML fragments (HtmlRichText.h): the tags change the base format's font; sizes are HTML sizes,
  // or twips with sizeInTwips.
  static TRichString FromHtml(std::u16string_view html, const TVxlFormat& baseFormat, IColorContext* workbook);
  static TRichString FromHtmlEx(std::u16string_view html, const TVxlFormat& baseFormat, bool sizeInTwips,
                                IColorContext* workbook);
  std::u16string ToHtml(IColorContext* workbook, const TVxlFormat& baseFormat, bool useCss,
                        THtmlVersion version) const;
  std::u16string ToHtmlWithEvent(IColorContext* workbook, const TVxlFormat& baseFormat, bool useCss,
                                 THtmlVersion version, IHtmlFontEvent* fontEvent) const;
  std::u16string ToHtmlEx(IColorContext* workbook, const TVxlFormat& baseFormat, int32_t lineFeedMode,
                          bool sizeInTwips, IHtmlFontEvent* fontEvent, bool useCss, THtmlVersion version) const;

  std::u16string Value;

 private:
  std::shared_ptr<const TRTFRuns> runs_;
};

// The 4-byte runs of the binary format, sorted; of several runs at one character the last stays.
TBytes RunsToBiffRuns(IFontList* workbook, const TRTFRuns& runs);
// Byte length / 4 runs (a remainder is ignored), fonts read from the workbook.
TRTFRuns BiffRunsFromBytes(IFontList* workbook, std::span<const uint8_t> bytes);
// Copies of the runs 0..highIndex.
TRTFRuns CopyRunArray(const TRTFRuns& runs, int32_t highIndex);
// count runs from start; past highIndex + 1 raises EAssertionFailed.
TRTFRuns CopyRunRange(const TRTFRuns& runs, int32_t highIndex, int32_t start, int32_t count);

}  // namespace Vexilo
