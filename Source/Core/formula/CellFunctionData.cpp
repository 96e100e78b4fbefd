/*
 * Builds the descriptions of worksheet functions and answers which class each argument has. The
 * two longer factories start from Create and then set their extra flags. Argument classes are held
 * as a string of letters with an optional repeating group, which GetParamClass resolves for any
 * argument number.
 */
#include "Core/formula/CellFunctionData.h"

#include <utility>

#include "Core/errors/CoreErrors.h"

namespace Vexilo {

TCellFunctionData TCellFunctionData::Create(int32_t id, std::u16string name, int32_t minArgs, int32_t maxArgs,
                                            bool notVolatile, int32_t returnClass, std::u16string paramClasses) {
  // The values are matched to the fields by position, so a change to the field order must be
  // repeated here. The parameter says not volatile, hence the negation. The three closing flags
  // start false for the other factories to set.
  return TCellFunctionData{id,          std::move(name),         minArgs, maxArgs, !notVolatile,
                           returnClass, std::move(paramClasses), false,   false,   false};
}

TCellFunctionData TCellFunctionData::CreateWithFlag(int32_t id, std::u16string name, int32_t minArgs,
                                                    int32_t maxArgs, bool notVolatile, int32_t returnClass,
                                                    std::u16string paramClasses, bool keepArrayArgs) {
  TCellFunctionData data =
      Create(id, std::move(name), minArgs, maxArgs, notVolatile, returnClass, std::move(paramClasses));
  data.KeepArrayArgs = keepArrayArgs;
  return data;
}

TCellFunctionData TCellFunctionData::CreateFuture(int32_t id, std::u16string name, int32_t minArgs,
                                                  int32_t maxArgs, bool notVolatile, int32_t returnClass,
                                                  std::u16string paramClasses, bool isFuture,
                                                  bool isFutureInXlsx) {
  TCellFunctionData data =
      Create(id, std::move(name), minArgs, maxArgs, notVolatile, returnClass, std::move(paramClasses));
  data.IsFuture = isFuture;
  data.IsFutureInXlsx = isFutureInXlsx;
  return data;
}

namespace {

// Index of the letter for argument k. Without "(" the last letter repeats; with "(" at p the letters
// between "(" and the final ")" form a group that repeats for every position from p on.
int32_t ParamLetterIndex(const std::u16string& classes, int32_t k) {
  const int32_t length = int32_t(classes.size());
  const size_t open = classes.find(u'(');
  // For "RV", argument 0 gives R, and argument 1 and all later ones give V.
  if (open == std::u16string::npos) return k < length ? k : length - 1;
  const int32_t p = int32_t(open);
  if (k < p) return k;
  // The "(" takes up one place, so the index is one ahead of the argument until the last letter
  // before ")".
  if (k + 1 <= length - 2) return k + 1;
  const int32_t group = length - p - 2;
  // An empty group has no letter to give, and would make the remainder below divide by zero.
  if (group <= 0) return -1;
  // For "R(VA)", p is 1 and the group has 2 letters: argument 3 gives 2 % 2 + 2 = 2, which is V
  // again, and argument 4 gives index 3, which is A.
  return (k + 1 - p - 1) % group + p + 1;
}

}  // namespace

int32_t TCellFunctionData::GetParamClass(int32_t argIndex) const {
  const int32_t index = argIndex < 0 || ParamClasses.empty() ? -1 : ParamLetterIndex(ParamClasses, argIndex);
  // Catches negative arguments, an empty class string and an empty group, all marked by -1.
  if (index < 0 || index >= int32_t(ParamClasses.size())) RaiseCoreError(VxlErr::InternalError);
  switch (ParamClasses[size_t(index)]) {
    case u'V':
    case u'-':
      return kValueClass;
    case u'R':
      return kReferenceClass;
    case u'A':
      return kArrayClass;
    default:
      RaiseCoreError(VxlErr::InternalError);
  }
}

std::u16string TCellFunctionData::FuturePrefixName() const {
  // Other functions give an empty text, not their plain name.
  if (!IsFuture) return {};
  return u"_xlfn." + Name;
}

}  // namespace Vexilo
