#include "Core/formula/tokens/LabelToken.h"

namespace Vexilo {

bool TLabelToken::IsLabelKind(uint8_t kind) {
  // A row label, a column label, their value forms, and the label of a column's cells.
  return kind == 0x02 || kind == 0x03 || kind == 0x06 || kind == 0x07 || kind == 0x0A;
}

bool TLabelToken::SameToken(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::SameToken(other)) return false;
  const auto* label = static_cast<const TLabelToken*>(other);
  return label->kind_ == kind_ && label->data_ == data_;
}

}  // namespace Vexilo
