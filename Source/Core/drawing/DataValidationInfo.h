#pragma once
// A data-validation rule as the workbook interface hands it out and takes it in, and the split
// positions a sheet reports for its split window.

#include <cstdint>
#include <string>

namespace Vexilo {

struct TDataValidationInfo {
  int32_t ValidationType = 0;
  int32_t Condition = 0;  // the operator
  std::u16string FirstFormula;
  std::u16string SecondFormula;
  bool IgnoreEmptyCells = false;
  bool InCellDropDown = false;
  bool ExplicitList = false;  // the first formula is a list of values
  bool ShowErrorBox = false;
  std::u16string ErrorBoxCaption;
  std::u16string ErrorBoxText;
  bool ShowInputBox = false;
  std::u16string InputBoxCaption;
  std::u16string InputBoxText;
  int32_t ErrorIcon = 0;  // the error style
  int32_t ImeMode = 0;

  static TDataValidationInfo Create(int32_t validationType, int32_t condition, std::u16string firstFormula,
                                    int32_t errorIcon, std::u16string inputBoxText, std::u16string inputBoxCaption,
                                    bool showInputBox, std::u16string errorBoxText, std::u16string errorBoxCaption,
                                    bool showErrorBox, bool explicitList, bool inCellDropDown, bool ignoreEmptyCells,
                                    std::u16string secondFormula);
  // Every text empty, every number 0, every flag off.
  void Init() { *this = TDataValidationInfo(); }
  void Clear() { Init(); }
  bool operator==(const TDataValidationInfo&) const = default;
};

struct TSplitPosition {
  int32_t Horizontal = 0;
  int32_t Vertical = 0;
  bool operator==(const TSplitPosition&) const = default;
};
inline TSplitPosition MakeSplitPosition(int32_t horizontal, int32_t vertical) { return {horizontal, vertical}; }

}  // namespace Vexilo
