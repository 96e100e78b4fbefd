/*
 * Builds a data-validation record from separate arguments, starting from the default field values
 * and assigning every argument to its field by name.
 */
#include "Core/drawing/DataValidationInfo.h"

namespace Vexilo {

// The parameters do not follow the field order, and neighbours such as the two error box texts
// share a type, so a swapped pair still compiles. ImeMode has no parameter and stays 0.
TDataValidationInfo TDataValidationInfo::Create(int32_t validationType, int32_t condition, std::u16string firstFormula,
                                                int32_t errorIcon, std::u16string inputBoxText,
                                                std::u16string inputBoxCaption, bool showInputBox,
                                                std::u16string errorBoxText, std::u16string errorBoxCaption,
                                                bool showErrorBox, bool explicitList, bool inCellDropDown,
                                                bool ignoreEmptyCells, std::u16string secondFormula) {
  TDataValidationInfo info;
  info.ValidationType = validationType;
  info.Condition = condition;
  // The texts are taken by value and moved on, so a caller passing temporaries pays for no extra
  // copy.
  info.FirstFormula = std::move(firstFormula);
  info.ErrorIcon = errorIcon;
  info.InputBoxText = std::move(inputBoxText);
  info.InputBoxCaption = std::move(inputBoxCaption);
  info.ShowInputBox = showInputBox;
  info.ErrorBoxText = std::move(errorBoxText);
  info.ErrorBoxCaption = std::move(errorBoxCaption);
  info.ShowErrorBox = showErrorBox;
  info.ExplicitList = explicitList;
  info.InCellDropDown = inCellDropDown;
  info.IgnoreEmptyCells = ignoreEmptyCells;
  info.SecondFormula = std::move(secondFormula);
  return info;
}

}  // namespace Vexilo
