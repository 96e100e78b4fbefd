#pragma once
// The result of evaluating a formula: one value held inline (number, date-time, boolean, error,
// nothing, missing argument) or an array of single values; texts and the other kinds are held as a
// 1 x 1 array. Array parts are shared between copies and never changed in place.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/formula/SingleFormulaValue.h"

namespace Vexilo {

using TFormulaValueArray2 = std::vector<std::vector<TSingleFormulaValue>>;

class TFormulaValue {
 public:
  // Kinds of the top level: the inline kinds of TFormulaValueKind, kWrapped and kArray.
  static constexpr int32_t kWrapped = 7;
  static constexpr int32_t kArray = 8;

  int32_t Kind() const { return kind_; }
  static TFormulaValue FromSingle(const TSingleFormulaValue& value);
  // Inline kinds inline, any other kind as a 1 x 1 array.
  void SetSingle(const TSingleFormulaValue& value);
  void SetSingleWrapped(const TSingleFormulaValue& value);
  void SetArray(std::shared_ptr<const TFormulaValueArray2> array);
  void Clear() { *this = TFormulaValue(); }
  // The single value: an inline kind converted, a 1 x 1 array its element; a value without an
  // array part gives Empty. A larger array raises "Formula value is an array. Expecting simple type.".
  TSingleFormulaValue ToSingle() const;

 private:
  int32_t kind_ = 0;
  double number_ = 0;
  std::shared_ptr<const TFormulaValueArray2> array_;
};

}  // namespace Vexilo
