/*
 * Moves single values into and out of a formula result. SetSingle stores the kinds that need no
 * more than a number inline and hands the rest to a fresh 1 x 1 array, and ToSingle undoes both.
 * Inline kinds share kind_ with kWrapped and kArray, so none of them may have the number 7 or 8.
 */
#include "Core/formula/FormulaValue.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

bool IsInlineKind(TFormulaValueKind kind) {
  switch (kind) {
    case TFormulaValueKind::Empty:
    case TFormulaValueKind::Number:
    case TFormulaValueKind::DateTime:
    case TFormulaValueKind::Boolean:
    case TFormulaValueKind::Error:
    case TFormulaValueKind::MissingArg: return true;
    default: return false;
  }
}

}  // namespace

TFormulaValue TFormulaValue::FromSingle(const TSingleFormulaValue& value) {
  TFormulaValue result;
  result.SetSingle(value);
  return result;
}

void TFormulaValue::SetSingle(const TSingleFormulaValue& value) {
  if (!IsInlineKind(value.Kind)) {
    SetSingleWrapped(value);
    return;
  }
  kind_ = int32_t(value.Kind);
  number_ = value.Number;
  array_.reset();
}

void TFormulaValue::SetSingleWrapped(const TSingleFormulaValue& value) {
  kind_ = kWrapped;
  array_ = std::make_shared<const TFormulaValueArray2>(TFormulaValueArray2{{value}});
}

void TFormulaValue::SetArray(std::shared_ptr<const TFormulaValueArray2> array) {
  kind_ = kArray;
  array_ = std::move(array);
}

TSingleFormulaValue TFormulaValue::ToSingle() const {
  if (kind_ != kWrapped && kind_ != kArray) {
    TSingleFormulaValue single;
    single.Kind = TFormulaValueKind(kind_);
    single.Number = number_;
    return single;
  }
  if (!array_ || array_->empty()) return {};
  // The row count is tested first, so that row 0 exists when its size is read. One row without
  // elements raises the error too.
  if (array_->size() != 1 || (*array_)[0].size() != 1) {
    throw EVexiloException(u"Formula value is an array. Expecting simple type.");
  }
  return (*array_)[0][0];
}

}  // namespace Vexilo
