/*
 * Keeps white-space records in a fixed array and passes to a vector once sixteen are held.
 */
#include "Core/formula/WhiteSpaceStack.h"

#include "Core/collections/UList.h"

namespace Vexilo {

void TWhiteSpaceStack::Push(const TWhiteSpace& whiteSpace) {
  if (count_ < kInline) inline_[count_] = whiteSpace;
  else more_.push_back(whiteSpace);
  ++count_;
}

TWhiteSpace& TWhiteSpaceStack::Top() {
  if (count_ == 0) RaiseIndexOutOfBounds();
  return count_ <= kInline ? inline_[count_ - 1] : more_.back();
}

TWhiteSpace TWhiteSpaceStack::Pop() {
  const TWhiteSpace top = Top();
  // Tested before the count drops: the seventeenth record lies in more_, the sixteenth in inline_.
  if (count_ > kInline) more_.pop_back();
  --count_;
  return top;
}

void TWhiteSpaceStack::TrimTop() {
  TWhiteSpace& top = Top();
  top.LineBreakKind = 1;
  top.SpaceKind = 0;
}

}  // namespace Vexilo
