#pragma once
// A number-format code compiled once into the steps that render a value: its sections with their
// conditions and colours, and per section a list of operations (literal text, date and time parts,
// elapsed-time counts, digit templates, fractions). Compiling reads the code the way a spreadsheet
// program does; rendering then only generates digits and copies text. The compiled form does not
// depend on the format settings (separators and names are read while rendering), so one compiled
// form serves every settings record; it is cached per distinct code and thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/numberformat/FormatSections.h"
#include "Core/numberformat/FormattedValue.h"

namespace Vexilo {

struct TRegionalSettings;

// What rendering needs besides the value: the settings in force, the workbook's date system and
// its colour palette for "[ColorN]" (entry 1 first; none: such brackets give no colour).
struct TNumberFormatContext {
  const TRegionalSettings* Settings = nullptr;
  bool Dates1904 = false;
  const std::vector<uint32_t>* Palette = nullptr;
};

class TCompiledNumberFormat {
 public:
  explicit TCompiledNumberFormat(std::u16string_view code);
  ~TCompiledNumberFormat();
  TCompiledNumberFormat(const TCompiledNumberFormat&) = delete;
  TCompiledNumberFormat& operator=(const TCompiledNumberFormat&) = delete;

  // The compiled form of a code from this thread's cache (compiled on first use). The reference
  // stays valid until the next call of Get on the same thread.
  static const TCompiledNumberFormat& Get(std::u16string_view code);
  // The same compiled form, held for as long as the caller keeps it.
  static std::shared_ptr<const TCompiledNumberFormat> Share(std::u16string_view code);

  const TFormatSections& Sections() const noexcept { return sections_; }
  bool IsEmpty() const noexcept { return sections_.Count() == 0; }

  // A number with a non-empty code: the chosen section rendered, or the general text when no
  // section is for the value. Never raises for a bad code.
  void FormatNumber(double x, const TNumberFormatContext& context, TFormattedValue& result) const;
  // A calendar date-time: its serial in the workbook's date system, rendered like a number.
  void FormatDateTime(double dateTime, const TNumberFormatContext& context, TFormattedValue& result) const;
  // A text value with the code's text section; plainText is the value's own text.
  void FormatText(std::u16string_view plainText, const TNumberFormatContext& context, TFormattedValue& result) const;

  struct TSection;
  struct TTextSection;

 private:
  enum class TSystemFormat : uint8_t { None, LongDate, LongTime };
  // "[$-F800]" and "[$-F400]": the system's long date or long time of a calendar value.
  static std::u16string SystemDateTimeText(TSystemFormat system, double dateTime, const TRegionalSettings& settings);
  void RenderSection(int32_t index, double x, bool signFlag, const TNumberFormatContext& context,
                     TFormattedValue& result) const;
  static void RenderCompiled(const TSection& section, double x, bool signFlag, const TNumberFormatContext& context,
                             TFormattedValue& result);

  TFormatSections sections_;
  std::vector<std::unique_ptr<TSection>> compiled_;
  std::vector<TSystemFormat> systemFormats_;
  std::unique_ptr<TTextSection> textSection_;
  // One compiled section without a condition: every number goes to it, with no section to choose.
  bool oneSection_ = false;
};

// The characters besides the sign that a general number takes in a cell of the standard width.
inline constexpr int32_t kGeneralNumberWidth = 11;

// The general text of a number for an empty format code: 10 significant digits below 1E10, 11
// below 1E11, else 6, and no more than `width` characters besides the sign hold (0.333333333 in
// 11); fixed notation while the whole part fits (below 0.0001: while every digit fits, as
// "0.000000001" does), scientific ("1.23457E+11", "1.2E-09") otherwise.
// A narrower width (a narrower cell) takes fewer digits, rounded; where not even one digit fits,
// the text is wider than the width.
std::u16string GeneralNumberText(double x, char16_t decimalSeparator, int32_t width = kGeneralNumberWidth);
// The same text appended to out.
void AppendGeneralNumberText(double x, char16_t decimalSeparator, int32_t width, std::u16string& out);

}  // namespace Vexilo
