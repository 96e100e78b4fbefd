#pragma once
// The numeric part of a number-format section compiled into a template: digit placeholders "0",
// "#" and "?", the decimal point, thousands grouping and scaling by commas, percent signs, the
// exponent of scientific codes, and fractions ("# ?/?", "?/8"). Rendering writes the digits of a
// value into the template; the minus sign is the section's business.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

struct TRegionalSettings;

class TDigitTemplate {
 public:
  // Scans section[start..]; HasPlaceholder() tells whether the rest holds a digit placeholder.
  // allowFraction false reads "/" as plain text (used for the pieces of a fraction).
  TDigitTemplate(std::u16string_view section, size_t start, bool allowFraction = true);
  ~TDigitTemplate();
  TDigitTemplate(TDigitTemplate&&) noexcept;
  TDigitTemplate& operator=(TDigitTemplate&&) noexcept;

  bool HasPlaceholder() const noexcept { return !mantissa_.Positions.empty() || !exponent_.Positions.empty(); }

  // Appends the rendering of |x|. False when the value cannot be shown (not finite): the caller
  // shows "#NUM!" instead of the section. fillAt, when given, receives the index in out of the
  // character a "*" repeats to fill a cell, or is left as it is when there is none.
  bool Render(double x, const TRegionalSettings& settings, std::u16string& out, int32_t* fillAt = nullptr) const;

 private:
  struct TFraction;
  enum class TChar : uint8_t { Text, Placeholder, DecimalSeparator };
  struct TRun {
    std::vector<int32_t> Positions;  // template positions of the placeholders, left to right
    int32_t IntegerCount = -1;       // placeholders before the first decimal point
    int32_t DecimalPos = -1;         // template position of the first decimal separator
  };
  struct TDigits;
  // What one placeholder becomes: up to a digit and a thousands separator (0 = nothing).
  struct TReplacement {
    char16_t First = 0;
    char16_t Second = 0;
  };

  // The plain layout most codes have ("0.00", "#,##0", "0%", "[$€-407]#,##0.00"): text, then the
  // integer placeholders ("#"s before "0"s), a decimal point and the decimal ones ("0"s before
  // "#"s) with nothing between them, then text. Such a template is rendered without placing each
  // placeholder; it shows the same text the placing would.
  struct TPlainLayout {
    bool Plain = false;
    int32_t DigitsStart = 0;    // template position of the first integer digit
    int32_t DigitsEnd = 0;      // template position after the last placeholder or the point
    int32_t IntegerZeros = 0;   // "0" integer placeholders: the integer digits always shown
    int32_t DecimalZeros = 0;   // "0" decimal placeholders: the decimals always shown
    int32_t Decimals = 0;       // all decimal placeholders
    bool HasPoint = false;
  };

  void Scan(std::u16string_view section, size_t start, bool allowFraction);
  // Whether the placeholder ("0", "#" or "?") stands among the mantissa's: with "0" the value 0
  // shows a digit, with "?" the code keeps room for digits it does not show.
  bool HasPlaceholder(char16_t placeholder) const;
  void FindPlainLayout();
  void RenderPlainLayout(const TDigits& digits, const TRegionalSettings& settings, std::u16string& out) const;
  void AppendTemplateText(int32_t from, int32_t to, const TRegionalSettings& settings, char16_t* at) const;
  // The plain layout of a value with no more decimals than it shows; false for any other value.
  bool RenderPlainWhole(double v, const TRegionalSettings& settings, std::u16string& out) const;
  // The plain layout of whole units of the last decimal place it shows; false when the template
  // is too long to be written so.
  bool RenderPlainUnits(uint64_t whole, const TRegionalSettings& settings, std::u16string& out) const;
  bool RenderPlain(double v, bool denominatorMode, const TRegionalSettings& settings, std::u16string& out,
                   int32_t* fillAt = nullptr) const;
  // The fill character's index in out after a plain layout was appended from index before on: the
  // text around the digits is copied one character for one.
  void MarkPlainFill(size_t before, const std::u16string& out, int32_t* fillAt) const;
  // How PlaceRun fills a run's placeholders.
  struct TRunPlacing {
    int32_t Shift = 0;             // the power of ten the run's first integer placeholder stands for
    bool Grouping = false;         // thousands separators between integer digit groups
    bool Force = false;            // every placeholder shows a digit
    bool DenominatorMode = false;  // a "?" left blank is counted in trailingSpaces instead of written
    char16_t Thousands = 0;        // the separator; none when 0
    // Placeholders ("?") after which the code has a grouping comma: blank where a separator stands,
    // they leave a space for it.
    const std::vector<int32_t>* SpaceAfterBlank = nullptr;
  };
  void PlaceRun(const TRun& run, const TDigits& digits, const TRunPlacing& placing,
                std::vector<TReplacement>& replacement, std::u16string& overflow, int32_t& trailingSpaces) const;

  std::u16string template_;
  std::vector<TChar> kinds_;
  TRun mantissa_;
  TRun exponent_;
  int32_t exponentPos_ = -1;  // template position of the "E"
  int32_t fillPos_ = -1;      // template position of the character after the first "*"
  bool exponentMinusOnly_ = false;
  int32_t percentCount_ = 0;
  int32_t thousandsDivisions_ = 0;
  bool grouping_ = false;
  std::vector<int32_t> spaceAfterBlank_;  // mantissa placeholder indexes, see TRunPlacing
  TPlainLayout plain_;
  std::unique_ptr<TFraction> fraction_;
};

}  // namespace Vexilo
