/*
 * Trims by narrowing the view, so the result still points into the caller's text.
 */
#include "core/TextHelpers.h"

namespace Tabrovik {

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && text.front() <= 32) text.remove_prefix(1);
  while (!text.empty() && text.back() <= 32) text.remove_suffix(1);
  return text;
}

}  // namespace Tabrovik
