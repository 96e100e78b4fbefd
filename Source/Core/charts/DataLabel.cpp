/*
 * Makes labels and deep-copies them, starting from an empty label, so a member not assigned in
 * Clone would come out at its default.
 */
#include "Core/charts/DataLabel.h"

namespace Vexilo {

IDataLabel TDataLabel::Clone() const {
  IDataLabel copy = NewDataLabel();
  copy->textOptions_ = CloneOrNull(textOptions_.get());
  copy->frame_ = frame_ ? frame_->Clone() : nullptr;
  copy->values_ = values_;
  copy->linkFormula_ = linkFormula_;
  copy->linkedObject_ = linkedObject_;
  copy->linkVar1_ = linkVar1_;
  copy->linkVar2_ = linkVar2_;
  copy->labelOptions_ = CloneOrNull(labelOptions_.get());
  copy->numberFormat_ = numberFormat_;
  return copy;
}

IDataLabel NewDataLabel() { return std::make_shared<TDataLabel>(); }

}  // namespace Vexilo
