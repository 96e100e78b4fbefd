#include "Core/formula/WhiteSpaceStack.h"

namespace Vexilo {

void TWhiteSpaceStack::TrimTop() {
  TWhiteSpace& top = stack_.Peek();
  top.LineBreakKind = 1;
  top.SpaceKind = 0;
}

}  // namespace Vexilo
