#pragma once
// What a conditional-format rule changes in a cell's format: a differential format in which every
// part has its own "apply" flag. Values of parts that are not applied take no part in equality or
// the hash.

#include <cstdint>
#include <memory>

#include "Core/colors/ExcelColor.h"
#include "Core/cells/VxlBorders.h"
#include "Core/cells/VxlFillPattern.h"
#include "Core/cells/VxlFont.h"

namespace Vexilo {

class TConditionalFormatDef {
 public:
  virtual ~TConditionalFormatDef() = default;
  virtual std::unique_ptr<TConditionalFormatDef> NewCopy() const = 0;
  std::unique_ptr<TConditionalFormatDef> Clone() const { return NewCopy(); }
  virtual bool Equals(const TConditionalFormatDef* other) const = 0;
  virtual int32_t GetHashCode() const = 0;
};

class TConditionalFormatDefStandard : public TConditionalFormatDef {
 public:
  bool ApplySize = false;
  int32_t Size20 = 0;
  bool ApplyFontColor = false;
  TExcelColor FontColor;
  bool ApplyBoldAndItalic = false;
  bool ApplyStrikeOut = false;
  bool ApplyScript = false;
  TVxlFontStyles FontStyle = TVxlFontStyles::None;  // bold, italic, strike-out, super- and subscript
  bool ApplyUnderline = false;
  TVxlUnderline Underline = TVxlUnderline::None;
  bool ApplyPattern = false;
  TVxlPatternStyle Pattern = TVxlPatternStyle(0);
  bool ApplyPatternColor = false;
  TExcelColor PatternColor;
  bool ApplyBackgroundColor = false;
  TExcelColor BackgroundColor;
  bool ApplyLeftBorder = false;
  TVxlOneBorder LeftBorder;
  bool ApplyRightBorder = false;
  TVxlOneBorder RightBorder;
  bool ApplyTopBorder = false;
  TVxlOneBorder TopBorder;
  bool ApplyBottomBorder = false;
  TVxlOneBorder BottomBorder;

  std::unique_ptr<TConditionalFormatDef> NewCopy() const override;
  bool Equals(const TConditionalFormatDef* other) const override;
  int32_t GetHashCode() const override;

  bool HasFontFormat() const;
  bool HasBorderFormat() const;
  bool HasFillFormat() const;
  bool HasAnyFormat() const { return HasFontFormat() || HasBorderFormat() || HasFillFormat(); }
};

// The object as a standard definition, or null.
const TConditionalFormatDefStandard* AsConditionalFormatDefStandard(const TConditionalFormatDef* object);

}  // namespace Vexilo
