/*
 * Hashes the same XML text that Equals compares, so equal properties hash alike.
 */
#include "Core/drawing/BodyPr.h"

#include "Core/text/Hashing.h"

namespace Vexilo {

int32_t TBodyPr::GetHashCode() const { return HashString(Xml); }

bool BodyPrEquals(const TBodyPr* a, const TBodyPr* b) {
  // Two nulls are equal; a null and an object are not.
  if (!a || !b) return !a && !b;
  return a->Equals(*b);
}

}  // namespace Vexilo
